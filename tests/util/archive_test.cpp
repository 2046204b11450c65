// The archive exports: opening, member naming, replace-or-keep, extraction, folders and the bytes written.
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/qzutil.h"
#include "util/text.h"
#include "util_test_support.h"
#include "tests/support/inflate.h"

namespace {

using qztest::Inflate;

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using platform::Exists;
using qztest::ReadFile;
using qztest::Shell;
using qztest::WriteFile;

// Compared as a whole with the box text, so the places without a space ("gefunden.Sollte",
// "bittedie") are part of the expectation.
const std::string kNoCentralDirectory =
    "Das Zentralverzeichnis wurde nicht gefunden.Sollte es sich um ein Multidisk-Archiv handeln, legen Sie "
    "bittedie letzte Disk ein. Erneut versuchen?";

// Little-endian, as ZIP stores its numbers: the bytes 50 4B give 0x4B50. The step through unsigned
// char matters where char is signed, as a byte of 0x80 or more would otherwise widen to a negative
// value. Nothing checks the range; the caller makes sure that at + 1 lies inside b.
std::uint32_t U16(const std::string& b, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(b[at])} | std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8;
}
// Low half first: "PK\x03\x04" gives 0x4B50 | 0x0403 << 16 = 0x04034B50, the signature of a local
// header.
std::uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// zlib's CRC-32 started at 0 is the checksum ZIP headers carry. The length goes through uInt, so
// data must stay below 4 GiB.
std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The member names of an archive, as another reader sees them.
std::vector<std::string> Names(const std::string& path) {
    // Reads with libzip directly and not through the exports under test. The names come in the
    // order of the archive's directory; a caller that cannot rely on that order has to sort them.
    std::vector<std::string> names;
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // A value no test expects as a member name, so a failed open shows up in the comparison's
    // message instead of looking like an empty archive.
    if (!za) return {"<cannot open>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    // Closes without writing anything back. The names were copied into strings before this, as
    // libzip's pointers end with the handle.
    zip_discard(za);
    return names;
}

// Some text that compresses, so the member's data is not a stored copy.
std::string Sample(const std::string& seed, std::size_t lines = 200) {
    // The length follows from the seed: each line is the seed, 7 characters, the number and a line
    // break of 2. Sample("Zweite", 3) is thus 3 * (6 + 7 + 1 + 2) = 48 bytes.
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += seed + " Zeile " + std::to_string(i) + "\r\n";
    return text;
}

// The three outside readers that must accept everything written here.
void ExpectOthersAccept(const std::string& archive, const std::string& password = "") {
    // The password goes into the unzip command without quotes, so it has to be a single plain
    // shell word. The archive path is put in single quotes and must not contain one itself.
    const std::string p = password.empty() ? "" : " -P" + password;
    EXPECT_EQ(0, Shell("unzip -t" + p + " '" + archive + "'")) << "unzip -t";
    EXPECT_EQ(0, Shell("7z t -p'" + password + "' '" + archive + "'")) << "7z t";
    // The command line of Python's zipfile has no way to pass a password, so encrypted archives
    // are checked by the other two alone.
    if (password.empty()) {
        EXPECT_EQ(0, Shell("python3 -m zipfile -t '" + archive + "'")) << "python3 zipfile";
    }
}

// Every test gets a new scratch folder and a new recorder, so a.zip does not exist until the test
// makes it and boxes starts without entries. The recorder stands in for the message boxes: it
// supplies prepared answers and keeps caption, text, buttons and icon for the checks.
class ArchiveExports : public ::testing::Test {
protected:
    qztest::ScratchFolder dir;
    qztest::BoxRecorder boxes;

    std::string Zip() const { return dir / "a.zip"; }

    // A closed archive holding the given files (path relative to dir, content), added without stored folder.
    void MakeArchive(const std::vector<std::pair<std::string, std::string>>& files, const std::string& folder = "") {
        // The files are written to dir and stay there afterwards, which is why tests that extract
        // usually choose another destination such as dir/out. An ASSERT that fails in here leaves
        // this helper but not the calling test.
        UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
        ASSERT_NE(nullptr, archive);
        for (const auto& [name, content] : files) {
            WriteFile(dir / name, content);
            // Flag 4 answers 1 for a name that is already in the archive, so the check for 0 also
            // demands that the given names differ, regardless of case.
            ASSERT_EQ(0, UTZipAddFile(archive, (dir / name).c_str(), folder.c_str(), 4));
        }
        UTCloseArchive(archive);
    }
};

TEST_F(ArchiveExports, NewArchiveClosedAtOnceIsTheValidEmptyZip) {
    UTArchive archive = UTOpenArchive(Zip().c_str(), "");
    ASSERT_NE(nullptr, archive);
    UTCloseArchive(archive);
    const std::string bytes = ReadFile(Zip());
    ASSERT_EQ(22u, bytes.size());
    // An archive without members is just the end-of-central-directory record: 4 bytes of signature
    // and 18 bytes of zero counts, sizes, offsets and comment length, 22 in all.
    EXPECT_EQ(std::string("PK\x05\x06", 4) + std::string(18, '\0'), bytes);
    EXPECT_EQ(0, Shell("python3 -m zipfile -t '" + Zip() + "'"));
    EXPECT_EQ(0, Shell("7z t '" + Zip() + "'"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ArchiveExports, ArchiveWhoseMembersAreAllDeletedStaysAnEmptyZip) {
    MakeArchive({{"x.txt", "x"}});
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    // Only the last part of the path counts for the member name: the folder /elsewhere need not
    // exist, and X.TXT finds x.txt because case is ignored.
    EXPECT_EQ(0, UTZipDeleteFile(archive, "/elsewhere/X.TXT", nullptr));
    UTCloseArchive(archive);
    EXPECT_EQ(22u, ReadFile(Zip()).size());
}

TEST_F(ArchiveExports, FileThatIsNoZipAsksToRetryAndGivesNullOnNo) {
    WriteFile(Zip(), Sample("kein Archiv", 50));
    // The answers are used in order. Yes tries the open again and brings the same question, No
    // gives up and brings the final message: two questions and one error, three boxes in all.
    boxes.Answer({BoxAnswer::Yes, BoxAnswer::No});
    EXPECT_EQ(nullptr, UTOpenArchive(Zip().c_str(), nullptr));
    ASSERT_EQ(3u, boxes.boxes().size());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ("Error", boxes.boxes()[i].caption);
        EXPECT_EQ(kNoCentralDirectory, boxes.boxes()[i].text);
        EXPECT_EQ(BoxButtons::YesNo, boxes.boxes()[i].buttons);
        EXPECT_EQ(BoxIcon::Error, boxes.boxes()[i].icon);
    }
    EXPECT_EQ("Error", boxes.boxes()[2].caption);
    // No path follows here, unlike the message for an archive that cannot be written.
    EXPECT_EQ("Öffnen schlug fehl!\n", boxes.boxes()[2].text);
    EXPECT_EQ(BoxIcon::Error, boxes.boxes()[2].icon);
    EXPECT_EQ(Sample("kein Archiv", 50), ReadFile(Zip())) << "the file is left as it was";
}

TEST_F(ArchiveExports, ReadOnlyArchiveIsRefusedNamingItsPath) {
    MakeArchive({{"x.txt", "x"}});
    ASSERT_EQ(0, chmod(Zip().c_str(), 0444));
    EXPECT_EQ(nullptr, UTOpenArchive(Zip().c_str(), nullptr));
    // One box and no retry question: this refusal comes without the search for a central directory
    // being offered again.
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ("Öffnen schlug fehl!\n" + Zip() + " ist schreibgeschützt.", boxes.boxes()[0].text);
}

TEST_F(ArchiveExports, ArchiveInAMissingFolderFailsAtOpen) {
    const std::string path = dir / "missing/a.zip";
    EXPECT_EQ(nullptr, UTOpenArchive(path.c_str(), nullptr));
    ASSERT_EQ(1u, boxes.boxes().size());
    // A path where no archive can be created gets the same text as a write-protected one.
    EXPECT_EQ("Öffnen schlug fehl!\n" + path + " ist schreibgeschützt.", boxes.boxes()[0].text);
}

TEST_F(ArchiveExports, AddingANameTwiceKeepsWithFlags4AndReplacesWithFlags1) {
    WriteFile(dir / "x.txt", "erste");
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, UTZipAddFile(archive, (dir / "x.txt").c_str(), nullptr, 4));
    WriteFile(dir / "X.TXT", "zweite");
    // The result 1 says that the name was there and its member was kept; 0 says the file was
    // added. The list below shows that the first spelling, x.txt, also stays.
    EXPECT_EQ(1, UTZipAddFile(archive, (dir / "X.TXT").c_str(), "", 4)) << "found without regard to case";
    UTCloseArchive(archive);
    EXPECT_EQ(std::vector<std::string>{"x.txt"}, Names(Zip()));

    // Opened anew so that x.txt is now a member read from disk and not one added through the same
    // handle.
    archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    WriteFile(dir / "x.txt", "dritte");
    EXPECT_EQ(0, UTZipAddFile(archive, (dir / "x.txt").c_str(), nullptr, 1));
    // Runs before the close, so the export has to deliver the content just added, "dritte", and
    // not the "erste" still in the file on disk.
    EXPECT_EQ(0, UTZipExtractFile(archive, "x.txt", (dir / "out").c_str(), 0)) << "the new member reads back at once";
    UTCloseArchive(archive);
    EXPECT_EQ(std::vector<std::string>{"x.txt"}, Names(Zip()));
    EXPECT_EQ("dritte", ReadFile(dir / "out/x.txt"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ArchiveExports, StoredFolderFormsGiveTheMemberName) {
    // Null and an empty folder both mean no folder. Backslashes become slashes, and a separator at
    // the end makes no difference: "d\\e\\" and "d/e" both give d/e/x.txt.
    struct Case {
        const char* folder;
        const char* stored;
    } cases[] = {{nullptr, "x.txt"}, {"", "x.txt"}, {"d", "d/x.txt"}, {"d\\", "d/x.txt"},
                 {"d/e", "d/e/x.txt"}, {"d\\e\\", "d/e/x.txt"}};
    WriteFile(dir / "x.txt", "x");
    for (const Case& c : cases) {
        // A null pointer must not reach the trace as text, so it is replaced by a readable word.
        SCOPED_TRACE(c.folder ? c.folder : "(null)");
        (void)std::remove(Zip().c_str());
        UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
        ASSERT_NE(nullptr, archive);
        EXPECT_EQ(0, UTZipAddFile(archive, (dir / "x.txt").c_str(), c.folder, 4));
        UTCloseArchive(archive);
        EXPECT_EQ(std::vector<std::string>{c.stored}, Names(Zip()));
    }
}

TEST_F(ArchiveExports, NamesBeyondAsciiAreStoredAsUtf8AndFoundWithoutRegardToCase) {
    MakeArchive({{"Größe.txt", "g"}}, "Übersicht");
    EXPECT_EQ(std::vector<std::string>{"Übersicht/Größe.txt"}, Names(Zip()));
    // The flags stand at offset 6 of a local header, and the first header begins at byte 0 of the
    // file.
    EXPECT_EQ(0x0800u, U16(ReadFile(Zip()), 6) & 0x0800u) << "flag bit 11: the name is UTF-8";
    ExpectOthersAccept(Zip());
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    // Letters are compared one by one: Ö finds ö, but ß is not expanded to two letters, so the
    // name is reported as missing with 1. The next call keeps the ß and succeeds.
    EXPECT_EQ(1, UTZipExtractFile(archive, "übersicht\\GRÖSSE.txt", (dir / "out").c_str(), 0)) << "ß is no SS";
    EXPECT_EQ(0, UTZipExtractFile(archive, "ÜBERSICHT\\GRÖßE.TXT", (dir / "out").c_str(), 0));
    UTCloseArchive(archive);
    // The file appears under the stored spelling, not under the one used to ask for it.
    EXPECT_EQ("g", ReadFile(dir / "out/Übersicht/Größe.txt"));
}

TEST_F(ArchiveExports, MemberHasTheShapeThePatcherReads) {
    const std::string first = Sample("Erste Datei"), second = Sample("Zweite", 3);
    MakeArchive({{"t1.tmp", first}, {"t2.tmp", second}});
    const std::string b = ReadFile(Zip());
    // Walks the archive byte by byte: at is the start of the current local header and moves to the
    // end of each member's data, so any gap or extra record between members fails the next
    // signature check.
    std::size_t at = 0;
    for (const auto& [name, content] : {std::pair{std::string("t1.tmp"), first}, std::pair{std::string("t2.tmp"), second}}) {
        SCOPED_TRACE(name);
        // A local header has 30 fixed bytes before the name; without this check the reads below
        // could leave the string.
        ASSERT_GE(b.size(), at + 30);
        EXPECT_EQ(0x04034B50u, U32(b, at));
        // With bit 3 clear no data descriptor follows, so CRC and both sizes must already be right
        // in the header itself.
        EXPECT_EQ(0x0002u, U16(b, at + 6)) << "flags: bit 1 (maximum compression) only";
        EXPECT_EQ(8u, U16(b, at + 8)) << "Deflate";
        EXPECT_EQ(Crc(content), U32(b, at + 14));
        const std::uint32_t packed = U32(b, at + 18);
        EXPECT_EQ(content.size(), U32(b, at + 22));
        ASSERT_EQ(name.size(), U16(b, at + 26));
        EXPECT_EQ(0u, U16(b, at + 28)) << "no extra field";
        EXPECT_EQ(name, b.substr(at + 30, name.size()));
        // For t1.tmp, whose header starts at 0 and whose name has 6 characters, the data begin at
        // 0 + 30 + 6 = 36.
        const std::size_t data = at + 30 + name.size();
        // The 4 extra bytes cover the signature that must follow the data, which is read after the
        // step to the next record.
        ASSERT_GE(b.size(), data + packed + 4);
        EXPECT_EQ(content, Inflate(b.substr(data, packed), content.size()));
        at = data + packed;
    }
    // Directly after the last member's data: the central directory, made by DOS, again without extras.
    EXPECT_EQ(0x02014B50u, U32(b, at));
    // A central entry has a "version made by" field ahead of the fields it shares with the local
    // header, so the flags stand at 8 here and not at 6. The high byte of that field names the
    // system, 0 being DOS.
    EXPECT_EQ(0u, U16(b, at + 4) >> 8) << "version made by: DOS";
    EXPECT_EQ(0x0002u, U16(b, at + 8));
    EXPECT_EQ(0u, U16(b, at + 30)) << "no central extra field";
    EXPECT_EQ(0x20u, U32(b, at + 38)) << "DOS archive attribute";
    ExpectOthersAccept(Zip());
}

TEST_F(ArchiveExports, PasswordEncryptsMembersThatOthersDecrypt) {
    WriteFile(dir / "geheim.txt", Sample("geheim"));
    UTArchive archive = UTOpenArchive(Zip().c_str(), "Kennwort");
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, UTZipAddFile(archive, (dir / "geheim.txt").c_str(), "sub", 4));
    UTCloseArchive(archive);
    const std::string b = ReadFile(Zip());
    EXPECT_EQ(0x0009u, U16(b, 6) & 0x0009u) << "flag bits 0 (encrypted) and 3 (data descriptor)";
    ExpectOthersAccept(Zip(), "Kennwort");
    // Without this check an archive left unencrypted by mistake could pass the tests above, since
    // a reader has no use for a password there.
    EXPECT_NE(0, Shell("unzip -t -Pfalsch '" + Zip() + "'"));

    archive = UTOpenArchive(Zip().c_str(), "Kennwort");
    ASSERT_NE(nullptr, archive);
    // The extract call takes no password; the one given at the open serves for reading as well as
    // for adding.
    EXPECT_EQ(0, UTZipExtractFile(archive, "SUB\\GEHEIM.TXT", (dir / "out").c_str(), 0));
    UTCloseArchive(archive);
    EXPECT_EQ(Sample("geheim"), ReadFile(dir / "out/sub/geheim.txt"));
}

TEST_F(ArchiveExports, ExtractTakesAllOneOrReportsAMissingName) {
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b.txt", "B");
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "a.txt").c_str(), nullptr, 4));
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "b.txt").c_str(), "d\\e", 4));
    UTCloseArchive(archive);
    ExpectOthersAccept(Zip());

    archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    // A name that is not found is reported as 1, unlike the -1 of a failure, and the destination
    // folder is not even created.
    EXPECT_EQ(1, UTZipExtractFile(archive, "nicht.da", (dir / "none").c_str(), 0));
    EXPECT_FALSE(Exists(dir / "none"));

    EXPECT_EQ(0, UTZipExtractFile(archive, "D\\E\\B.TXT", (dir / "one").c_str(), 0));
    EXPECT_EQ("B", ReadFile(dir / "one/d/e/b.txt"));
    EXPECT_FALSE(Exists(dir / "one/a.txt"));

    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the type of the list undeducible.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        // Null and "" each get their own destination, so files from the first round cannot make
        // the second one pass.
        const std::string to = dir / (name ? "all-empty" : "all-null");
        EXPECT_EQ(0, UTZipExtractFile(archive, name, to.c_str(), 0));
        EXPECT_EQ("A", ReadFile(to + "/a.txt"));
        EXPECT_EQ("B", ReadFile(to + "/d/e/b.txt"));
    }
    // Extracting again replaces what stands there.
    WriteFile(dir / "one/d/e/b.txt", "alt");
    EXPECT_EQ(0, UTZipExtractFile(archive, "d/e/b.txt", (dir / "one").c_str(), 0));
    EXPECT_EQ("B", ReadFile(dir / "one/d/e/b.txt"));
    UTCloseArchive(archive);
    EXPECT_TRUE(boxes.boxes().empty());
}

