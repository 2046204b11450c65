// The platform layer's file functions and text conversions.
#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/fileops.h"

namespace {

using namespace platform;

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = TempFolder() + "qz_platform_" + info->name();
        Clean();
        ASSERT_EQ(CreateFolder(dir_), kOk);
    }
    void TearDown() override { Clean(); }
    std::string Path(const std::string& name) const { return JoinPath(dir_, name); }
    void WriteText(const std::string& name, const std::string& text) {
        File f;
        ASSERT_EQ(f.Open(Path(name), File::Mode::CreateAlways), kOk);
        ASSERT_EQ(f.Write(text.data(), text.size()), kOk);
    }
    std::string ReadText(const std::string& name) {
        File f;
        if (f.Open(Path(name), File::Mode::Read) != kOk) return "<missing>";
        std::string text(4096, '\0');
        std::size_t got = 0;
        if (f.Read(&text[0], text.size(), &got) != kOk) return "<error>";
        text.resize(got);
        return text;
    }

private:
    void Clean() {
        std::vector<DirEntry> entries;
        if (ListFolder(dir_, &entries) == kOk)
            for (const auto& e : entries) {
                (void)SetAttributesNormal(JoinPath(dir_, e.name));
                (void)RemoveFile(JoinPath(dir_, e.name));
            }
        (void)RemoveFolder(dir_);
    }
    std::string dir_;
};

TEST(PathText, trailing_separator_and_parts) {
    const char s = PathSeparator();
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("a"), std::string("a") + s);
    EXPECT_EQ(JoinPath(std::string("a") + s, "b"), std::string("a") + s + "b");
    EXPECT_EQ(FileNamePart(std::string("x") + s + "my.tool.exe"), "my.tool.exe");
    EXPECT_EQ(BaseName("my.tool.exe"), "my.tool");
    EXPECT_EQ(BaseName("readme"), "readme");
    EXPECT_EQ(FolderPart(std::string("x") + s + "y"), std::string("x") + s);
}

TEST(Encoding, german_texts_round_trip_through_cp1252) {
    const std::string utf8 = "Zieldatei lässt sich nicht exklusiv öffnen. Größe € „“";
    const std::string cp = Utf8ToCp1252(utf8);
    EXPECT_NE(cp.find("l\xE4sst"), std::string::npos);
    EXPECT_NE(cp.find('\x80'), std::string::npos);  // euro sign
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
    EXPECT_EQ(Utf8ToCp1252("\xE4"), "\xE4");  // stray byte stays as it is
    EXPECT_EQ(Utf8ToCp1252("\xE2\x88\x9E"), "?");  // infinity has no CP1252 form
}

TEST_F(TempDir, create_new_refuses_existing_names_and_create_always_truncates) {
    WriteText("a.txt", "longer content");
    File f;
    EXPECT_EQ(f.Open(Path("a.txt"), File::Mode::CreateNew), kErrFileExists);
    WriteText("a.txt", "short");
    EXPECT_EQ(ReadText("a.txt"), "short");
}

TEST_F(TempDir, read_only_files_refuse_writing_and_deleting) {
    WriteText("ro.txt", "x");
    ASSERT_EQ(SetReadOnly(Path("ro.txt"), true), kOk);
    EXPECT_TRUE(IsReadOnly(Path("ro.txt")));
    EXPECT_FALSE(IsExclusivelyWritable(Path("ro.txt")));
    EXPECT_NE(RemoveFile(Path("ro.txt")), kOk);
    ASSERT_EQ(SetAttributesNormal(Path("ro.txt")), kOk);
    EXPECT_TRUE(IsExclusivelyWritable(Path("ro.txt")));
    EXPECT_EQ(RemoveFile(Path("ro.txt")), kOk);
    EXPECT_FALSE(Exists(Path("ro.txt")));
}

TEST_F(TempDir, move_refuses_an_existing_target_and_replace_swaps_content) {
    WriteText("a", "old");
    WriteText("b", "new");
    EXPECT_NE(MoveFileTo(Path("b"), Path("a")), kOk);
    ASSERT_EQ(RemoveFile(Path("b")), kOk);
    ReplacementFile replacement;
    ASSERT_EQ(replacement.Begin(Path("a")), kOk);
    ASSERT_EQ(replacement.Content().Write("new", 3), kOk);
    EXPECT_EQ(replacement.Commit(), kOk);
    EXPECT_EQ(ReadText("a"), "new");
    EXPECT_FALSE(Exists(Path(".a.qzpatch0")));  // nothing stays beside it
    EXPECT_EQ(MoveFileTo(Path("a"), Path("c")), kOk);
    EXPECT_EQ(ReadText("c"), "new");
    EXPECT_EQ(CopyFileTo(Path("c"), Path("d"), false), kOk);
    EXPECT_NE(CopyFileTo(Path("c"), Path("d"), false), kOk);
    EXPECT_EQ(ReadText("d"), "new");
}

TEST_F(TempDir, private_folder_refuses_existing_names) {
    EXPECT_EQ(CreatePrivateFolder(Path("sub")), kOk);
    EXPECT_EQ(CreatePrivateFolder(Path("sub")), kErrAlreadyExists);
    EXPECT_TRUE(IsFolder(Path("sub")));
    EXPECT_NE(RemoveFolder(Path("missing")), kOk);
    EXPECT_EQ(RemoveFolder(Path("sub")), kOk);
}

TEST_F(TempDir, missing_files_report_file_not_found) {
    File f;
    EXPECT_EQ(f.Open(Path("none"), File::Mode::Read), kErrFileNotFound);
    std::uint64_t size = 7;
    EXPECT_FALSE(FileSize(Path("none"), &size));
    EXPECT_FALSE(ModulePath().empty());
    EXPECT_FALSE(TempFolder().empty());
}

}  // namespace
