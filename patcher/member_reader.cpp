// The member reader: local header, stored copy, raw inflate through zlib or an .xz stream through
// liblzma, data descriptor, CRC-32.
#include "patcher/member_reader.h"

#include <cstring>
#include <memory>
#include <new>

#include <lzma.h>
#include <zlib.h>

#include "platform/byte_cursor.h"

namespace patcher {

namespace {

// The input side: one buffer of kInputBufferSize, refilled when used up. What the
// decoder reads ahead stays in the buffer, so the bytes after the member are next.
class Input {
public:
    Input(ByteSource& source, unsigned char* buffer) : source_(source), buffer_(buffer) {}

    // Refills an empty buffer; false on a read error. At the end, available() stays 0.
    bool Fill() {
        if (pos_ < end_) return true;
        std::size_t got = 0;
        if (!source_.Read(buffer_, kInputBufferSize, &got)) return false;
        pos_ = 0;
        end_ = got;
        return true;
    }
    const unsigned char* data() const { return buffer_ + pos_; }
    std::size_t available() const { return end_ - pos_; }
    void Consume(std::size_t n) { pos_ += n; }

    // Exactly n bytes into out, across refills. kTruncated at the end of the input.
    MemberResult Take(unsigned char* out, std::size_t n) {
        while (n > 0) {
            if (!Fill()) return MemberResult::kReadError;
            if (available() == 0) return MemberResult::kTruncated;
            const std::size_t step = n < available() ? n : available();
            if (out) {
                std::memcpy(out, data(), step);
                out += step;
            }
            Consume(step);
            n -= step;
        }
        return MemberResult::kOk;
    }

private:
    ByteSource& source_;
    unsigned char* const buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

struct Output {
    ByteSink& sink;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    std::uint64_t size = 0;

