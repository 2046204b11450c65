// Members written by the archive exports, read back by the patcher's own member reader.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "patcher/member_reader.h"
#include "util/qzutil.h"
#include "util_test_support.h"

namespace {

// Hands the string out in order. With 10 bytes and requests of 8, the reads yield 8, 2 and then 0.
class StringSource final : public patcher::ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) override {
        *got = std::min(n, bytes_.size() - at_);
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + *got), buffer);
        at_ += *got;
        // The end is no error: it shows as a count of 0 with the result still true.
        return true;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Accepts everything, so a failing read can't come from the sink.
class StringSink final : public patcher::ByteSink {
public:
    bool Write(const unsigned char* data, std::size_t n) override {
        out.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    std::string out;
};

// Keeps the warnings so that a test can demand there were none.
class Notices final : public patcher::ReaderNotices {
public:
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

// Random bytes, which Deflate can hardly shrink; the same seed gives the same bytes.
std::string Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Each line carries the length reached so far, so no two are equal, yet they compress well. The
// last one is cut to give exactly n bytes.
std::string Text(std::size_t n) {
    std::string text;
    while (text.size() < n) text += "Datei " + std::to_string(text.size()) + " Inhalt\r\n";
    return text.substr(0, n);
}

TEST(PatcherReadsOurMembers, EverySingleMemberArchiveReadsBackExactly) {
    // The last entry comes to 3600000 bytes and changes from text to noise and back.
    const std::vector<std::pair<const char*, std::string>> contents = {
        {"empty", ""}, {"one byte", "x"}, {"text", Text(100000)}, {"noise", Noise(70000, 7)},
        {"mixed", Text(40000) + Noise(40000, 9) + Text(40000)},
        {"several pieces deflated apart", Text(1500000) + Noise(1200000, 11) + Text(900000)}};
    for (const auto& [what, content] : contents) {
        SCOPED_TRACE(what);
        // A new folder for each content: in an archive left from the round before, flags 4 would
        // keep the old patch.tmp.
        qztest::ScratchFolder dir;
        qztest::WriteFile(dir / "patch.tmp", content);
        UTArchive archive = UTOpenArchive((dir / "p.zip").c_str(), nullptr);
        ASSERT_NE(nullptr, archive);
        ASSERT_EQ(0, UTZipAddFile(archive, (dir / "patch.tmp").c_str(), nullptr, 4));
        UTCloseArchive(archive);

        // The source holds the whole file, so the reader must also cope with the central directory
        // behind the member.
        StringSource source(qztest::ReadFile(dir / "p.zip"));
        StringSink sink;
        Notices notices;
        std::string diagnostics;
        EXPECT_EQ(patcher::MemberResult::kOk, patcher::ReadMember(source, sink, notices, &diagnostics));
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes.
        EXPECT_TRUE(sink.out == content);
        EXPECT_TRUE(notices.warnings.empty());
        EXPECT_EQ("", diagnostics);
    }
}

// The exports can write several members, but the reader takes a single one. Whoever builds a patch
// archive must therefore add exactly one file.
TEST(PatcherReadsOurMembers, SecondMemberRightBehindTheFirstIsRefused) {
    qztest::ScratchFolder dir;
    qztest::WriteFile(dir / "a.txt", Text(5000));
    qztest::WriteFile(dir / "b.txt", Text(10));
    UTArchive archive = UTOpenArchive((dir / "p.zip").c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "a.txt").c_str(), nullptr, 4));
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "b.txt").c_str(), nullptr, 4));
    UTCloseArchive(archive);
    StringSource source(qztest::ReadFile(dir / "p.zip"));
    StringSink sink;
    Notices notices;
    std::string diagnostics;
    EXPECT_EQ(patcher::MemberResult::kSecondMember, patcher::ReadMember(source, sink, notices, &diagnostics));
}

}  // namespace
