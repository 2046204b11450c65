// File checksum and version probe on real images made at build time.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "delta/delta.h"
#include "delta/version_probe.h"
#include "test_util.h"

namespace {

using namespace delta_test;

// Checks the file checksum, the version text and the label built from both, on small files written
// here and on images from the fixture folder. Versions are read by path through VersionText and
// ReadFileVersion, or from bytes in memory through ReadPeVersion when a test picks the language or
// damages the image. A file without a readable version gives the text >Keine<, and an empty path
// gives an empty text. The fixtures must exist before the tests run; just one of them may be
// absent.
std::string Fixture(const std::string& name) { return platform::JoinPath(QZ_DELTA_FIXTURES, name); }

class Probe : public TempFolderTest {};

TEST_F(Probe, ChecksumValues) {
    Write("abc", B("abc"));
    Write("empty", {});
    // Starts nonzero, like the second assignment below, so that a result of 0 is seen to be
    // written by the call, also when the file cannot be opened.
    std::uint32_t crc = 1;
    EXPECT_EQ(delta::FileChecksum(Path("abc"), nullptr, &crc), platform::kOk);
    EXPECT_EQ(crc, 0x352441C2u);
    EXPECT_EQ(delta::FileChecksum(Path("empty"), nullptr, &crc), platform::kOk);
    EXPECT_EQ(crc, 0u);
    crc = 1;
    EXPECT_EQ(delta::FileChecksum(Path("missing"), nullptr, &crc), platform::kErrFileNotFound);
    EXPECT_EQ(crc, 0u);
}

TEST_F(Probe, ChecksumDoesNotDependOnTheBlockSize) {
    // The odd length leaves a short last block: with blocks of 4096 bytes, 73 full ones and 993
    // bytes.
    const Bytes data = RandomBytes(300001, 1);
    Write("data", data);
    // The yardstick is zlib's CRC-32 over all bytes in one call; feeding the file in blocks has to
    // end at the same value.
    const auto expected = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    for (std::size_t block : {std::size_t{1}, std::size_t{4096}, delta::kPatcherChecksumBlock, delta::kBuilderChecksumBlock}) {
        std::uint32_t crc = 0;
        EXPECT_EQ(delta::FileChecksum(Path("data"), nullptr, &crc, block), platform::kOk);
        EXPECT_EQ(crc, expected) << block;
    }
}

TEST_F(Probe, ChecksumMovesTheBarEvery50Blocks) {
    Write("data", RandomBytes(10000, 2));
    struct Bar : delta::ProgressBar {
        std::vector<std::int32_t> positions;
        void SetRange(std::int32_t, std::int32_t) override {}
        void SetPosition(std::int32_t p) override { positions.push_back(p); }
    } bar;
    std::uint32_t crc = 0;
    EXPECT_EQ(delta::FileChecksum(Path("data"), &bar, &crc, 100), platform::kOk);
    // 10000 bytes in blocks of 100 are 100 blocks, so the bar moves at the start, after block 50
    // and at the end. Half of 65535 is 32767.5, which arrives as 32768.
    EXPECT_EQ(bar.positions, (std::vector<std::int32_t>{0, 32768, 65535}));
}

TEST(VersionText, FormatsWithUpToTwoTrailingZerosRemoved) {
    const std::pair<std::array<std::uint32_t, 4>, const char*> cases[] = {
        {{1, 2, 0, 0}, "1.2"},    {{1, 0, 0, 0}, "1.0"},        {{2, 5, 1, 0}, "2.5.1"},
        {{1, 2, 0, 3}, "1.2.0.3"}, {{1, 2, 10, 0}, "1.2.10"},   {{0, 0, 0, 0}, "0.0"},
        {{65535, 65535, 65535, 65534}, "65535.65535.65535.65534"},
    };
    // Each 32-bit word carries two parts, the first in its high half: {2, 5, 1, 0} is passed as
    // 0x00020005 and 0x00010000.
    for (const auto& [v, text] : cases)
        EXPECT_EQ(delta::FormatVersionText(v[0] << 16 | v[1], v[2] << 16 | v[3]), text) << text;
}

TEST_F(Probe, VersionOfRealImages) {
    const std::pair<const char*, const char*> cases[] = {
        {"version64.dll", "2.5.1"},   // PE32+, resource-only
        {"version32.dll", "1.2.0.3"}, // PE32
        {"app.exe", "1.2.10"},        // a program with code and data sections
        {"probe.tlb", "3.1"},         // type library, minor version in the high word
    };
    for (const auto& [name, text] : cases) {
        if (!platform::Exists(Fixture(name))) {
            // The 32-bit image needs the i686 linker (binutils-mingw-w64-i686), which is optional.
            if (std::string(name) == "version32.dll") {
                std::printf("skipping %s: no i686 linker at build time\n", name);
            } else {
                ADD_FAILURE() << name << " was not made at build time";
            }
            // Goes on to the next fixture in both cases, so that one absent image does not hide
            // the results of the others.
            continue;
        }
        EXPECT_EQ(delta::VersionText(Fixture(name)), text) << name;
    }
    std::uint32_t ms = 0, ls = 0;
    // On success the return value is the high version word, here 2 and 5; a file without a version
    // returns -1, as FilesWithoutAVersion checks.
    EXPECT_EQ(delta::ReadFileVersion(Fixture("version64.dll"), &ms, &ls), 0x00020005);
    EXPECT_EQ(ls, 0x00010000u);
}

// Only what the system's version functions read: VS_VERSION_INFO (id 1), in the language
// the system's lookup picks; and a type library inside an image, as its loader finds it.
TEST_F(Probe, VersionComesFromResourceOneInTheLanguageTheSystemPicks) {
    const std::pair<const char*, const char*> cases[] = {
        {"version_id2.dll", ">Keine<"},        // a version resource under id 2 only
        {"version_languages.dll", "2.0"},      // Czech, German, English (US): English (US)
        {"version_system_default.dll", "1.0.0.4"},  // system default and German: any other first
        {"typelib_in_image.tlb", "3.1"},       // resource "TYPELIB" 1 of an image
    };
    for (const auto& [name, text] : cases) {
        ASSERT_TRUE(platform::Exists(Fixture(name))) << name << " was not made at build time";
        EXPECT_EQ(delta::VersionText(Fixture(name)), text) << name;
    }
    // The caller's language comes before English (US).
    platform::File f;
    ASSERT_EQ(f.Open(Fixture("version_languages.dll"), platform::File::Mode::Read), platform::kOk);
    std::uint64_t size = 0;
    ASSERT_EQ(f.Size(&size), platform::kOk);
    // VersionText has no language parameter, so the image is read into memory and given to
    // ReadPeVersion directly.
    Bytes bytes(static_cast<std::size_t>(size));
    ASSERT_EQ(f.ReadExact(bytes.data(), bytes.size()), platform::kOk);
    delta::MemoryByteSource image(bytes.data(), bytes.size());
    std::uint32_t ms = 0, ls = 0;
    // 0x0407 is German (Germany), which this image has, so its own version wins over the English
    // one.
    ASSERT_EQ(delta::ReadPeVersion(image, &ms, &ls, 0x0407), delta::PeVersion::kFound);
    EXPECT_EQ(delta::FormatVersionText(ms, ls), "1.0.0.2");
    // 0x0C0A is a Spanish identifier that the image does not have; the lookup falls back to
    // English (US).
    ASSERT_EQ(delta::ReadPeVersion(image, &ms, &ls, 0x0C0A), delta::PeVersion::kFound);
    EXPECT_EQ(delta::FormatVersionText(ms, ls), "2.0");
}

TEST_F(Probe, TypeLibraryIsRecognisedByNameOnly) {
    platform::File f;
    ASSERT_EQ(f.Open(Fixture("probe.tlb"), platform::File::Mode::Read), platform::kOk);
    std::uint64_t size = 0;
    ASSERT_EQ(f.Size(&size), platform::kOk);
    Bytes bytes(static_cast<std::size_t>(size));
    ASSERT_EQ(f.ReadExact(bytes.data(), bytes.size()), platform::kOk);
    // The same bytes are stored under three names. Upper case and a .tlb in the middle of the name
    // both count, while a name without .tlb gives no version although the contents are a valid
    // type library.
    Write("LIB.TLB", bytes);
    Write("lib.tlb.bak", bytes);
    Write("library", bytes);
    EXPECT_EQ(delta::VersionText(Path("LIB.TLB")), "3.1");
    EXPECT_EQ(delta::VersionText(Path("lib.tlb.bak")), "3.1");
    EXPECT_EQ(delta::VersionText(Path("library")), ">Keine<");
}

TEST_F(Probe, FilesWithoutAVersion) {
    Write("abc", B("abc"));
    Write("empty.tlb", {});
    // Two bytes start like a program but end long before the place where the header offset would
    // stand.
    Write("mz.exe", B("MZ"));
    EXPECT_EQ(delta::VersionText(""), "");
    EXPECT_EQ(delta::VersionText(Path("abc")), ">Keine<");
    EXPECT_EQ(delta::VersionText(Path("empty.tlb")), ">Keine<");
    EXPECT_EQ(delta::VersionText(Path("mz.exe")), ">Keine<");
    EXPECT_EQ(delta::VersionText(Path("missing")), ">Keine<");
    // Nonzero start values show that a failed read clears both words and does not leave old
    // contents behind.
    std::uint32_t ms = 1, ls = 1;
    EXPECT_EQ(delta::ReadFileVersion(Path("abc"), &ms, &ls), -1);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

TEST_F(Probe, DamagedImagesReadAsNoVersion) {
    platform::File f;
    ASSERT_EQ(f.Open(Fixture("app.exe"), platform::File::Mode::Read), platform::kOk);
    std::uint64_t size = 0;
    ASSERT_EQ(f.Size(&size), platform::kOk);
    Bytes image(static_cast<std::size_t>(size));
    ASSERT_EQ(f.ReadExact(image.data(), image.size()), platform::kOk);
    // Every prefix that stops short of the file version words.
    std::uint32_t ms = 0, ls = 0;
    delta::MemoryByteSource whole(image.data(), image.size());
    // The undamaged image must give a version first; otherwise the failures expected below would
    // prove nothing.
    ASSERT_EQ(delta::ReadPeVersion(whole, &ms, &ls), delta::PeVersion::kFound);
    const Bytes signature = {0xBD, 0x04, 0xEF, 0xFE};
    const std::size_t fixedInfo = static_cast<std::size_t>(
        std::search(image.begin(), image.end(), signature.begin(), signature.end()) - image.begin());
    // search returns the end when the four bytes are absent, which makes fixedInfo equal to the
    // size and stops the test here.
    ASSERT_LT(fixedInfo, image.size());
    // The version words end 16 bytes into the block, so even the longest prefix lacks at least one
    // of their bytes. The step grows with n: each length up to 64 is tried, at 6400 the step is
    // 101, which keeps the number of reads small for a large image.
    for (std::size_t n = 0; n < fixedInfo + 16; n += 1 + n / 64) {
        delta::MemoryByteSource part(image.data(), n);
        EXPECT_NE(delta::ReadPeVersion(part, &ms, &ls), delta::PeVersion::kFound) << n;
    }
    // Offsets pointing anywhere.
    for (std::size_t at : {std::size_t{0x3C}, std::size_t{0x3D}, std::size_t{0x3F}}) {
        // Bytes 0x3C to 0x3F hold the offset of the PE header, low byte first. 0xFF in the last
        // one points to 0xFF000000 or beyond, in the first one it shifts the offset by less than
        // 256. Each round damages a fresh copy, so the errors do not add up.
        Bytes bad = image;
        bad[at] = 0xFF;
        delta::MemoryByteSource src(bad.data(), bad.size());
        EXPECT_EQ(delta::ReadPeVersion(src, &ms, &ls), delta::PeVersion::kNoResource) << at;
    }
}

TEST_F(Probe, FileInfoLabel) {
    Write("abc", B("abc"));
    std::string label = "unchanged";
    // With an empty path the label keeps its former text, so a caller sees no change.
    delta::FileInfoLabel("", label);
    EXPECT_EQ(label, "unchanged");
    delta::FileInfoLabel(Path("abc"), label);
    EXPECT_EQ(label, "Version: >Keine<, Checksumme: 0x352441c2");
    Write("small", B("\x01"));
    delta::FileInfoLabel(Path("small"), label);
    std::uint32_t crc = 0;
    ASSERT_EQ(delta::FileChecksum(Path("small"), nullptr, &crc), platform::kOk);
    char hex[16];
    // The expected digits come from FileChecksum itself, in lower case and without padding.
    std::snprintf(hex, sizeof hex, "%x", crc);
    EXPECT_EQ(label, std::string("Version: >Keine<, Checksumme: 0x") + hex);
}

}  // namespace
