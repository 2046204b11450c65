// The platform layer's file functions and text conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/text.h"  // EqualsIgnoringAsciiCase
#include "platform/user_folders.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

class TempDir : public qztest::TestFolder {
protected:
    // Takes bare names inside the test's folder. The helpers behind it write and read bytes
    // unchanged, so the encodings and line ends in the tests reach the disk as written.
    void WriteText(const std::string& name, const std::string& text) { qztest::WriteFile(Path(name), text); }
    std::string ReadText(const std::string& name) { return qztest::ReadFile(Path(name)); }
};

TEST(PathText, TrailingSeparatorAndParts) {
    const char s = PathSeparator();
    // Empty stays empty: with a separator added, "no folder" would turn into the root folder on
    // posix.
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("a"), std::string("a") + s);
    // A folder that already ends in the separator gets no second one.
    EXPECT_EQ(JoinPath(std::string("a") + s, "b"), std::string("a") + s + "b");
    EXPECT_EQ(FileNamePart(std::string("x") + s + "my.tool.exe"), "my.tool.exe");
    // Only the last dot starts the extension, so "my.tool.exe" keeps its first one.
    EXPECT_EQ(BaseName("my.tool.exe"), "my.tool");
    EXPECT_EQ(BaseName("readme"), "readme");
    EXPECT_EQ(FolderPart(std::string("x") + s + "y"), std::string("x") + s);
}

// One separator style in a path made of a folder and a project's relative name: the system's own.
TEST(PathText, NativePathWritesEverySeparatorTheSystemReadsInItsOwnForm) {
    const std::string s(1, PathSeparator());
    EXPECT_EQ(NativePath("proj" + s + "alt/nichtda.exe"), "proj" + s + "alt" + s + "nichtda.exe");
    // Nothing else changes: doubled separators (a network path) stay.
    EXPECT_EQ(NativePath(s + s + "server" + s + "share"), s + s + "server" + s + "share");
    EXPECT_EQ(NativePath(""), "");
}

TEST(PathText, TwoSpellingsOfOnePlaceAreTheSamePath) {
    const bool windows = PathSeparator() == '\\';
    const std::string s(1, PathSeparator());
    EXPECT_EQ(CollapsedSeparators("a//b///c"), "a" + s + "b" + s + "c");
    // A backslash separates only where the system says so; NativeSeparators takes texts written on Windows.
    EXPECT_EQ(CollapsedSeparators("C:/x\\/y"), windows ? "C:\\x\\y" : "C:/x\\/y");
    EXPECT_EQ(NativeSeparators("x\\\\y"), "x" + s + "y");
    EXPECT_TRUE(SamePath("/tmp/Setup.exe", "/tmp/Setup.exe"));
    EXPECT_EQ(SamePath("/tmp/SETUP.EXE", "/tmp/setup.exe"), windows) << "only Windows names ignore case";
    EXPECT_EQ(SamePath("\xC3\x84rger", "\xC3\xA4rger"), windows);
    EXPECT_FALSE(SamePath("/tmp/a", "/tmp/ab"));
}

TEST_F(TempDir, WholeFileReadsStopAtTheirLimitOrAtTheEnd) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);  // more than one read's worth
    WriteText("f", bytes);
    std::string got = "stale";
    EXPECT_EQ(ReadWholeFile(Path("f"), bytes.size(), &got), kOk);
    EXPECT_EQ(got, bytes) << "a file of exactly the limit";
    got = "stale";
    EXPECT_EQ(ReadWholeFile(Path("f"), bytes.size() - 1, &got), kErrFileTooLarge);
    EXPECT_EQ(got, "");
    EXPECT_EQ(ReadFileStart(Path("f"), 70000, &got), kOk);
    EXPECT_EQ(got, bytes.substr(0, 70000));
    EXPECT_EQ(ReadFileStart(Path("f"), std::uint64_t{1} << 40, &got), kOk);
    EXPECT_EQ(got, bytes) << "the end comes before the count";
    WriteText("empty", "");
    EXPECT_EQ(ReadWholeFile(Path("empty"), 0, &got), kOk);
    EXPECT_EQ(got, "");
    got = "stale";
    EXPECT_NE(ReadWholeFile(Path("missing"), 10, &got), kOk);
    EXPECT_EQ(got, "");
}

