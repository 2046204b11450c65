// The XZ delta archive: the shape the patcher reads, what archivers make of it, and its failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "builder/pipeline/lzma_pack.h"
#include "patcher/member_reader.h"
#include "platform/byte_cursor.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::ReadFile;
using qztest::ScratchFolder;
using qztest::WriteFile;

// Records what the packer reports, so a test can check that the bar ends at the top of its range.
class CountingBar : public delta::ProgressBar {
public:
    void SetRange(std::int32_t, std::int32_t to) override { high = to; }
    void SetPosition(std::int32_t position) override { last = position; }
    void DispatchEvents() override { ++dispatched; }
    std::int32_t high = -1, last = -1;
    int dispatched = 0;
};

// Feeds a string to the patcher's reader. It keeps a reference, so the string has to outlive it.
// The end of the data is shown as a successful read of 0 bytes, not as a failure.
class StringSource : public patcher::ByteSource {
public:
    explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
    bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) override {
        *got = std::min(n, bytes_.size() - pos_);
        std::copy_n(bytes_.data() + pos_, *got, buffer);
        pos_ += *got;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

class StringSink : public patcher::ByteSink {
public:
    bool Write(const unsigned char* data, std::size_t n) override {
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    std::string bytes;
};

// A sound archive gives the reader nothing to warn about, so a warning fails the test.
class NoNotices : public patcher::ReaderNotices {
public:
    void Warn(const std::string& text) override { ADD_FAILURE() << text; }
};

// Compressible but not trivial: words of a small alphabet, and a repeat far back.
std::string Sample(std::size_t n) {
    std::string b;
    std::uint32_t x = 7;
    while (b.size() < n) {
        x = x * 1103515245u + 12345u;
        // The literal has 9 characters, so the remainder 0 to 8 picks one of them. The upper bits
        // are used because the low bits of such a generator repeat after a short cycle; the fixed
        // start value makes the content the same in each run.
        b += static_cast<char>("qzpatch \n"[(x >> 16) % 9]);
    }
    return b;
}

bool Has(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

TEST(XzArchive, HoldsOneXzMemberWithCrcAndSizesInItsLocalHeaderThatThePatcherReads) {
    const ScratchFolder dir;
    // An empty file, a single byte and 1 MiB: the empty one still has to give a complete XZ
    // member.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1) << 20}) {
        const std::string content = Sample(size);
        WriteFile(dir / "tool.pch", content);
        CountingBar bar;
        ASSERT_TRUE(pipeline::WriteXzArchive(dir / "tool.tmp", dir / "tool.pch", bar)) << size;
        EXPECT_EQ(bar.last, bar.high) << size;
        const std::string zip = ReadFile(dir / "tool.tmp");
        platform::ByteCursor header(reinterpret_cast<const unsigned char*>(zip.data()), 30);
        EXPECT_EQ(header.U32(), 0x04034B50u);
        header.Skip(2);
        EXPECT_EQ(header.U16(), 0u) << "no descriptor, not encrypted";
        EXPECT_EQ(header.U16(), 95u);
        // Skips time, date and checksum: 2 + 2 + 4 bytes.
        header.Skip(8);
        const std::uint32_t packed = header.U32();
        EXPECT_EQ(header.U32(), size);
        EXPECT_EQ(header.U16(), 8u);  // "tool.pch"
        EXPECT_EQ(zip.substr(30, 8), "tool.pch");
        // The data starts at 38, after the 30 fixed header bytes and the 8-byte name. With 100
        // packed bytes the directory must begin at 138, so neither an extra field nor a descriptor
        // may come between.
        EXPECT_EQ(zip.substr(38 + packed, 4), std::string("PK\x01\x02", 4)) << "the directory follows the data";
        // The closing record is 22 bytes long when the archive has no comment.
        EXPECT_EQ(zip.substr(zip.size() - 22, 4), std::string("PK\x05\x06", 4));

        StringSource source(zip);
        StringSink sink;
        NoNotices notices;
        std::string diagnostics;
        EXPECT_EQ(patcher::ReadMember(source, sink, notices, &diagnostics), patcher::MemberResult::kOk) << size;
        EXPECT_TRUE(sink.bytes == content) << size;
    }
}

TEST(XzArchive, ArchiversThatKnowTheMethodTestItSound) {
    const ScratchFolder dir;
    WriteFile(dir / "tool.pch", Sample(100000));
    CountingBar bar;
    ASSERT_TRUE(pipeline::WriteXzArchive(dir / "tool.zip", dir / "tool.pch", bar));
    if (!Has("7z")) GTEST_SKIP() << "7z is not installed";
    EXPECT_EQ(std::system(("7z t '" + dir / "tool.zip" + "' >/dev/null").c_str()), 0);
    // Info-ZIP's unzip 6 knows no XZ members: it names the method and refuses the member.
    if (Has("unzip")) {
        EXPECT_NE(std::system(("unzip -tqq '" + dir / "tool.zip" + "' >/dev/null 2>&1").c_str()), 0);
    }
}

TEST(XzArchive, AFileThatCannotBeReadOrAnArchiveThatCannotBeWrittenFailsAndLeavesNoArchive) {
    const ScratchFolder dir;
    CountingBar bar;
    EXPECT_FALSE(pipeline::WriteXzArchive(dir / "tool.tmp", dir / "missing.pch", bar));
    // A missing input must not leave an empty or partial archive behind that could pass for a
    // finished one.
    EXPECT_FALSE(platform::Exists(dir / "tool.tmp"));
    WriteFile(dir / "tool.pch", "delta");
    EXPECT_FALSE(pipeline::WriteXzArchive(platform::JoinPath(dir / "no folder", "tool.tmp"), dir / "tool.pch", bar));
}

}  // namespace
