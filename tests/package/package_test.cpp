// The patch script writer and reader, and the package trailer.
#include <gtest/gtest.h>

#include <string>

#include "package/pe_image.h"
#include "package/script.h"
#include "package/trailer.h"
#include "platform/file.h"
#include "platform/little_endian.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace package;

using qztest::ReadFile;
using qztest::WriteFile;

// Checks the patch script and the package trailer from both sides: encoded output is compared with
// literal bytes, and files on disk are read back through PatchScriptReader and ReadPackageTrailer.
// Tests that only encode use TEST, while those that need files use this fixture, whose Path gives
// names in the test folder. SampleValues feeds the exact-bytes test, the escaping test and the
// round trip, so changing a value there also means changing the literals expected in them.
class PackageFiles : public qztest::TestFolder {};

// The values are chosen as edge cases: an empty path, a checksum at the top of the 32-bit range, a
// bare percent sign, an empty message, both kinds of line break and a letter outside ASCII.
PatchScriptValues SampleValues() {
    PatchScriptValues v;
    v.type = 1;
    v.reg = "HKEY_LOCAL_MACHINE\\Software\\Tool\\Path";
    v.fixpath = "";
    v.installdir = "C:\\Programme\\Tool\\";
    v.filename = "tool.exe";
    v.oldCrc = 0xFFFFFFFFu;
    v.newCrc = 305419896u;
    v.messages = {"ist bereits die neue Version.", "100 % fertig", "", "Zeile eins\nZeile zwei\r",
                  "Falsche Zieldatei! Checksummen stimmen nicht überein."};
    return v;
}

TEST(PatchScriptWriter, WritesKeysInOrderAsCp1252WithCrLf) {
    // In code page 1252 the u umlaut is the single byte FC. The last literal is split right after
    // it because a hex escape swallows the hex digits that follow, here the b and e of "berein".
    const std::string expected =
        "[main]\r\n"
        "type=1\r\n"
        "reg=HKEY_LOCAL_MACHINE\\Software\\Tool\\Path\r\n"
        "fixpath=\r\n"
        "installdir=C:\\Programme\\Tool\\\r\n"
        "filename=tool.exe\r\n"
        "oldcrc=4294967295\r\n"
        "newcrc=305419896\r\n"
        "msg0=ist bereits die neue Version.\r\n"
        "msg1=100 % fertig\r\n"
        "msg2=\r\n"
        "msg3=Zeile eins\\nZeile zwei\\r\r\n"
        "msg4=Falsche Zieldatei! Checksummen stimmen nicht \xFC" "berein.\r\n";
    EXPECT_EQ(ComposePatchScript(SampleValues()), expected);
}