TEST(Encoding, GermanTextsRoundTripThroughCp1252) {
    const std::string utf8 = "Zieldatei lässt sich nicht exklusiv öffnen. Größe € „“";
    const std::string cp = Utf8ToCp1252(utf8);
    EXPECT_NE(cp.find("l\xE4sst"), std::string::npos);
    EXPECT_NE(cp.find('\x80'), std::string::npos);  // euro sign
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
    EXPECT_EQ(Utf8ToCp1252("\xE4"), "\xE4");  // stray byte stays as it is
    EXPECT_EQ(Utf8ToCp1252("\xE2\x88\x9E"), "?");  // infinity has no CP1252 form
    // One byte at a time: the Windows characters of 0x80..0x9F, the five undefined bytes as
    // their C1 controls, Latin-1 as itself.
    EXPECT_EQ(Cp1252CodePoint('\x80'), 0x20ACu);
    EXPECT_EQ(Cp1252CodePoint('\x84'), 0x201Eu);
    EXPECT_EQ(Cp1252CodePoint('\x81'), 0x81u);
    EXPECT_EQ(Cp1252CodePoint('\xE4'), 0xE4u);
    EXPECT_EQ(Cp1252CodePoint('A'), 0x41u);
}

// text as UTF-16 code units in the given byte order, behind the byte-order mark.
std::string Utf16File(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // 'A', unit 0x0041, becomes 00 41 in big-endian and 41 00 in little-endian order.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(TempDir, ProfileSavedAsUnicodeIsReadAsCodePage1252Text) {
    // "→" and the clef have no code page 1252 form.
    const std::u16string text = u"[App]\r\nName=Größe → \U0001D11E\r\n[File1]\r\nTaskname=setup.exe\r\nInstanzen=3\r\n";
    // The same text in three encodings, each told apart by its byte-order mark. The clef takes two
    // units in UTF-16 and four bytes in UTF-8.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"utf16le.ini", Utf16File(text, false)},
        {"utf16be.ini", Utf16File(text, true)},
        {"utf8.ini", "\xEF\xBB\xBF[App]\r\nName=Gr\xC3\xB6\xC3\x9F" "e \xE2\x86\x92 \xF0\x9D\x84\x9E\r\n[File1]\r\n"
                     "Taskname=setup.exe\r\nInstanzen=3\r\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        WriteText(file.name, file.bytes);
        const std::string path = Path(file.name);
        // Each character without a CP1252 form gives one question mark, so the clef's surrogate
        // pair must count once, not twice. "app" finds [App], as case does not matter. The literal
        // is split because the "e" would otherwise be read as a further hex digit.
        EXPECT_EQ("Gr\xF6\xDF" "e ? ?", ReadProfileString(path, "app", "Name", "d"));
        EXPECT_EQ("setup.exe", ReadProfileString(path, "File1", "Taskname", "d"));
        EXPECT_EQ(3, ReadProfileInt(path, "File1", "Instanzen", 0));
        // A section that does not exist gives the default, not a value from another section.
        EXPECT_EQ("d", ReadProfileString(path, "File2", "Taskname", "d"));
    }
}

TEST_F(TempDir, ResolvedPathGivesOneTextForEveryWayToTheSamePlace) {
    WriteText("f.txt", "f");
    const std::string sep(1, PathSeparator()), folder = FolderPart(Path("f.txt"));
    const std::string direct = ResolvedPath(Path("f.txt"));
    // Without this, two failed calls would both give an empty text and pass the comparison below
    // as equal.
    ASSERT_FALSE(direct.empty());
    const std::string own = FileNamePart(folder.substr(0, folder.size() - 1));
    // Goes out of the folder and back in by its own name: for a folder /tmp/t/ the text is
    // /tmp/t/./../t/f.txt. The separator is cut off above because the name part after it would be
    // empty.
    EXPECT_EQ(direct, ResolvedPath(folder + "." + sep + ".." + sep + own + sep + "f.txt"));
    EXPECT_EQ(FolderPart(direct), WithTrailingSeparator(ResolvedPath(folder)));
    EXPECT_EQ("f.txt", FileNamePart(direct));
    EXPECT_EQ("", ResolvedPath(Path("missing")));
}

TEST_F(TempDir, CreateNewRefusesExistingNamesAndCreateAlwaysTruncates) {
    WriteText("a.txt", "longer content");
    File f;
    EXPECT_EQ(f.Open(Path("a.txt"), File::Mode::CreateNew), kErrFileExists);
    // Writes through CreateAlways. If the old content were not cut off, the file would now read
    // "shortr content".
    WriteText("a.txt", "short");
    EXPECT_EQ(ReadText("a.txt"), "short");
}

