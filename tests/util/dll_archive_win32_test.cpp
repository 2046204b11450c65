// QzUtil.dll's archive exports under Wine, called through the names a caller looks up: archives written and
// read back, the member shape the patcher reads, and member names that would leave the destination.
// Runs without a display, so every box of the library returns at once.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/util/dll_win32_support.h"

namespace {

using platform::Exists;
using qztest::ReadFile;
using qztest::ScratchFolder;
using qztest::WriteFile;

// Bitwise CRC-32 as ZIP uses it: reflected polynomial 0xEDB88320, start value 0xFFFFFFFF, inverted
// at the end, so empty data gives 0. It is worked out here so that the checks below do not rest on
// the library's own sum.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits of
        // crc as well.
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1u) is either 0 or 0xFFFFFFFF, a mask that applies the polynomial only when
        // the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Goes from the highest byte down, so the bytes 14 00 give 0x0014 = 20. Reading past the end makes
// at() throw, which fails the test instead of reading foreign memory. A width above 4 would lose
// the upper bytes.
std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

// Lowest byte first, the counterpart of Le: 20 with width 2 becomes 14 00. Bits above the width
// are dropped without notice.
void PutLe(std::string* out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A ZIP archive of stored members with the given names, written by hand, as another program might.
std::string StoredArchive(const std::vector<std::pair<std::string, std::string>>& members) {
    // Local headers with their data and the central directory grow side by side, because the
    // directory has to follow the last member.
    std::string archive, directory;
    for (const auto& [name, data] : members) {
        // Must be taken before the local header is appended: the directory entry points at the
        // header's first byte.
        const std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
        const std::uint32_t crc = Crc32(data), size = static_cast<std::uint32_t>(data.size());
        archive += "PK\x03\x04";
        // Version needed 2.0, no flags, method 0 (stored), and time and date together as one zero
        // field of four bytes.
        PutLe(&archive, 20, 2), PutLe(&archive, 0, 2), PutLe(&archive, 0, 2), PutLe(&archive, 0, 4);
        // A stored member is not packed, so both size fields carry the same number.
        PutLe(&archive, crc, 4), PutLe(&archive, size, 4), PutLe(&archive, size, 4);
        PutLe(&archive, static_cast<std::uint32_t>(name.size()), 2), PutLe(&archive, 0, 2);
        archive += name + data;
        directory += "PK\x01\x02";
        PutLe(&directory, 20, 2), PutLe(&directory, 20, 2), PutLe(&directory, 0, 2), PutLe(&directory, 0, 2);
        PutLe(&directory, 0, 4), PutLe(&directory, crc, 4), PutLe(&directory, size, 4), PutLe(&directory, size, 4);
        PutLe(&directory, static_cast<std::uint32_t>(name.size()), 2);
        for (int i = 0; i < 4; ++i) PutLe(&directory, 0, 2);  // extra, comment, disk, internal attributes
        // External attributes, then the offset of the local header taken above.
        PutLe(&directory, 0, 4), PutLe(&directory, offset, 4);
        directory += name;
    }
    const auto count = static_cast<std::uint32_t>(members.size());
    // Must be read before the directory is appended, since the end record states where the
    // directory begins.
    const auto start = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    archive += "PK\x05\x06";
    // This disk, the disk of the directory, then the member count twice: on this disk and in
    // total.
    PutLe(&archive, 0, 2), PutLe(&archive, 0, 2), PutLe(&archive, count, 2), PutLe(&archive, count, 2);
    PutLe(&archive, static_cast<std::uint32_t>(directory.size()), 4), PutLe(&archive, start, 4), PutLe(&archive, 0, 2);
    return archive;
}

class QzUtilDllArchive : public ::testing::Test {
protected:
    // The library is loaded once for the whole suite and the outcome kept. SetUp then asserts it
    // before each test, so with a missing export no test body runs into a null function pointer.
    static void SetUpTestSuite() { loaded_ = dll_.Load(); }
    void SetUp() override { ASSERT_TRUE(loaded_) << "QzUtil.dll or one of its exports is missing"; }

    static qztest::QzUtilDll dll_;
    static bool loaded_;
    // GoogleTest builds a new fixture for each test, so tests never see each other's files.
    ScratchFolder scratch_;
};

qztest::QzUtilDll QzUtilDllArchive::dll_;
bool QzUtilDllArchive::loaded_ = false;

TEST_F(QzUtilDllArchive, ExportsExactlyTheSevenPlainNames) {
    // A module handle is the address the image is mapped at, so the relative addresses in its
    // headers can simply be added to it.
    const auto* base = reinterpret_cast<const unsigned char*>(dll_.module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // Zero means there is no export directory; going on would read the DOS header as one.
    ASSERT_NE(entry.VirtualAddress, 0u);
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::set<std::string> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) found.insert(reinterpret_cast<const char*>(base + names[i]));
    const std::set<std::string> expected = {"UTOpenArchive",    "UTCloseArchive",    "UTZipAddFile", "UTZipDeleteFile",
                                            "UTZipExtractFile", "UTZipAddDirectory", "UTKillTasks"};
    EXPECT_EQ(found, expected);
    // The function table also counts entries exported by ordinal alone, which the list of names
    // would not show.
    EXPECT_EQ(exports->NumberOfFunctions, expected.size());
}

TEST_F(QzUtilDllArchive, ArchiveWrittenIsReadBackWithItsStoredFolders) {
    const std::string file = scratch_ / "x.txt", archivePath = scratch_ / "a.zip", out = scratch_ / "out";
    WriteFile(file, std::string(5000, 'q') + "Ende");
    UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    // A null folder and an empty one mean the same member, x.txt, so the second call meets the
    // first one's member and reports 1.
    EXPECT_EQ(dll_.addFile(archive, file.c_str(), nullptr, 4), 0);
    EXPECT_EQ(dll_.addFile(archive, file.c_str(), "", 4), 1) << "a member of that name is kept with flags 4";
    EXPECT_EQ(dll_.addFile(archive, file.c_str(), "d", 4), 0);
    EXPECT_EQ(dll_.addFile(archive, file.c_str(), "d\\", 1), 0) << "flags 1 replaces the member";
    dll_.close(archive);

    // Opening again makes the following extractions rest on what close left on disk.
    archive = dll_.open(archivePath.c_str(), "");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(dll_.extract(archive, "nicht.da", out.c_str(), 0), 1);
    EXPECT_FALSE(Exists(out + "\\x.txt"));
    EXPECT_EQ(dll_.extract(archive, "D\\X.TXT", out.c_str(), 0), 0) << "names are found without regard to case";
    EXPECT_EQ(ReadFile(out + "\\d\\x.txt"), ReadFile(file));
    // Has to stand before the next extraction, which does write x.txt at the top. Until then it
    // shows that d\x.txt kept its folder.
    EXPECT_FALSE(Exists(out + "\\x.txt"));
    EXPECT_EQ(dll_.extract(archive, "", out.c_str(), 0), 0) << "an empty name extracts every member";
    EXPECT_EQ(ReadFile(out + "\\x.txt"), ReadFile(file));
    // The member is named as it was for adding: by the source file's path and the folder within
    // the archive.
    EXPECT_EQ(dll_.deleteFile(archive, file.c_str(), "d"), 0);
    dll_.close(archive);

    archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    // Only the return value can tell here, because the copy from the earlier extraction still lies
    // in the out folder.
    EXPECT_EQ(dll_.extract(archive, "d\\x.txt", out.c_str(), 0), 1) << "the deleted member is gone";
    EXPECT_EQ(dll_.extract(archive, "x.txt", out.c_str(), 0), 0);
    dll_.close(archive);
}

std::string CodePageText(UINT codePage, const std::wstring& wide) {
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Names as Windows archivers store them: in the system's OEM code page (CP850 on a German
// Windows) and without the UTF-8 flag (bit 11), so that unzip and the shell show them
// right; a member is found and extracted by that name again.
TEST_F(QzUtilDllArchive, MemberNamesAreStoredInTheOemCodePageWithoutTheUtf8Flag) {
    const std::wstring wideName = L"Gr\u00f6\u00dfe \u00c4rger.txt";
    const std::string ansi = CodePageText(CP_ACP, wideName), oem = CodePageText(CP_OEMCP, wideName);
    ASSERT_NE(oem, CodePageText(CP_UTF8, wideName));
    std::ofstream(std::filesystem::path(std::filesystem::u8path(scratch_.path())) / wideName) << "Inhalt";
    const std::string archivePath = scratch_ / "oem.zip", out = scratch_ / "out";
    UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(dll_.addFile(archive, (scratch_ / ansi).c_str(), nullptr, 4), 0);
    dll_.close(archive);

    const std::string zip = ReadFile(archivePath);
    ASSERT_GE(zip.size(), 30u + oem.size());
    EXPECT_EQ(Le(zip, 6, 2) & 0x0800u, 0u);
    EXPECT_EQ(Le(zip, 26, 2), oem.size());
    EXPECT_EQ(zip.substr(30, oem.size()), oem);
    const std::size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    EXPECT_EQ(Le(zip, central + 8, 2) & 0x0800u, 0u);
    EXPECT_EQ(zip.substr(central + 46, oem.size()), oem);

    archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(dll_.extract(archive, ansi.c_str(), out.c_str(), 0), 0);
    dll_.close(archive);
    EXPECT_NE(GetFileAttributesW((std::filesystem::u8path(out) / wideName).wstring().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(QzUtilDllArchive, MemberHasTheShapeThePatcherReads) {
    const std::string file = scratch_ / "t2.tmp", archivePath = scratch_ / "shape.zip";
    std::string content;
    // The lines repeat after 97 numbers, so Deflate must shrink them, which the comparison of
    // packed and size below relies on.
    for (int i = 0; i < 3000; ++i) content += "Zeile " + std::to_string(i % 97) + "\r\n";
    WriteFile(file, content);
    WriteFile(scratch_ / "zweite.tmp", "noch eine");
    UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(dll_.addFile(archive, file.c_str(), nullptr, 4), 0);
    ASSERT_EQ(dll_.addFile(archive, (scratch_ / "zweite.tmp").c_str(), nullptr, 4), 0);
    dll_.close(archive);

    const std::string zip = ReadFile(archivePath);
    // The fixed part of a local header is 30 bytes; the reads below stay within it.
    ASSERT_GE(zip.size(), 30u);
    ASSERT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    const std::uint32_t flags = Le(zip, 6, 2), method = Le(zip, 8, 2), crc = Le(zip, 14, 4);
    const std::uint32_t packed = Le(zip, 18, 4), size = Le(zip, 22, 4);
    const std::uint32_t nameLength = Le(zip, 26, 2), extraLength = Le(zip, 28, 2);
    EXPECT_EQ(method, 8u) << "Deflate";
    EXPECT_NE(flags & 2u, 0u) << "flag bit 1: maximum compression";
    // With that bit set, CRC and sizes may be zero in the header and follow the data instead, and
    // the fields read above would say nothing.
    EXPECT_EQ(flags & 8u, 0u) << "no data descriptor";
    EXPECT_EQ(zip.substr(30, nameLength), "t2.tmp");
    EXPECT_EQ(crc, Crc32(content));
    EXPECT_EQ(size, content.size());
    EXPECT_LT(packed, size);
    // The name takes 6 bytes, so without an extra field the data starts at 36 and the second
    // header at 36 + packed.
    const std::size_t next = 30 + nameLength + extraLength + packed;
    ASSERT_LE(next + 4, zip.size());
    EXPECT_EQ(zip.compare(next, 4, "PK\x03\x04"), 0) << "the next local header follows the data directly";
}

// The exports take their texts in the ANSI code page, as Windows callers hold them.
TEST_F(QzUtilDllArchive, TextsInTheAnsiCodePageNameTheFilesTheyMean) {
    const std::wstring wideName = L"Gr\u00FC\u00DFe.txt";
    char ansi[64] = {};
    BOOL lossy = FALSE;
    // The length -1 converts the terminating null too. lossy is set when a character had to be
    // replaced; the result would then name another file, so the test is skipped.
    WideCharToMultiByte(CP_ACP, 0, wideName.c_str(), -1, ansi, sizeof ansi, nullptr, &lossy);
    if (lossy) GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot hold the name";
    const std::wstring folder(scratch_.path().begin(), scratch_.path().end());
    {
        // Created by its wide name, so the name on disk does not depend on the code page. The
        // block closes the stream before the library reads the file.
        std::ofstream out(std::filesystem::path(folder + L"\\" + wideName), std::ios::binary);
        out << "umlaute";
    }
    const std::string file = scratch_ / ansi, archivePath = scratch_ / "ansi.zip", out = scratch_ / "aus";
    UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(dll_.addFile(archive, file.c_str(), nullptr, 4), 0);
    EXPECT_EQ(dll_.extract(archive, ansi, out.c_str(), 0), 0);
    dll_.close(archive);
    // Looked up by the wide name again: a wrongly converted name would not be found.
    std::ifstream in(std::filesystem::path(std::wstring(out.begin(), out.end()) + L"\\" + wideName), std::ios::binary);
    std::string read;
    std::getline(in, read);
    EXPECT_EQ(read, "umlaute");
}

TEST_F(QzUtilDllArchive, NewArchiveClosedAtOnceIsTheEmptyZip) {
    const std::string archivePath = scratch_ / "leer.zip";
    UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
    ASSERT_NE(archive, nullptr);
    dll_.close(archive);
    // An end record alone: 4 bytes of signature and 18 zero bytes, 22 in all.
    EXPECT_EQ(ReadFile(archivePath), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(QzUtilDllArchive, FileThatIsNoArchiveGivesNoHandle) {
    const std::string path = scratch_ / "kein.zip";
    WriteFile(path, "Dies ist kein ZIP-Archiv, nur Text.");
    EXPECT_EQ(dll_.open(path.c_str(), nullptr), nullptr);
    EXPECT_EQ(ReadFile(path), "Dies ist kein ZIP-Archiv, nur Text.") << "the file is left as it was";
}

TEST_F(QzUtilDllArchive, MemberNamesLeavingTheDestinationAreRefused) {
    // Each hostile name beside a harmless member; nothing may land outside the destination.
    const std::string names[] = {"../boese.txt", "..\\boese.txt", "a/../../boese.txt", "/qz-boese.txt",
                                 "\\qz-boese.txt", "C:/qz-boese.txt", "C:qz-boese.txt"};
    // Where the names would lead if followed: from ziel, one step up is the scratch folder, and
    // rooted names end at the root of a drive.
    const std::string outside[] = {scratch_ / "boese.txt", "\\qz-boese.txt", "C:\\qz-boese.txt", "Z:\\qz-boese.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string archivePath = scratch_ / "slip.zip", out = scratch_ / "ziel";
        WriteFile(archivePath, StoredArchive({{"gut.txt", "gut"}, {name, "boese"}}));
        UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
        ASSERT_NE(archive, nullptr);
        // One bad name makes the whole extraction report -1, although gut.txt is harmless.
        EXPECT_EQ(dll_.extract(archive, "", out.c_str(), 0), -1);
        EXPECT_NE(dll_.extract(archive, name.c_str(), out.c_str(), 0), 0);
        dll_.close(archive);
        for (const std::string& place : outside) EXPECT_FALSE(Exists(place)) << place;
        std::error_code ignored;
        // Each name starts without a destination folder. The error_code overload keeps a failed
        // removal from throwing.
        std::filesystem::remove_all(out, ignored);
    }
}

TEST_F(QzUtilDllArchive, AddDirectoryStoresPathsBelowTheFolderOrWithItsName) {
    const std::string data = scratch_ / "data";
    CreateDirectoryA(data.c_str(), nullptr);
    CreateDirectoryA((data + "\\sub").c_str(), nullptr);
    WriteFile(data + "\\a.txt", "a");
    WriteFile(data + "\\sub\\b.txt", "b");
    for (const int withName : {0, 1}) {
        SCOPED_TRACE(withName);
        const std::string archivePath = scratch_ / ("dir" + std::to_string(withName) + ".zip");
        const std::string prefix = withName ? "data\\" : "";
        UTArchive archive = dll_.open(archivePath.c_str(), nullptr);
        ASSERT_NE(archive, nullptr);
        // Success is 1 here, unlike the 0 of the other calls.
        EXPECT_EQ(dll_.addDirectory(archive, data.c_str(), "*.*", withName), 1);
        const std::string out = scratch_ / ("aus" + std::to_string(withName));
        // Extracted through the same handle before closing, so members just added must already be
        // readable.
        EXPECT_EQ(dll_.extract(archive, (prefix + "a.txt").c_str(), out.c_str(), 0), 0);
        EXPECT_EQ(dll_.extract(archive, (prefix + "sub\\b.txt").c_str(), out.c_str(), 0), 0);
        dll_.close(archive);
        EXPECT_EQ(ReadFile(out + "\\" + prefix + "sub\\b.txt"), "b");
    }
}

}  // namespace