    bool Write(const unsigned char* data, std::size_t n) {
        if (n == 0) return true;
        crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
        size += n;
        return sink.Write(data, n);
    }
};

// zlib names an incomplete (or over-subscribed) code set of a dynamic block so.
void NoteDecoderMessage(const char* message, std::string* diagnostics) {
    if (!message) return;
    if (std::strcmp(message, "invalid literal/lengths set") == 0) *diagnostics += std::string(kDiagnosticLiteralSet) + "\n";
    else if (std::strcmp(message, "invalid distances set") == 0) *diagnostics += std::string(kDiagnosticDistanceSet) + "\n";
}

// More input for a decoder: a failed read, or none left where the member goes on.
MemberResult FillInput(Input& in) {
    if (!in.Fill()) return MemberResult::kReadError;
    return in.available() == 0 ? MemberResult::kTruncated : MemberResult::kOk;
}

MemberResult Inflate(Input& in, Output& out, unsigned char* window, std::string* diagnostics) {
    z_stream strm {};
    if (inflateInit2(&strm, -MAX_WBITS) != Z_OK) return MemberResult::kOutOfMemory;
    MemberResult result = MemberResult::kOk;
    bool outputFull = false;  // the decoder may hold more output without needing input
    for (;;) {
        if (!outputFull && (result = FillInput(in)) != MemberResult::kOk) break;
        strm.next_in = const_cast<Bytef*>(in.data());
        strm.avail_in = static_cast<uInt>(in.available());
        strm.next_out = window;
        strm.avail_out = static_cast<uInt>(kOutputBufferSize);
        const int status = inflate(&strm, Z_NO_FLUSH);
        in.Consume(in.available() - strm.avail_in);
        outputFull = strm.avail_out == 0;
        if (!out.Write(window, kOutputBufferSize - strm.avail_out)) {
            result = MemberResult::kWriteError;
            break;
        }
        if (status == Z_STREAM_END) break;
        if (status == Z_OK || status == Z_BUF_ERROR) continue;  // more input or more room needed
        if (status == Z_MEM_ERROR) {
            result = MemberResult::kOutOfMemory;
        } else {
            NoteDecoderMessage(strm.msg, diagnostics);
            result = MemberResult::kCorruptData;
        }
        break;
    }
    inflateEnd(&strm);
    return result;
}

// One .xz stream, ending after its footer; what follows it stays in the input buffer.
// Its own checks (header CRCs, block check, index) catch damage before the CRC-32 does.
// The builder's blocks carry their sizes, so they are decoded on a thread each while
// memory allows; otherwise, and for blocks without sizes, on this thread.
MemberResult DecodeXz(Input& in, Output& out, unsigned char* window) {
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_mt mt {};
    mt.threads = lzma_cputhreads() > 0 ? lzma_cputhreads() : 1;
    const std::uint64_t memory = lzma_physmem();
    mt.memlimit_threading = memory / 4 < kXzThreadsMemoryLimit ? memory / 4 : kXzThreadsMemoryLimit;
    mt.memlimit_stop = kXzMemoryLimit;
    const lzma_ret init = lzma_stream_decoder_mt(&strm, &mt);
    if (init != LZMA_OK) return MemberResult::kOutOfMemory;
    MemberResult result = MemberResult::kOk;
    bool outputFull = false;  // the decoder may hold more output without needing input
    for (;;) {
        if (!outputFull && (result = FillInput(in)) != MemberResult::kOk) break;
        strm.next_in = in.data();
        strm.avail_in = in.available();
        strm.next_out = window;
        strm.avail_out = kOutputBufferSize;
        const lzma_ret status = lzma_code(&strm, LZMA_RUN);
        in.Consume(in.available() - strm.avail_in);
        outputFull = strm.avail_out == 0;
        if (!out.Write(window, kOutputBufferSize - strm.avail_out)) {
            result = MemberResult::kWriteError;
            break;
        }
        if (status == LZMA_STREAM_END) break;
        if (status == LZMA_OK) continue;
        // A dictionary beyond the limit comes only from a damaged or foreign stream.
        result = status == LZMA_MEM_ERROR ? MemberResult::kOutOfMemory : MemberResult::kCorruptData;
        break;
    }
    lzma_end(&strm);
    return result;
}

MemberResult CopyStored(Input& in, Output& out, std::uint32_t size) {
    std::uint64_t left = size;
    while (left > 0) {
        const MemberResult filled = FillInput(in);
        if (filled != MemberResult::kOk) return filled;
        const std::size_t step = left < in.available() ? static_cast<std::size_t>(left) : in.available();
        if (!out.Write(in.data(), step)) return MemberResult::kWriteError;
        in.Consume(step);
        left -= step;
    }
    return MemberResult::kOk;
}

}  // namespace

MemberResult ReadMember(ByteSource& source, ByteSink& sink, ReaderNotices& notices, std::string* diagnostics) {
    std::unique_ptr<unsigned char[]> inBuffer(new (std::nothrow) unsigned char[kInputBufferSize]);
    std::unique_ptr<unsigned char[]> window(new (std::nothrow) unsigned char[kOutputBufferSize]);
    if (!inBuffer || !window) return MemberResult::kOutOfMemory;
    Input in(source, inBuffer.get());
    if (!in.Fill()) return MemberResult::kReadError;

    // The local header, which must lie within the first fill.
    const unsigned char* header = in.data();
    const std::size_t filled = in.available();
    platform::ByteCursor cursor(header, filled);
    if (cursor.U32() != kLocalHeaderSignature || !cursor.ok()) {
        notices.Warn(kTextUnknownMethod);
        return MemberResult::kNoLocalHeader;
    }
    if (filled < kLocalHeaderSize) return MemberResult::kTruncated;
    platform::ByteCursor fields(header, kLocalHeaderSize);
    fields.Skip(kOffsetFlags);
    const unsigned flags = fields.U8();
    fields.Skip(kOffsetMethod - kOffsetFlags - 1);
    const unsigned method = fields.U8();
    fields.Skip(kOffsetCrc - kOffsetMethod - 1);
    std::uint32_t expectedCrc = fields.U32();
    const std::uint32_t compressedSize = fields.U32();
    std::uint32_t expectedSize = fields.U32();
    const std::size_t nameLength = fields.U16();
    const std::size_t extraLength = fields.U16();
    const std::size_t headerLength = kLocalHeaderSize + nameLength + extraLength;
    if (!fields.ok() || headerLength > filled) return MemberResult::kBadHeader;
    if (method != kMethodStored && method != kMethodDeflate && method != kMethodXz) return MemberResult::kBadHeader;
    if (flags & kFlagEncrypted) return MemberResult::kBadHeader;
    in.Consume(headerLength);

    Output out {sink};
    MemberResult result = MemberResult::kOk;
    if (method == kMethodDeflate) {
        result = Inflate(in, out, window.get(), diagnostics);
    } else if (method == kMethodXz) {
        result = DecodeXz(in, out, window.get());
    } else {
        // Stored: the sizes always come from the local header.
        if (expectedSize != compressedSize) return MemberResult::kBadStoredSizes;
        result = CopyStored(in, out, expectedSize);
    }
    if (result != MemberResult::kOk) return result;

    if (flags & kFlagDataDescriptor) {
        unsigned char descriptor[kDataDescriptorSize];
        result = in.Take(descriptor, sizeof descriptor);
        if (result != MemberResult::kOk) return result;
        platform::ByteCursor d(descriptor, sizeof descriptor);
        d.Skip(4);  // the signature is not examined
        expectedCrc = d.U32();
        d.Skip(4);
        expectedSize = d.U32();
    }
    if (out.crc != expectedCrc) return MemberResult::kCrcMismatch;
    if (out.size != expectedSize) notices.Warn(kTextLengthError);

    // Nothing but the central directory may follow the member.
    unsigned char next[4];
    if (in.Take(next, sizeof next) == MemberResult::kOk) {
        platform::ByteCursor n(next, sizeof next);
        if (n.U32() == kLocalHeaderSignature) return MemberResult::kSecondMember;
    }
    return MemberResult::kOk;
}

}  // namespace patcher