// An archive written by another tool, with the given member names and contents.
void PythonArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                   bool stored = false) {
    // Names and contents go into the Python source as they are, without escaping. A backslash in a
    // member name must therefore be doubled for Python as well: "..\\\\evil.txt" in C++ is
    // ..\\evil.txt in the script and ..\evil.txt in the archive.
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile." +
                         std::string(stored ? "ZIP_STORED" : "ZIP_DEFLATED") + ")\n";
    for (const auto& [name, content] : members)
        script += "z.writestr(zipfile.ZipInfo(" + std::string("'''") + name + "'''), '''" + content + "''')\n";
    script += "z.close()\n";
    // The script stays beside the archive, which is why the folder listings in the tests contain a
    // second name ending in .py.
    qztest::WriteFile(path + ".py", script);
    ASSERT_EQ(0, Shell("python3 '" + path + ".py' '" + path + "'"));
}

TEST_F(ArchiveExports, HostileMemberNamesWriteNothingOutsideTheDestination) {
    // The list covers parent steps, absolute paths, drive letters and steps hidden behind a
    // harmless first folder, each with slashes or backslashes.
    const char* hostile[] = {"../evil.txt", "..\\\\evil.txt", "/tmp/qz-util-evil.txt", "\\\\evil.txt",
                             "C:/evil.txt", "c:evil.txt", "ok/../../evil.txt", "ok\\\\..\\\\..\\\\evil.txt"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // Archive and destination lie side by side in a root of their own, so a member that climbs
        // one level out of dest shows up in the listing of root.
        qztest::ScratchFolder root;
        const std::string zip = root / "h.zip", dest = root / "dest";
        // The good member comes first: its presence afterwards shows that extraction ran up to the
        // bad name and then stopped.
        PythonArchive(zip, {{"good.txt", "gut"}, {name, "böse"}});
        // The recorder lives through all rounds, so without this the count of one box would fail
        // from the second name on.
        boxes.ClearBoxes();
        UTArchive archive = UTOpenArchive(zip.c_str(), nullptr);
        ASSERT_NE(nullptr, archive);
        EXPECT_EQ(-1, UTZipExtractFile(archive, "", dest.c_str(), 0));
        ASSERT_EQ(1u, boxes.boxes().size());
        EXPECT_EQ("Entpacken schlug fehl.", boxes.boxes()[0].text);
        EXPECT_EQ(BoxIcon::Error, boxes.boxes()[0].icon);
        UTCloseArchive(archive);
        EXPECT_EQ("gut", ReadFile(dest + "/good.txt")) << "members before the bad one stay";
        EXPECT_EQ("dest\nh.zip\nh.zip.py\n", qztest::Output("ls '" + root.path() + "'"));
        EXPECT_EQ("good.txt\n", qztest::Output("ls -A '" + dest + "'"));
        EXPECT_FALSE(Exists("/tmp/qz-util-evil.txt"));
    }
}

