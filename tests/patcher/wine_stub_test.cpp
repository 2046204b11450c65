// The Windows patch program under Wine, headless (boxes return at once): outcomes, path types, /quiet.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/pipeline/lzma_pack.h"
#include "delta/delta.h"
#include "test_files.h"
#include "tests/support/commands.h"
#include "wine_support.h"

namespace {

using namespace qztest;

int Wine(const std::vector<std::string>& args) {
    std::string cmd = Quote(Tool("wine-run"));
    for (const std::string& a : args) cmd += " " + Quote(a);
    return Shell(cmd + " </dev/null");
}

class WineStub : public TestFolder {};

// The stub travels in front of every patch a vendor ships: it must stay within 124 KiB
// (about 32 KiB of it the XZ decoder and its threads, about 4 KiB the note that lets the
// next run finish a replacement a kill cut short, and the check for a cut program).
TEST(WindowsStub, StaysWithinItsSizeLimit) {
    const std::string stub = WindowsStub();
    if (stub.empty()) GTEST_SKIP() << "QzPatch.exe not built: run the Windows build first (make win)";
    platform::File f;
    ASSERT_EQ(f.Open(stub, platform::File::Mode::Read), platform::kOk);
    std::uint64_t size = 0;
    ASSERT_EQ(f.Size(&size), platform::kOk);
    EXPECT_LE(size, 124u * 1024u) << stub;
}

TEST_F(WineStub, AnXzDeltaArchiveUpdatesTheInstalledFileAndADamagedOneFailsTheExtraction) {
    const std::string stub = WindowsStub();
    if (stub.empty()) GTEST_SKIP() << "QzPatch.exe not built: run the Windows build first (make win)";
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";
    const std::string install = MakeFolder("install");
    std::string oldContent(300000, '\0');
    for (std::size_t i = 0; i < oldContent.size(); ++i) oldContent[i] = static_cast<char>((i * 7919) >> 6);
    const std::string newContent = oldContent.substr(0, 100000) + "new" + oldContent.substr(120000);
    WriteFile(Path("old.bin"), oldContent);
    WriteFile(Path("new.bin"), newContent);
    ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old.bin"), Path("new.bin"), Path("d.pch")), 0);
    struct : delta::ProgressBar {
        void SetRange(std::int32_t, std::int32_t) override {}
        void SetPosition(std::int32_t) override {}
    } bar;
    ASSERT_TRUE(pipeline::WriteXzArchive(Path("d.zip"), Path("d.pch"), bar));
    const std::string good = ReadFile(Path("d.zip"));
    const std::string scriptZip =
        ZipOf("t2.tmp", package::ComposePatchScript(FixedPathScript(WinePath(install), "tool.exe", oldContent, newContent)));
    const std::string program = Path("Setup.exe");
    const std::string target = install + "tool.exe";

    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x21;
    const struct {
        const char* what;
        std::string zip;
        int outcome;
    } cases[] = {
        {"sound", good, 1},
        {"cut", good.substr(0, good.size() / 2), 6},
        {"flipped byte", flipped, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(target, oldContent);
        WriteFile(program, AssemblePatchProgram(ReadFile(stub), scriptZip, c.zip));
        EXPECT_EQ(Wine({program, "/quiet"}), c.outcome);
        EXPECT_TRUE(ReadFile(target) == (c.outcome == 1 ? newContent : oldContent));
    }
}

TEST_F(WineStub, PatchesAndReportsEveryMainOutcome) {
    const std::string stub = WindowsStub();
    if (stub.empty()) GTEST_SKIP() << "QzPatch.exe not built: run the Windows build first (make win)";
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "wine is not installed";

    // A folder with umlauts: the script's CP1252 must reach the wide API intact.
    const std::string install = MakeFolder("Programme \u00e4\u00f6\u00fc");
    std::string oldContent(200000, '\0'), newContent;
    for (std::size_t i = 0; i < oldContent.size(); ++i) oldContent[i] = static_cast<char>((i * 7919) >> 5);
    newContent = oldContent.substr(0, 90000) + "new" + oldContent.substr(95000);
    WriteFile(Path("old.bin"), oldContent);
    WriteFile(Path("new.bin"), newContent);
    ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old.bin"), Path("new.bin"), Path("d.pch")), 0);
    const std::string deltaZip = ZipOf("d.pch", ReadFile(Path("d.pch")));
    const std::string target = install + "tool.exe";

    package::PatchScriptValues script = FixedPathScript(WinePath(install), "tool.exe", oldContent, newContent);
    const std::string program = Path("Setup.exe");
    auto run = [&](const std::vector<std::string>& args) {
        WriteFile(program, AssemblePatchProgram(ReadFile(stub), ZipOf("t2.tmp", package::ComposePatchScript(script)),
                                                deltaZip));
        std::vector<std::string> all {program};
        all.insert(all.end(), args.begin(), args.end());
        return Wine(all);
    };

    WriteFile(target, oldContent);
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(ReadFile(target) == newContent);
    EXPECT_EQ(run({}), 0);  // already new

    // Cut before its trailer the program is damaged, never "already new"; the bare stub is no patch program.
    const std::string whole = ReadFile(program);
    WriteFile(Path("Cut.exe"), whole.substr(0, whole.size() - 20));
    EXPECT_EQ(Wine({Path("Cut.exe"), "/quiet"}), 6);
    EXPECT_EQ(Wine({stub, "/quiet"}), 0);
    EXPECT_TRUE(ReadFile(target) == newContent);

    WriteFile(target, "another version");
    EXPECT_EQ(run({}), 4);
    EXPECT_EQ(ReadFile(target), "another version");

    WriteFile(target, oldContent);
    chmod(target.c_str(), 0444);
    EXPECT_EQ(run({}), 5);
    chmod(target.c_str(), 0644);
    EXPECT_TRUE(ReadFile(target) == oldContent);

    script.newCrc += 1;
    EXPECT_EQ(run({}), 9);
    script.newCrc -= 1;
    EXPECT_TRUE(ReadFile(target) == oldContent);

    script.filename = "missing.exe";
    EXPECT_EQ(run({}), 2);
    script.filename = "tool.exe";

    // Registry value set with reg add, read with the wide registry API.
    const std::string key = "HKCU\\Software\\QzPatchTest" + std::to_string(getpid());
    ASSERT_EQ(Wine({"reg", "add", key, "/v", "Dir", "/d", WinePath(install), "/f"}), 0);
    script.type = package::kPathRegistry;
    script.reg = "hkey_current_user\\Software\\QzPatchTest" + std::to_string(getpid()) + "\\Dir";
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(ReadFile(target) == newContent);

    // A value of another type counts by its bytes up to the first zero byte: a binary
    // value holding the folder's text (without its backslash), a zero and more bytes.
    std::string folderBytes;
    const std::string plain = MakeFolder("plain");
    {
        const std::string text = WinePath(plain.substr(0, plain.size() - 1));
        char hex[3];
        for (const char byte : text) {
            const auto c = static_cast<unsigned char>(byte);
            std::snprintf(hex, sizeof hex, "%02X", c);
            folderBytes += hex;
        }
    }
    ASSERT_EQ(Wine({"reg", "add", key, "/v", "Bin", "/t", "REG_BINARY", "/d", folderBytes + "00414243", "/f"}), 0);
    WriteFile(plain + "tool.exe", oldContent);
    script.reg = "HKEY_CURRENT_USER\\Software\\QzPatchTest" + std::to_string(getpid()) + "\\Bin";
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(ReadFile(plain + "tool.exe") == newContent);
    Wine({"reg", "delete", key, "/f"});

    // A folder a 32-bit installer wrote under the local machine's software key.
    const std::string machineKey = "HKLM\\Software\\QzPatchTest" + std::to_string(getpid());
    ASSERT_EQ(Wine({"reg", "add", machineKey, "/v", "Dir", "/d", WinePath(install), "/f", "/reg:32"}), 0);
    WriteFile(target, oldContent);
    script.reg = "HKEY_LOCAL_MACHINE\\Software\\QzPatchTest" + std::to_string(getpid()) + "\\Dir";
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(ReadFile(target) == newContent);
    Wine({"reg", "delete", machineKey, "/f", "/reg:32"});

    // The folder from the command line, with either switch character; quiet.
    WriteFile(target, oldContent);
    script.type = package::kPathCommandLine;
    EXPECT_EQ(run({"/PATH", WinePath(install)}), 1);
    WriteFile(target, oldContent);
    EXPECT_EQ(run({"-path", WinePath(install), "/quiet"}), 1);
    EXPECT_EQ(run({"/path"}), 2);
    script.type = package::kPathUserChoice;
    EXPECT_EQ(run({"/quiet"}), 2);
}

}  // namespace