TEST(PatchScriptWriter, EscapesLineBreaksInEveryValueSoNoKeyCanBeInjected) {
    PatchScriptValues v = SampleValues();
    v.filename = "a.exe\r\noldcrc=1";
    // Assigning the list replaces the five sample messages with one, which the line count below
    // relies on.
    v.messages = {"x\nmsg1=gestohlen"};
    const std::string script = ComposePatchScript(v);
    EXPECT_NE(script.find("filename=a.exe\\r\\noldcrc=1\r\n"), std::string::npos);
    EXPECT_NE(script.find("msg0=x\\nmsg1=gestohlen\r\n"), std::string::npos);
    // Exactly one line per key: header, seven keys, one message.
    std::size_t lines = 0;
    // Stepping by 2 moves past the pair just found; without it the search would find the same pair
    // again forever.
    for (std::size_t p = 0; (p = script.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 9u);
    // With "[main]" first, the pair is found at 6 and the first line feed at 7, so no bare line
    // feed comes before it.
    EXPECT_EQ(script.find('\n'), script.find("\r\n") + 1);
}

TEST_F(PackageFiles, ReaderReadsWhatTheWriterWrote) {
    const PatchScriptValues v = SampleValues();
    ASSERT_EQ(SavePatchScript(Path("patch.ini"), ComposePatchScript(v)), platform::kOk);
    const PatchScriptReader r(Path("patch.ini"));
    EXPECT_EQ(r.Number(kKeyType), 1u);
    EXPECT_EQ(r.Text(kKeyReg), v.reg);
    EXPECT_EQ(r.Text(kKeyInstallDir), v.installdir);
    EXPECT_EQ(r.Number(kKeyOldCrc), 0xFFFFFFFFu);
    EXPECT_EQ(r.Number(kKeyNewCrc), 305419896u);
    EXPECT_EQ(r.Message(1), "100 % fertig");
    // The reader does not undo the writer's escapes: the text comes back with a backslash and a
    // letter where the line break was.
    EXPECT_EQ(r.Message(3), "Zeile eins\\nZeile zwei\\r");
    EXPECT_EQ(r.Message(4), "Falsche Zieldatei! Checksummen stimmen nicht \xFC" "berein.");
    EXPECT_EQ(r.Message(2), "");
    // A message number without a key in the file reads as empty, just like msg2, whose key is
    // there without a value.
    EXPECT_EQ(r.Message(10), "");
}

TEST_F(PackageFiles, SavingReplacesAnExistingLongerScript) {
    // The old content is longer than the new one, so a save that did not truncate would leave a
    // tail of x behind.
    WriteFile(Path("patch.ini"), std::string(5000, 'x'));
    ASSERT_EQ(SavePatchScript(Path("patch.ini"), "[main]\r\n"), platform::kOk);
    EXPECT_EQ(ReadFile(Path("patch.ini")), "[main]\r\n");
}

TEST_F(PackageFiles, ReaderIgnoresCaseUsesDefaultsCutsAt259AndWrapsNumbers) {
    WriteFile(Path("patch.ini"),
              "[other]\r\nfilename=falsch\r\n[MAIN]\r\nFileName=tool.exe\r\nOLDCRC=4294967296\r\nnewcrc=2147483648\r\n"
              "msg1=" + std::string(300, 'a') + "\r\ntype=\r\n");
    const PatchScriptReader r(Path("patch.ini"));
    // The same key stands earlier under [other] with another value, so this also shows that the
    // section counts, and that its name is matched without case.
    EXPECT_EQ(r.Text(kKeyFileName), "tool.exe");
    EXPECT_EQ(r.Text(kKeyInstallDir), "");
    EXPECT_EQ(r.Text(kKeyFixPath, "vorgabe"), "vorgabe");
    EXPECT_EQ(r.Number(kKeyOldCrc), 0u);  // 2^32 wraps to 0
    // 2147483648 is one above the largest signed 32-bit number, so it would not survive a signed
    // conversion.
    EXPECT_EQ(r.Number(kKeyNewCrc), 2147483648u);
    EXPECT_EQ(r.Number(kKeyType), 0u);
    EXPECT_EQ(r.Number("missing", 7), 7u);
    EXPECT_EQ(r.Message(1), std::string(259, 'a'));
    // A file that does not exist behaves like an empty script: the default comes back and nothing
    // fails.
    EXPECT_EQ(PatchScriptReader(Path("absent.ini")).Text(kKeyFileName, "d"), "d");
}

TEST(PackageTrailer, EncodesTheTwoStepsAndTheWhole) {
    const auto values = EncodeTrailerValues(0x00012345u, 0x0000AB01u);
    // Both numbers are stored low byte first, so 0x00012345 becomes 45 23 01 00. The explicit
    // length 8 keeps the zero bytes, which would otherwise end the string.
    EXPECT_EQ(std::string(values.begin(), values.end()), std::string("\x45\x23\x01\x00\x01\xAB\x00\x00", 8));
    const auto end = EncodeTrailerEnd();
    // 17 bytes are the reserved word of 4 zero bytes and the 13 characters of the marker.
    EXPECT_EQ(std::string(end.begin(), end.end()), std::string("\0\0\0\0>QZPATCH_STD<", 17));
    PackageTrailer t;
    t.scriptOffset = 0x00012345u;
    t.scriptLength = 0x0000AB01u;
    const auto whole = EncodePackageTrailer(t);
    EXPECT_EQ(std::string(whole.begin(), whole.end()),
              std::string(values.begin(), values.end()) + std::string(end.begin(), end.end()));
}

TEST_F(PackageFiles, TrailerReadsBackFromTheEndOfAProgram) {
    WriteFile(Path("Setup.exe"), "MZ-image-bytes");
    PackageTrailer t;
    // The program image is 14 bytes long, so this offset points directly behind it.
    t.scriptOffset = 14;
    t.scriptLength = 0xFFFFFFF6u;  // wrong offsets are still a patch program
    t.reserved = 0xDEADBEEFu;      // any reserved word is accepted
    ASSERT_EQ(AppendPackageTrailer(Path("Setup.exe"), t), platform::kOk);
    PackageTrailer got;
    ASSERT_EQ(ReadPackageTrailer(Path("Setup.exe"), &got), TrailerResult::kOk);
    EXPECT_EQ(got.scriptOffset, 14u);
    EXPECT_EQ(got.scriptLength, 0xFFFFFFF6u);
    EXPECT_EQ(got.reserved, 0xDEADBEEFu);
    // 14 + 0xFFFFFFF6 is 2^32 + 4, and the sum keeps only the low 32 bits.
    EXPECT_EQ(got.DeltaOffset(), 4u);  // 32-bit sum
}

TEST_F(PackageFiles, TrailerReaderRejectsFilesWithoutTheMarker) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const auto values = EncodeTrailerValues(1, 2);
    // The marker must match in case and be the very last bytes, with the values and the reserved
    // word before it. The 12 zero bytes in the last two cases fill those fields, so only the
    // marker itself is wrong there.
    const Case cases[] = {
        {"empty", ""},
        {"short", "QZPATCH_STD<"},
        {"marker only, no values", std::string(">QZPATCH_STD<")},
        {"values without marker", "image" + std::string(values.begin(), values.end())},
        {"marker not at the end", "image" + std::string("\0\0\0\0\0\0\0\0\0\0\0\0>QZPATCH_STD<!", 26)},
        {"marker of other case", "image" + std::string(12, '\0') + ">qzpatch_std<"},
    };
    for (const Case& c : cases) {
        WriteFile(Path("f.exe"), c.bytes);
        PackageTrailer t;
        EXPECT_EQ(ReadPackageTrailer(Path("f.exe"), &t), TrailerResult::kNoMarker) << c.name;
    }
    PackageTrailer t;
    // A file that cannot be opened has its own result, so callers can tell it from a program
    // without a trailer.
    EXPECT_EQ(ReadPackageTrailer(Path("absent.exe"), &t), TrailerResult::kCannotOpen);
}