TEST_F(ArchiveExports, MemberWhoseNameIsAsLongAsTheSystemAllowsExtracts) {
    // 251 + 4 = 255 bytes, the usual limit for one name on Linux. A scratch name formed by adding
    // something to the member's name would exceed it.
    const std::string zip = dir / "l.zip", name = std::string(251, 'n') + ".txt";
    PythonArchive(zip, {{name, "lang"}});
    UTArchive archive = UTOpenArchive(zip.c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, UTZipExtractFile(archive, "", (dir / "out").c_str(), 0));
    UTCloseArchive(archive);
    EXPECT_EQ("lang", ReadFile(dir / "out" + "/" + name));
    EXPECT_EQ(name + "\n", qztest::Output("ls -A '" + (dir / "out") + "'")) << "no scratch file left";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ArchiveExports, DamagedMemberLeavesTheExistingFileUntouched) {
    const std::string zip = dir / "d.zip";
    // Stored without compression, so the content stands in the file as plain text and a byte of it
    // can be found and changed.
    PythonArchive(zip, {{"x.txt", "Inhalt der Datei"}}, true);
    std::string bytes = ReadFile(zip);
    const std::size_t data = bytes.find("Inhalt");
    ASSERT_NE(std::string::npos, data);
    bytes[data] = 'X';  // the CRC no longer matches
    WriteFile(zip, bytes);
    // The destination is dir itself, so this file stands exactly where x.txt would be extracted.
    // The CRC is known to be wrong only after all data are read, so the file survives only if it
    // is not overwritten before that.
    WriteFile(dir / "x.txt", "Benutzerdaten");
    UTArchive archive = UTOpenArchive(zip.c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(-1, UTZipExtractFile(archive, "x.txt", dir.path().c_str(), 0));
    UTCloseArchive(archive);
    EXPECT_EQ("Benutzerdaten", ReadFile(dir / "x.txt"));
    EXPECT_EQ("d.zip\nd.zip.py\nx.txt\n", qztest::Output("ls '" + dir.path() + "'")) << "no scratch file left";
}

TEST_F(ArchiveExports, ReadOnlyFileIsNotWrittenOver) {
    MakeArchive({{"x.txt", "aus dem Archiv"}});
    // A folder of its own, because MakeArchive has left a writable x.txt in dir.
    ASSERT_EQ(0, Shell("mkdir '" + (dir / "out") + "'"));
    WriteFile(dir / "out/x.txt", "geschützt");
    ASSERT_EQ(0, chmod((dir / "out/x.txt").c_str(), 0444));
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(-1, UTZipExtractFile(archive, "x.txt", (dir / "out").c_str(), 0));
    UTCloseArchive(archive);
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ("Entpacken schlug fehl.", boxes.boxes()[0].text);
    EXPECT_EQ("geschützt", ReadFile(dir / "out/x.txt"));
    // ls -A lists hidden names too, so a scratch file beginning with a dot would be noticed.
    EXPECT_EQ("x.txt\n", qztest::Output("ls -A '" + (dir / "out") + "'"));
}

TEST_F(ArchiveExports, AddFailureIsToldAndTheArchiveStaysUsable) {
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    // Two ways to fail, a path that does not exist and one that is a folder; each brings a box of
    // its own, and the handle must still take the valid file below.
    EXPECT_EQ(-1, UTZipAddFile(archive, (dir / "fehlt.txt").c_str(), nullptr, 4));
    EXPECT_EQ(-1, UTZipAddFile(archive, dir.path().c_str(), nullptr, 4)) << "a folder is no file";
    ASSERT_EQ(2u, boxes.boxes().size());
    EXPECT_EQ("Einfügen schlug fehl.", boxes.boxes()[0].text);
    EXPECT_EQ(BoxIcon::Error, boxes.boxes()[0].icon);
    WriteFile(dir / "x.txt", "x");
    EXPECT_EQ(0, UTZipAddFile(archive, (dir / "x.txt").c_str(), nullptr, 4));
    UTCloseArchive(archive);
    EXPECT_EQ(std::vector<std::string>{"x.txt"}, Names(Zip()));
}

// The content of one member, read back by another reader.
std::string MemberContent(const std::string& archive, const std::string& name) {
    // The two texts in angle brackets keep the failures apart: no archive, or no such member. The
    // name is looked up exactly as written, with case, unlike in the exports.
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) return "<cannot open>";
    std::string content = "<no member>";
    if (zip_file_t* member = zip_fopen(za, name.c_str(), 0)) {
        // Cleared only once the member is open, so an empty member gives "" and is not mistaken
        // for a missing one.
        content.clear();
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(member, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(member);
    }
    zip_discard(za);
    return content;
}

TEST_F(ArchiveExports, FileIsReadWhenAddedSoLaterChangesOrItsRemovalDoNotReachTheArchive) {
    // Each line has 22 bytes besides its number, and the numbers 0 to 5999 have 22890 digits: 6000
    // * 22 + 22890 = 154890 bytes, which makes three pieces.
    const std::string first = Sample("Erste Fassung", 6000);  // several pieces of 65535 bytes
    WriteFile(dir / "a.txt", first);
    WriteFile(dir / "b.txt", "bleibt");
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "a.txt").c_str(), nullptr, 4));
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "b.txt").c_str(), nullptr, 4));
    // Both sources change while the archive is still open. An export that read them only at the
    // close would store the second text and fail on the file that is gone.
    WriteFile(dir / "a.txt", Sample("Zweite", 10));
    ASSERT_EQ(0, std::remove((dir / "b.txt").c_str()));
    EXPECT_EQ(0, UTZipExtractFile(archive, "a.txt", (dir / "out").c_str(), 0));
    EXPECT_EQ(0, UTCloseArchive(archive));
    EXPECT_EQ(first, ReadFile(dir / "out/a.txt")) << "read back before the close";
    EXPECT_EQ(first, MemberContent(Zip(), "a.txt"));
    EXPECT_EQ("bleibt", MemberContent(Zip(), "b.txt"));
    ExpectOthersAccept(Zip());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ArchiveExports, ArchiveOpenedThroughALinkIsUpdatedWhereTheLinkLeads) {
    MakeArchive({{"x.txt", "x"}});
    const std::string link = dir / "link.zip";
    ASSERT_EQ(0, symlink(Zip().c_str(), link.c_str()));
    WriteFile(dir / "y.txt", "y");
    UTArchive archive = UTOpenArchive(link.c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    ASSERT_EQ(0, UTZipAddFile(archive, (dir / "y.txt").c_str(), nullptr, 4));
    EXPECT_EQ(0, UTCloseArchive(archive));
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a regular file in either
    // case. Renaming a finished archive over the opened path would replace the link and fail here.
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"x.txt", "y.txt"}), Names(Zip()));
}

