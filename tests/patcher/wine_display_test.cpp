// The Windows patch program's success box on a virtual display: found by its caption, kept as a screenshot, closed by Return.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "delta/delta.h"
#include "test_files.h"
#include "tests/support/commands.h"
#include "tests/support/private_display.h"
#include "wine_support.h"

namespace {

using namespace qztest;

// What a command prints, without the line break and blanks at its end.
std::string TrimmedOutput(const std::string& cmd) {
    // Strips from the end alone, so output made of nothing but line breaks and blanks becomes
    // empty, which the polling loops below read as "no window yet".
    std::string out = qztest::Output(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Ends what the test started, however the test ends.
struct Processes {
    // -1 means there is no process to kill; the test sets it back to -1 once waitpid has reaped
    // the child.
    pid_t patch = -1;
    std::string prefix;
    ~Processes() {
        // Asks the wineserver of this prefix to end its Wine processes, which also reaches those
        // outside the process group killed next.
        if (!prefix.empty()) std::system(("WINEPREFIX='" + prefix + "' wineserver -k >/dev/null 2>&1").c_str());
        if (patch > 0) {
            // A negative pid addresses the whole process group, so this relies on the spawned
            // process leading a group whose id equals its own pid.
            kill(-patch, SIGKILL);
            // WNOHANG keeps the destructor from blocking if the killed child has not ended yet.
            waitpid(patch, nullptr, WNOHANG);
        }
    }
};

class WineDisplay : public TestFolder {};

TEST_F(WineDisplay, TheSuccessBoxClosesWithReturnAndTheFolderBrowserCancelsWithEscape) {
    const std::string stub = WindowsStub();
    if (stub.empty()) GTEST_SKIP() << "QzPatch.exe not built: run the Windows build first (make win)";
    for (const char* tool : {"wine", "Xvfb", "xdotool", "import"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << tool << " is not installed";

    // A display of our own, ended after everything that runs on it.
    const PrivateDisplay display("800x600x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string name = display.Name();
    Processes started;

    // The patch.
    const std::string install = MakeFolder("Programme \u00e4\u00f6\u00fc\u00df");  // CP1252 in the script
    const std::string oldContent(50000, 'o');
    const std::string newContent = std::string(20000, 'o') + "neu" + std::string(30000, 'o');
    WriteFile(Path("old.bin"), oldContent);
    WriteFile(Path("new.bin"), newContent);
    ASSERT_EQ(delta::RunDeltaJob(delta::kModeCreate, nullptr, Path("old.bin"), Path("new.bin"), Path("d.pch")), 0);
    WriteFile(install + "tool.exe", oldContent);
    package::PatchScriptValues script = FixedPathScript(WinePath(install), "tool.exe", oldContent, newContent);
    const std::string program = Path("Setup.exe");
    WriteFile(program, AssemblePatchProgram(ReadFile(stub), ZipOf("t2.tmp", package::ComposePatchScript(script)),
                                            ZipOf("d.pch", ReadFile(Path("d.pch")))));

    // A prefix of our own: the display of a wineserver is fixed for its life.
    const std::string prefix = std::string(QZ_BINARY_DIR) + "/wineprefix-display";
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("QZ_WINE_DISPLAY", name.c_str(), 1);
    const pid_t patch = Spawn({Tool("wine-run"), program});
    started.patch = patch;
    started.prefix = prefix;

    std::string window;
    const std::string search = "DISPLAY=" + name + " xdotool search --name '^Patch-Information$' 2>/dev/null | head -1";
    for (int i = 0; i < 450 && window.empty(); ++i) {  // a first run creates the prefix
        usleep(100000);
        window = TrimmedOutput(search);
    }
    ASSERT_FALSE(window.empty()) << "no box with caption Patch-Information appeared";
    usleep(500000);  // let the box paint
    const std::string shot = std::string(QZ_BINARY_DIR) + "/patcher_success_box.png";
    EXPECT_EQ(std::system(("DISPLAY=" + name + " import -window root '" + shot + "'").c_str()), 0);
    EXPECT_TRUE(platform::Exists(shot));
    EXPECT_EQ(std::system(("DISPLAY=" + name + " xdotool key --window " + window + " Return").c_str()), 0);

    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && (ended = waitpid(patch, &status, WNOHANG)) == 0; ++i) usleep(100000);
    ASSERT_EQ(ended, patch) << "the patch program did not end after Return";
    started.patch = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(ReadFile(install + "tool.exe") == newContent);

    // Path type 3: the shell's folder browser comes up; Escape cancels, which ends with 0.
    script.type = package::kPathUserChoice;
    WriteFile(program, AssemblePatchProgram(ReadFile(stub), ZipOf("t2.tmp", package::ComposePatchScript(script)),
                                            ZipOf("d.pch", ReadFile(Path("d.pch")))));
    const pid_t choose = Spawn({Tool("wine-run"), program});
    started.patch = choose;
    std::string browser;
    const std::string find = "DISPLAY=" + name + " xdotool search --onlyvisible --name 'Browse|Ordner' 2>/dev/null | head -1";
    for (int i = 0; i < 300 && browser.empty(); ++i) {
        usleep(100000);
        browser = TrimmedOutput(find);
    }
    ASSERT_FALSE(browser.empty()) << "no folder browser appeared";
    usleep(500000);
    EXPECT_EQ(std::system(("DISPLAY=" + name + " import -window root '" + std::string(QZ_BINARY_DIR) +
                           "/patcher_folder_browser.png'").c_str()),
              0);
    EXPECT_EQ(std::system(("DISPLAY=" + name + " xdotool key --window " + browser + " Escape").c_str()), 0);
    for (int i = 0; i < 200 && (ended = waitpid(choose, &status, WNOHANG)) == 0; ++i) usleep(100000);
    ASSERT_EQ(ended, choose) << "the patch program did not end after Escape";
    started.patch = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