// A small PE image with a security directory entry, as the linker lays out its headers:
// DOS header, "PE\0\0" at 0x40, COFF header, optional header with sixteen directories.
std::string PeImage(bool pe32Plus, std::size_t length) {
    const std::uint32_t directories = pe32Plus ? pe::kDirectoriesPe32Plus : pe::kDirectoriesPe32;
    const std::uint16_t optionalSize = static_cast<std::uint16_t>(directories + 16 * pe::kDirectoryEntrySize);
    std::string image(length, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(&image[0]);
    image[0] = 'M';
    image[1] = 'Z';
    platform::StoreLe32(bytes + pe::kNewHeaderPointer, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    platform::StoreLe16(bytes + 0x40 + 4 + 16, optionalSize);
    const std::size_t optional = 0x40 + 4 + pe::kCoffHeaderSize;
    platform::StoreLe16(bytes + optional, pe32Plus ? pe::kMagicPe32Plus : pe::kMagicPe32);
    platform::StoreLe32(bytes + optional + directories - 4, 16);
    return image;
}

// Sets the security directory of an image made by PeImage.
void SetSecurityDirectory(std::string* program, bool pe32Plus, std::uint32_t offset, std::uint32_t size) {
    const std::uint32_t directories = pe32Plus ? pe::kDirectoriesPe32Plus : pe::kDirectoriesPe32;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&(*program)[0]);
    const std::size_t entry = 0x40 + 4 + pe::kCoffHeaderSize + directories + 4 * pe::kDirectoryEntrySize;
    platform::StoreLe32(bytes + entry, offset);
    platform::StoreLe32(bytes + entry + 4, size);
}

// A certificate entry of the given length (header included), padded to 8 bytes.
std::string CertificateEntry(std::uint32_t length, std::uint16_t revision = pe::kCertificateRevision,
                             std::uint16_t type = pe::kCertificateTypePkcsSignedData) {
    std::string entry((length + 7) / 8 * 8, '\x30');
    auto* bytes = reinterpret_cast<std::uint8_t*>(&entry[0]);
    platform::StoreLe32(bytes, length);
    platform::StoreLe16(bytes + 4, revision);
    platform::StoreLe16(bytes + 6, type);
    return entry;
}

struct SignedProgram {
    std::string bytes;
    std::uint32_t tableOffset = 0;
};

// image | payload | trailer | zeros up to an 8-byte boundary | certificate table, with the
// security directory pointing at the table, as a signing tool leaves a patch program.
SignedProgram Signed(bool pe32Plus, std::size_t imageLength, const std::string& table) {
    PackageTrailer t;
    t.scriptOffset = static_cast<std::uint32_t>(imageLength);
    t.scriptLength = 7;
    const auto trailer = EncodePackageTrailer(t);
    SignedProgram p;
    p.bytes = PeImage(pe32Plus, imageLength) + "payload" + std::string(trailer.begin(), trailer.end());
    p.bytes.resize((p.bytes.size() + 7) / 8 * 8, '\0');
    p.tableOffset = static_cast<std::uint32_t>(p.bytes.size());
    p.bytes += table;
    SetSecurityDirectory(&p.bytes, pe32Plus, p.tableOffset, static_cast<std::uint32_t>(table.size()));
    return p;
}

TEST_F(PackageFiles, TrailerOfASignedProgramIsFoundBeforeItsCertificateTable) {
    // Every padding from 0 to 7 zeros, both image kinds, one and two entries.
    for (const bool pe32Plus : {false, true}) {
        for (std::size_t imageLength = 512; imageLength < 520; ++imageLength) {
            for (const std::string& table : {CertificateEntry(1203), CertificateEntry(64) + CertificateEntry(13)}) {
                SCOPED_TRACE(std::to_string(pe32Plus) + " " + std::to_string(imageLength));
                WriteFile(Path("Setup.exe"), Signed(pe32Plus, imageLength, table).bytes);
                PackageTrailer got;
                ASSERT_EQ(ReadPackageTrailer(Path("Setup.exe"), &got), TrailerResult::kOk);
                EXPECT_EQ(got.scriptOffset, imageLength);
                EXPECT_EQ(got.scriptLength, 7u);
            }
        }
    }
    // An unsigned image (empty security directory) ends with its trailer.
    const auto trailer = EncodePackageTrailer(PackageTrailer{600, 3, 0});
    WriteFile(Path("plain.exe"), PeImage(true, 600) + "abc" + std::string(trailer.begin(), trailer.end()));
    PackageTrailer got;
    ASSERT_EQ(ReadPackageTrailer(Path("plain.exe"), &got), TrailerResult::kOk);
    EXPECT_EQ(got.scriptOffset, 600u);
}

TEST_F(PackageFiles, SignedProgramChangedAfterSigningIsDamagedNotReadElsewhere) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const SignedProgram good = Signed(true, 515, CertificateEntry(900));
    const auto trailer = EncodePackageTrailer(PackageTrailer{515, 7, 0});
    const std::string trailerBytes(trailer.begin(), trailer.end());
    auto with = [&](auto change) {
        SignedProgram p = good;
        change(&p);
        return p.bytes;
    };
    auto lengthField = [](std::uint32_t length) {
        return [length](SignedProgram* p) {
            platform::StoreLe32(reinterpret_cast<std::uint8_t*>(&p->bytes[p->tableOffset]), length);
        };
    };
    const Case cases[] = {
        // A new payload behind the signature must not be taken for the program's own.
        {"payload and trailer appended", good.bytes + "evil" + trailerBytes},
        {"one byte appended", good.bytes + "x"},
        {"table cut short", good.bytes.substr(0, good.bytes.size() - 8)},
        {"entry longer than the table", with(lengthField(2000))},
        {"entry shorter than its header", with(lengthField(4))},
        {"entries leave a gap", with(lengthField(800))},
        {"wrong revision", with([](SignedProgram* p) { p->bytes[p->tableOffset + 5] = 1; })},
        {"not a signature", with([](SignedProgram* p) { p->bytes[p->tableOffset + 6] = 1; })},
        {"directory past the end", with([](SignedProgram* p) { SetSecurityDirectory(&p->bytes, true, 0x7FFFFFF8u, 900 + 4); })},
        {"directory not aligned", with([](SignedProgram* p) { SetSecurityDirectory(&p->bytes, true, p->tableOffset + 4, 900 - 4 + 4); })},
        {"directory size 0 but an offset", with([](SignedProgram* p) { SetSecurityDirectory(&p->bytes, true, p->tableOffset, 0); })},
    };
    for (const Case& c : cases) {
        WriteFile(Path("f.exe"), c.bytes);
        PackageTrailer t;
        EXPECT_EQ(ReadPackageTrailer(Path("f.exe"), &t), TrailerResult::kDamaged) << c.name;
    }
}

}  // namespace