TEST_F(ArchiveExports, ArchiveThatCannotBeWrittenBackReportsTheFailedClose) {
    // The archive may be written, its folder may not: the archive cannot be
    // replaced. As root that takes another user, in a child process.
    const std::string folder = dir / "fest", zip = folder + "/a.zip", file = dir / "neu.txt";
    // Opens the way to the archive for the other user, who needs to pass through dir.
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
    ASSERT_EQ(0, Shell("mkdir '" + folder + "'"));
    MakeArchive({{"alt.txt", "alt"}});
    ASSERT_EQ(0, std::rename(Zip().c_str(), zip.c_str()));
    WriteFile(file, "neu");
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    // Permission bits do not stop root from writing, so taking them from the folder would have no
    // effect there. Root instead gives the archive alone to user 65534 and leaves the folder its
    // own; any other user just makes the folder unwritable.
    const bool root = getuid() == 0;
    if (root) {
        ASSERT_EQ(0, chown(zip.c_str(), 65534, 65534));
    } else {
        ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    }
    const std::string before = ReadFile(zip);
    // Once given up, root's rights cannot be taken back, so the change of user happens in a child
    // and the parent keeps its rights for the checks and the cleanup.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through exit codes, since failures recorded in its copy of the test state
    // would not reach the parent. _exit also skips the destructors, which would otherwise remove
    // the scratch folder under the parent.
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        boxes.ClearBoxes();
        UTArchive archive = UTOpenArchive(zip.c_str(), nullptr);
        if (!archive) _exit(11);
        if (UTZipAddFile(archive, file.c_str(), nullptr, 4) != 0) _exit(12);
        // Opening and adding succeed here; the failure comes out when the archive is written back
        // at the close.
        if (UTCloseArchive(archive) != -1) _exit(13);
        if (boxes.boxes().size() != 1 || boxes.boxes()[0].text != "Einfügen schlug fehl." ||
            boxes.boxes()[0].icon != BoxIcon::Error)
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "10 no other user, 11 open, 12 add, 13 close succeeded, 14 no box";
    EXPECT_EQ(before, ReadFile(zip)) << "the archive stays as it was";
    EXPECT_EQ("a.zip\n", qztest::Output("ls -A '" + folder + "'")) << "nothing left beside it";
}

