// The member reader on archives made in memory: shapes it takes, shapes it refuses, decoder diagnostics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <lzma.h>
#include <zlib.h>

#include "patcher/member_reader.h"

namespace {

using namespace patcher;
using Bytes = std::string;

// Builds ZIP members in memory, runs them through ReadMember and checks the result, output,
// warnings and diagnostics. MemberOf packs content into a consistent Member, a test then changes
// single fields, and Serialize lays it out as a local header followed by the data. Read connects
// this source and a MemorySink to the reader and collects what happened in an Outcome. Header
// fields are kept apart from the data, so a test can make them disagree. DynamicBlock adds Deflate
// streams with chosen code lengths, including incomplete ones.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) override {
        *got = std::min(n, bytes_.size() - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, *got);
        pos_ += *got;
        // Reading at the end succeeds with a count of 0; that is how the reader learns that the
        // archive is over.
        return true;
    }

private:
    // Only a reference is held, so the archive must outlive the source.
    const Bytes& bytes_;
    std::size_t pos_ = 0;
};

class MemorySink : public ByteSink {
public:
    bool Write(const unsigned char* data, std::size_t n) override {
        // The reader promises to write in pieces no larger than its output buffer.
        EXPECT_LE(n, kOutputBufferSize);
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    Bytes bytes;
};

class RecordedNotices : public ReaderNotices {
public:
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

void Put16(Bytes* b, unsigned v) {
    // ZIP numbers are stored low byte first.
    b->push_back(static_cast<char>(v & 0xFF));
    b->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(Bytes* b, std::uint32_t v) {
    // The low half goes first, so 0x04034B50 comes out as 50 4B 03 04, the letters PK and the
    // bytes 3 and 4.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::uint32_t Crc(const Bytes& data) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

Bytes RawDeflate(const Bytes& data) {
    z_stream s {};
    // Negative window bits make zlib write a bare Deflate stream without its own header and
    // checksum, which is the form a ZIP member holds.
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, so a single deflate call with Z_FINISH must reach the end
    // of the stream.
    Bytes out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// An .xz stream as the builder writes one (level 9 would only slow the test down).
Bytes Xz(const Bytes& data) {
    // As with Deflate, the buffer is sized for the worst case, so one call encodes everything, and
    // it is cut to the used length afterwards.
    Bytes out(lzma_stream_buffer_bound(data.size()), '\0');
    std::size_t used = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(1, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const uint8_t*>(data.data()),
                                      data.size(), reinterpret_cast<uint8_t*>(&out[0]), &used, out.size()),
              LZMA_OK);
    out.resize(used);
    return out;
}

// One member as separate header fields and data. Nothing ties them together: changing data leaves
// crc, compressedSize and size as they were, which the damage cases depend on.
struct Member {
    unsigned flags = 0;
    unsigned method = 8;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::string name = "t2.tmp";
    std::string extra;
    Bytes data;        // as stored
    Bytes descriptor;  // after the data
};

// A member shaped as a ZIP writer shapes it, with sizes and CRC for content.
Member MemberOf(const Bytes& content, unsigned method = 8) {
    Member m;
    m.method = method;
    // Method 8 is Deflate and 95 is XZ; with another number, such as 0 for stored, the content
    // goes in unchanged.
    m.data = method == 8 ? RawDeflate(content) : method == 95 ? Xz(content) : content;
    m.crc = Crc(content);
    m.compressedSize = static_cast<std::uint32_t>(m.data.size());
    m.size = static_cast<std::uint32_t>(content.size());
    return m;
}

Bytes Serialize(const Member& m) {
    Bytes b;
    Put32(&b, 0x04034B50u);
    Put16(&b, 20);
    Put16(&b, m.flags);
    Put16(&b, m.method);
    Put32(&b, 0);  // time and date
    Put32(&b, m.crc);
    Put32(&b, m.compressedSize);
    Put32(&b, m.size);
    // The two lengths are taken from the strings themselves, so name and extra field always agree
    // with the header, unlike the sizes above. They are 16-bit fields, so neither string may be
    // longer than 65535 bytes.
    Put16(&b, static_cast<unsigned>(m.name.size()));
    Put16(&b, static_cast<unsigned>(m.extra.size()));
    return b + m.name + m.extra + m.data + m.descriptor;
}

// What a writer puts behind the member: the start of the central directory.
const Bytes kCentralDirectory = Bytes("PK\x01\x02", 4) + Bytes(42, '\0');

struct Outcome {
    MemberResult result;
    Bytes output;
    std::vector<std::string> warnings;
    std::string diagnostics;
};

// Runs one archive through the reader. The output is also filled in when the reader fails, and
// then holds whatever was written before the failure.
Outcome Read(const Bytes& archive) {
    MemorySource source(archive);
    MemorySink sink;
    RecordedNotices notices;
    Outcome o;
    o.result = ReadMember(source, sink, notices, &o.diagnostics);
    o.output = sink.bytes;
    o.warnings = notices.warnings;
    return o;
}

// Makes n bytes of text that are the same on every run, because the generator starts from a fixed
// number. The 12-letter alphabet lets the text compress, yet without long runs of one byte.
Bytes Sample(std::size_t n) {
    Bytes b;
    std::uint32_t x = 12345;
    while (b.size() < n) {
        x = x * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after a short
        // period.
        b += static_cast<char>("abcdefgh ,.\n"[(x >> 16) % 12]);
    }
    return b;
}

TEST(MemberReader, ExtractsStoredDeflatedAndXzMembersOfEverySize) {
    // Size 0 is a case of its own: the stored member then has no data bytes, while Deflate and XZ
    // still write a short stream.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5000), std::size_t(300000)}) {
        for (unsigned method : {0u, 8u, 95u}) {
            const Bytes content = Sample(size);
            // The central directory also begins with the letters PK, so the reader must not take
            // it for a second member.
            const Outcome o = Read(Serialize(MemberOf(content, method)) + kCentralDirectory);
            EXPECT_EQ(o.result, MemberResult::kOk) << size << " method " << method;
            EXPECT_EQ(o.output, content) << size << " method " << method;
            EXPECT_TRUE(o.warnings.empty());
        }
    }
}

TEST(MemberReader, TakesCrcAndSizeFromTheDataDescriptor) {
    const Bytes content = Sample(70000);
    // Stored members are left out: with no size in the header, nothing would mark where their data
    // ends.
    for (unsigned method : {8u, 95u}) {
        Member m = MemberOf(content, method);
        // Flag bit 3 says that the checksum and sizes follow the data instead of standing in the
        // header.
        m.flags = 0x08;
        m.descriptor = Bytes("PK\x07\x08", 4);
        Put32(&m.descriptor, m.crc);
        Put32(&m.descriptor, m.compressedSize);
        Put32(&m.descriptor, m.size);
        // Must come after the descriptor has been filled, because it clears the values copied
        // there.
        m.crc = m.compressedSize = m.size = 0;
        const Outcome o = Read(Serialize(m) + kCentralDirectory);
        EXPECT_EQ(o.result, MemberResult::kOk) << method;
        EXPECT_EQ(o.output, content) << method;
        EXPECT_TRUE(o.warnings.empty()) << method;
    }
}

TEST(MemberReader, AWrongSizeWithTheRightCrcWarnsAndSucceeds) {
    for (unsigned method : {8u, 95u}) {
        Member m = MemberOf(Sample(1000), method);
        // The content has 1000 bytes and its CRC is right, so only the length field is wrong.
        // Nothing follows the member here, which the reader accepts as well.
        m.size = 999;
        const Outcome o = Read(Serialize(m));
        EXPECT_EQ(o.result, MemberResult::kOk) << method;
        EXPECT_EQ(o.warnings, std::vector<std::string>{"invalid compressed data--length error"}) << method;
    }
}

TEST(MemberReader, RefusesMembersItCannotTrust) {
    struct Case {
        const char* what;
        Member member;
        Bytes after;
        MemberResult expected;
    };
    // The member is taken by value, so each change works on a copy and good stays intact for the
    // cases after it.
    auto with = [](Member m, auto change) {
        change(m);
        return m;
    };
    const Member good = MemberOf(Sample(2000));
    // The bytes in after follow the member. The truncated cases leave them empty, because the
    // reader would otherwise take the central directory for the missing data. The extra field of
    // 40000 bytes still fits its 16-bit length, so that header is well formed and only too long
    // for the reader.
    const Case cases[] = {
        {"crc mismatch", with(good, [](Member& m) { m.crc ^= 1; }), kCentralDirectory, MemberResult::kCrcMismatch},
        {"method 12", with(good, [](Member& m) { m.method = 12; }), kCentralDirectory, MemberResult::kBadHeader},
        {"encrypted", with(good, [](Member& m) { m.flags = 1; }), kCentralDirectory, MemberResult::kBadHeader},
        {"stored sizes differ", with(MemberOf(Sample(100), 0), [](Member& m) { m.compressedSize = 99; }),
         kCentralDirectory, MemberResult::kBadStoredSizes},
        {"second member follows", good, Serialize(good), MemberResult::kSecondMember},
        {"data cut short", with(good, [](Member& m) { m.data.resize(m.data.size() / 2); }), Bytes(),
         MemberResult::kTruncated},
        {"stored data cut short", with(MemberOf(Sample(100), 0), [](Member& m) { m.data.resize(50); }), Bytes(),
         MemberResult::kTruncated},
        {"header beyond the first fill", with(good, [](Member& m) { m.extra = Bytes(40000, 'x'); }),
         kCentralDirectory, MemberResult::kBadHeader},
        {"garbage deflate stream", with(good, [](Member& m) { m.data = Bytes("\xff\xff\xff\xff", 4); }),
         kCentralDirectory, MemberResult::kCorruptData},
    };
    for (const Case& c : cases) {
        const Outcome o = Read(Serialize(c.member) + c.after);
        EXPECT_EQ(o.result, c.expected) << c.what;
        // These refusals are told by the result alone; the warnings are kept for the length error
        // and the unknown packing mode.
        EXPECT_TRUE(o.warnings.empty()) << c.what;
    }
}

// Every damage a download or a disk can do to an XZ member ends in a failure, never in a hang.
TEST(MemberReader, RefusesDamagedXzMembers) {
    const Bytes content = Sample(200000);
    const Member good = MemberOf(content, 95);
    struct Case {
        const char* what;
        Member member;
        Bytes after;
        MemberResult expected;
    };
    auto with = [&good](auto change) {
        Member m = good;
        change(m);
        return m;
    };
    // An XZ stream starts with a 12-byte header and ends with a 12-byte footer. Keeping 12 bytes
    // therefore leaves the header only, and dropping 12 removes exactly the footer.
    std::vector<Case> cases = {
        {"crc mismatch", with([](Member& m) { m.crc ^= 0x80000000u; }), kCentralDirectory, MemberResult::kCrcMismatch},
        {"second member follows", good, Serialize(good), MemberResult::kSecondMember},
        {"stream header only", with([](Member& m) { m.data.resize(12); }), Bytes(), MemberResult::kTruncated},
        {"footer missing", with([](Member& m) { m.data.resize(m.data.size() - 12); }), Bytes(),
         MemberResult::kTruncated},
        {"not an xz stream", with([](Member& m) { m.data = RawDeflate(Sample(2000)); }), kCentralDirectory,
         MemberResult::kCorruptData},
        {"cut in the middle", with([](Member& m) { m.data.resize(m.data.size() / 2); }), Bytes(),
         MemberResult::kTruncated},
        {"dictionary beyond the limit",  // the LZMA2 filter properties: dictionary 1.5 GiB
         with([](Member& m) { m.data[12 + 4] = '\x3F'; }), kCentralDirectory, MemberResult::kCorruptData},
    };
    // A flipped byte anywhere in the stream: its header, its block, its index or its footer.
    for (std::size_t at : {std::size_t(7), std::size_t(14), std::size_t(40), good.data.size() / 2,
                           good.data.size() - 20, good.data.size() - 3}) {
        Member m = good;
        // Exclusive-or with one bit changes the byte whatever it held, so no case can end up
        // undamaged. The expected result is corrupt data and not a CRC mismatch, because the
        // stream's own format checks fail.
        m.data[at] = static_cast<char>(m.data[at] ^ 0x10);
        cases.push_back({"flipped byte", m, kCentralDirectory, MemberResult::kCorruptData});
    }
    for (const Case& c : cases) {
        const Outcome o = Read(Serialize(c.member) + c.after);
        EXPECT_EQ(o.result, c.expected) << c.what;
        EXPECT_TRUE(o.warnings.empty()) << c.what;
    }
}

TEST(MemberReader, AnythingButALocalHeaderIsAnUnknownPackingMode) {
    // The inputs are nothing at all, fewer bytes than a signature, a different signature, and a
    // signature that shares only its first two letters with a local header.
    for (const Bytes& bytes : {Bytes(), Bytes("PK"), Bytes("MZ\x90\x00 not an archive"), kCentralDirectory}) {
        const Outcome o = Read(bytes);
        EXPECT_EQ(o.result, MemberResult::kNoLocalHeader);
        EXPECT_EQ(o.warnings, std::vector<std::string>{"Packmodus unbekannt!"});
    }
}

// Writes a Deflate bit stream: fields LSB first, Huffman codes MSB first.
class BitWriter {
public:
    // Writes the lowest bit first: value 2 in 2 bits goes out as 0, then 1.
    void Bits(unsigned value, int n) {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    }
    // Writes the highest bit first: code 2 of length 2 goes out as 1, then 0.
    void Code(unsigned code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    Bytes Done() { return bytes_; }

private:
    void Bit(unsigned b) {
        // A byte is added only when a bit needs it, so the stream never ends in a spare byte, and
        // the unused bits of the last one stay 0.
        if (used_ == 0) bytes_.push_back('\0');
        bytes_.back() = static_cast<char>(bytes_.back() | static_cast<char>(b << used_));
        used_ = (used_ + 1) % 8;
    }
    Bytes bytes_;
    int used_ = 0;
};

// A final dynamic block whose code lengths give literal 'A' and end-of-block the
// length litLength each, and two distance codes of distLength each; with
// content, the block then holds "A" and its end (codes 0 and 1 when both are 1 bit).
Bytes DynamicBlock(int litLength, int distLength, bool content) {
    BitWriter w;
    w.Bits(1, 1);       // final
    w.Bits(2, 2);       // dynamic
    w.Bits(0, 5);       // 257 literal/length codes
    w.Bits(1, 5);       // 2 distance codes
    // The lengths are sent in the fixed order listed below, and symbol 1 is the 18th there, so 18
    // is the smallest count that reaches it.
    w.Bits(18 - 4, 4);  // 18 code length codes
    // Code length code: 18 -> "0", 1 -> "10", 2 -> "11".
    const int order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    // One code of 1 bit and two of 2 bits fill the code space exactly: 1/2 + 1/4 + 1/4. This set
    // is thus complete, and a refusal must come from the sets built below.
    for (int sym : order) w.Bits(sym == 18 ? 1 : (sym == 1 || sym == 2) ? 2 : 0, 3);
    // Only the lengths 1 and 2 have a code here, so the callers may pass no other.
    auto length = [&](int l) { w.Code(l == 1 ? 2 : 3, 2); };
    // Symbol 18 repeats a zero length 11 to 138 times, with the count less 11 in 7 bits. A run of
    // 65 is written as 54.
    auto zeros = [&](int n) {
        w.Code(0, 1);
        w.Bits(static_cast<unsigned>(n - 11), 7);
    };
    zeros(65);          // 0..64
    length(litLength);  // 'A'
    // The 190 unused literals between 'A' and the end of block exceed the limit of 138, so they
    // need two runs, 138 + 52.
    zeros(138);         // 66..203
    zeros(52);          // 204..255
    length(litLength);  // end of block
    length(distLength);
    // This is the last of 259 lengths, 257 for literals and 2 for distances: 65 + 1 + 138 + 52 + 1
    // + 2.
    length(distLength);
    if (content) {
        w.Code(0, 1);  // 'A'
        w.Code(1, 1);  // end of block
    }
    return w.Done();
}

TEST(MemberReader, IncompleteCodeSetsOfADynamicBlockGoToTheDiagnostics) {
    struct Case {
        int litLength, distLength;
        MemberResult result;
        const char* diagnostics;
    };
    // Two codes of 2 bits fill only half of the code space, 1/4 + 1/4, so that set is incomplete.
    // The first number concerns the literal codes and the second the distance codes, and each
    // failure has its own error number.
    const Case cases[] = {
        {1, 1, MemberResult::kOk, ""},  // the hand-made block itself is sound
        {2, 1, MemberResult::kCorruptData, " Error 12\n"},
        {1, 2, MemberResult::kCorruptData, " Error 13\n"},
    };
    for (const Case& c : cases) {
        Member m = MemberOf("A");
        // The CRC and size from MemberOf still fit, since the block also decodes to "A". The
        // compressed size still belongs to the stream replaced here, and the first case expects
        // success all the same.
        m.data = DynamicBlock(c.litLength, c.distLength, true);
        const Outcome o = Read(Serialize(m) + kCentralDirectory);
        EXPECT_EQ(o.result, c.result) << c.litLength << c.distLength;
        EXPECT_EQ(o.diagnostics, c.diagnostics);
        if (c.result == MemberResult::kOk) {
            EXPECT_EQ(o.output, "A");
        }
    }
}

}  // namespace