TEST_F(TempDir, ReadOnlyFilesRefuseWritingAndDeleting) {
    WriteText("ro.txt", "x");
    ASSERT_EQ(SetReadOnly(Path("ro.txt"), true), kOk);
    EXPECT_TRUE(IsReadOnly(Path("ro.txt")));
    EXPECT_FALSE(IsExclusivelyWritable(Path("ro.txt")));
    // On posix the right to delete a name comes from the folder, not from the file's mode, so
    // there the refusal has to come from RemoveFile itself. SetAttributesNormal must come first to
    // let the same call succeed.
    EXPECT_NE(RemoveFile(Path("ro.txt")), kOk);
    ASSERT_EQ(SetAttributesNormal(Path("ro.txt")), kOk);
    EXPECT_TRUE(IsExclusivelyWritable(Path("ro.txt")));
    EXPECT_EQ(RemoveFile(Path("ro.txt")), kOk);
    EXPECT_FALSE(Exists(Path("ro.txt")));
}

TEST_F(TempDir, MoveRefusesAnExistingTargetAndReplaceSwapsContent) {
    WriteText("a", "old");
    WriteText("b", "new");
    // Moving never overwrites, on either system; replacing an existing file is the job of
    // ReplacementFile, which the next steps use.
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
    // With false as the last argument an existing target is not overwritten: the first copy
    // creates "d", and the same call again is refused.
    EXPECT_EQ(CopyFileTo(Path("c"), Path("d"), false), kOk);
    EXPECT_NE(CopyFileTo(Path("c"), Path("d"), false), kOk);
    EXPECT_EQ(ReadText("d"), "new");
}

TEST_F(TempDir, PrivateFolderRefusesExistingNames) {
    EXPECT_EQ(CreatePrivateFolder(Path("sub")), kOk);
    // The name being a folder already is still an error, so a caller that gets kOk knows that it
    // made the folder itself.
    EXPECT_EQ(CreatePrivateFolder(Path("sub")), kErrAlreadyExists);
    EXPECT_TRUE(IsFolder(Path("sub")));
    EXPECT_NE(RemoveFolder(Path("missing")), kOk);
    EXPECT_EQ(RemoveFolder(Path("sub")), kOk);
}

TEST_F(TempDir, MissingFilesReportFileNotFound) {
    File f;
    EXPECT_EQ(f.Open(Path("none"), File::Mode::Read), kErrFileNotFound);
    std::uint64_t size = 7;
    EXPECT_FALSE(FileSize(Path("none"), &size));
    EXPECT_FALSE(ModulePath().empty());
    EXPECT_FALSE(TempFolder().empty());
}

// Windows: the documents and local application data folders; posix: the XDG folders (its own test
// covers their rules). Either way QzPatch's own folder inside, and a write test that makes no file.
TEST_F(TempDir, TheUsersFoldersAreQzPatchsOwnAndTheWriteTestLeavesNothing) {
    for (const std::string& folder : {UserDataFolder(), UserSettingsFolder()}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(IsRootedPath(folder)) << folder;
        EXPECT_TRUE(EqualsIgnoringAsciiCase(FileNamePart(folder), "qzpatch")) << folder;
    }
    EXPECT_NE(UserDataFolder(), UserSettingsFolder());
    EXPECT_TRUE(CanCreateFilesIn(dir_));
    EXPECT_TRUE(qztest::SortedNames(dir_).empty());
    EXPECT_FALSE(CanCreateFilesIn(Path("missing")));
    EXPECT_TRUE(CreateFolders(Path("a/b")));
    EXPECT_TRUE(IsFolder(Path("a/b")));
}

TEST(RegistryPath, SplitsAtTheFirstAndLastBackslash) {
    struct Case {
        const char* text;
        bool ok;
        const char *hive, *key, *value;
    };
    // The hive ends at the first backslash and the value name starts after the last. With a single
    // backslash both are the same, so the key is empty; one at the end gives an empty value name;
    // none at all is refused.
    const Case cases[] = {
        {"hkey_local_machine\\Software\\Tool\\Path", true, "hkey_local_machine", "Software\\Tool", "Path"},
        {"HKEY_LOCAL_MACHINE\\Dir", true, "HKEY_LOCAL_MACHINE", "", "Dir"},
        {"HKEY_CURRENT_USER\\Key\\", true, "HKEY_CURRENT_USER", "Key", ""},
        {"HKEY_LOCAL_MACHINE", false, "", "", ""},
    };
    for (const Case& c : cases) {
        platform::RegistryValuePath p;
        ASSERT_EQ(platform::SplitRegistryValuePath(c.text, &p), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(p.hive, c.hive);
        EXPECT_EQ(p.key, c.key);
        EXPECT_EQ(p.value, c.value);
        // Joining restores the exact text: the hive keeps its case, and an empty key leaves no
        // doubled backslash.
        EXPECT_EQ(platform::JoinRegistryValuePath(p), c.text);
    }
}

}  // namespace