TEST_F(ArchiveExports, NullHandleIsNoArchive) {
    EXPECT_EQ(-1, UTZipAddFile(nullptr, "/etc/hostname", nullptr, 4));
    EXPECT_EQ(-1, UTZipDeleteFile(nullptr, "/etc/hostname", nullptr));
    EXPECT_EQ(-1, UTZipExtractFile(nullptr, "", dir.path().c_str(), 0));
    // Adding a folder answers 1 even without an archive, where the other calls answer -1. None of
    // them shows a box.
    EXPECT_EQ(1, UTZipAddDirectory(nullptr, dir.path().c_str(), "*.*", 0));
    UTCloseArchive(nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ArchiveExports, DeleteTakesTheStoredFolderIntoTheName) {
    MakeArchive({{"x.txt", "x"}}, "d");
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(0, UTZipDeleteFile(archive, "/any/x.txt", nullptr)) << "no member x.txt: nothing to do";
    // Here "" differs from null: it puts a separator before the name. For UTZipAddFile the two
    // mean the same.
    EXPECT_EQ(0, UTZipDeleteFile(archive, "/any/x.txt", "")) << "\\x.txt matches nothing";
    UTCloseArchive(archive);
    EXPECT_EQ(std::vector<std::string>{"d/x.txt"}, Names(Zip()));
    archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    // Folder and file name are joined to D\X.txt, which finds d/x.txt without regard to case or
    // kind of separator.
    EXPECT_EQ(0, UTZipDeleteFile(archive, "/any/X.txt", "D"));
    UTCloseArchive(archive);
    EXPECT_EQ(22u, ReadFile(Zip()).size());
}

// SetUp builds a tree three levels deep under data with a name without a dot and an upper-case
// extension, so patterns can be told apart by what they take. The scratch folder and the boxes
// come from ArchiveExports.
class AddDirectory : public ArchiveExports {
protected:
    void SetUp() override {
        ASSERT_EQ(0, Shell("mkdir -p '" + (dir / "data/sub/tief") + "'"));
        WriteFile(dir / "data/a.txt", "a");
        WriteFile(dir / "data/ohne_punkt", "o");
        WriteFile(dir / "data/sub/b.TXT", "b");
        WriteFile(dir / "data/sub/tief/c.dat", "c");
    }
    std::vector<std::string> AddAndList(const char* folder, const char* pattern, int32_t include) {
        (void)std::remove(Zip().c_str());
        // The old archive is removed first, so the list shows this one call alone and not members
        // of an earlier one.
        UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_NE(nullptr, archive);
        EXPECT_EQ(1, UTZipAddDirectory(archive, folder, pattern, include));
        UTCloseArchive(archive);
        std::vector<std::string> names = Names(Zip());
        // The order in which a folder is walked is not fixed, so the names are sorted. The order
        // is by bytes, and the expected lists must follow it.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AddDirectory, StoresPathsBelowTheFolderOrWithItsName) {
    const std::string data = dir / "data";
    const std::vector<std::string> bare = {"a.txt", "ohne_punkt", "sub/b.TXT", "sub/tief/c.dat"};
    EXPECT_EQ(bare, AddAndList(data.c_str(), "*.*", 0));
    // 0x100 has a low byte of 0 and so acts like 0, not like 1. The separator at the end of the
    // folder changes nothing either.
    EXPECT_EQ(bare, AddAndList((data + "/").c_str(), "*.*", 0x100)) << "only the low byte of the switch counts";
    const std::vector<std::string> named = {"data/a.txt", "data/ohne_punkt", "data/sub/b.TXT", "data/sub/tief/c.dat"};
    EXPECT_EQ(named, AddAndList(data.c_str(), "*.*", 1));
    ExpectOthersAccept(Zip());
}

TEST_F(AddDirectory, PatternAppliesToFilesAndFoldersAlike) {
    const std::string data = dir / "data";
    // "sub" does not match "*.txt", so nothing below it is visited; "*b*"
    // takes sub and b.TXT but not the folder "tief".
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, AddAndList(data.c_str(), "*.TXT", 0));
    EXPECT_EQ(std::vector<std::string>{"sub/b.TXT"}, AddAndList(data.c_str(), "*B*", 0));
    // "*." takes what has no extension: the file ohne_punkt and the folders, but no file in them.
    EXPECT_EQ(std::vector<std::string>{"ohne_punkt"}, AddAndList(data.c_str(), "*.", 0));
}

TEST_F(AddDirectory, ReplacesMembersAddedBeforeAndIgnoresAMissingFolder) {
    UTArchive archive = UTOpenArchive(Zip().c_str(), nullptr);
    ASSERT_NE(nullptr, archive);
    const std::string data = dir / "data";
    EXPECT_EQ(1, UTZipAddDirectory(archive, data.c_str(), "*.*", 0));
    WriteFile(dir / "data/a.txt", "neu");
    // The second pass meets members that were added but not yet written. It must replace them, not
    // add copies: 4 names remain and a.txt holds "neu".
    EXPECT_EQ(1, UTZipAddDirectory(archive, data.c_str(), "*.*", 0));
    EXPECT_EQ(1, UTZipAddDirectory(archive, (dir / "gibt-es-nicht").c_str(), "*.*", 0));
    EXPECT_EQ(0, UTZipExtractFile(archive, "a.txt", (dir / "out").c_str(), 0));
    UTCloseArchive(archive);
    EXPECT_EQ(4u, Names(Zip()).size());
    EXPECT_EQ("neu", ReadFile(dir / "out/a.txt"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(AddDirectory, LinksThatLeadBackUpAreNotWalkedAgain) {
    // Both links lead to data, as relative targets count from the link's own folder. Followed,
    // they would bring a.txt in again as sub/hoch/a.txt and so on without end.
    ASSERT_EQ(0, symlink("..", (dir / "data/sub/hoch").c_str()));
    ASSERT_EQ(0, symlink("../..", (dir / "data/sub/tief/zurueck").c_str()));
    const std::vector<std::string> bare = {"a.txt", "ohne_punkt", "sub/b.TXT", "sub/tief/c.dat"};
    EXPECT_EQ(bare, AddAndList((dir / "data").c_str(), "*.*", 0));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(FinderMatch, MatchesLikeTheWindowsFileFinder) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.txt", true},      {"*.*", "ohne_punkt", true}, {"*", "x.y.z", true},
        {"*.txt", "A.TXT", true},    {"*.txt", "a.txt.bak", false}, {"*.txt", "txt", false},
        {"a?c", "abc", true},        {"a?c", "ac", false},        {"ab?", "ab", true},
        {"a*.*", "abc", true},       {"d*", "Daten", true},       {"Ä*", "äpfel.txt", true},
        {"*.t?t", "x.txt", true},    {"x", "y", false},           {"", "a", false},
        {"*.", "ohne_punkt", true},  {"*.", "a.txt", false},      {"*.", "a.b.c", false},
        {"a*.", "abc", true},        {"a*.", "a.b", false},       {"x.y.", "x.y", true},
        {"*.*", "a.b.c", true},      {"*.c", "a.b.c", true},      {"a.*", "a", true},
        {"a.*", "ab", false},        {"*.?", "a.b.cd", false},    {"*.??", "a.b.cd", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, util::FinderMatch(c.pattern, c.name)) << c.pattern << " vs " << c.name;
    // Many stars against a long name: answered without trying every way to split the name.
    const std::string longName(250, 'a');
    // The name has no b, so the match must fail, but a plain backtracking matcher would first try
    // a huge number of ways to spread 250 letters over the stars.
    EXPECT_FALSE(util::FinderMatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", longName));
    EXPECT_TRUE(util::FinderMatch("*a*a*a*a*a*a*a*a*a*a*a*a*", longName));
    // The ? takes one a, and the final ".*" matches although the name has no dot.
    EXPECT_TRUE(util::FinderMatch("*a*?*a*.*", longName));
}

}  // namespace
