// Vistrel.exe under Wine on a private display: it opens its window on the builder's help file, a second
// start hands its topic to the running viewer through the registry and ends, and the builder's exit
// closes the running viewer. Wine has no browser engine here, so the pages themselves stay blank.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::Installed;
using qztest::Output;
using qztest::Quote;
using qztest::Tool;
using qztest::Spawn;

using qztest::ReadFile;
using qztest::WinePath;

std::string WindowsDist() { return QZ_WINDOWS_DIST_DIR; }

// The exit status of a started program once it has ended by itself, or -1 after the time-out.
int WaitForExit(pid_t* program, int seconds) {
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < seconds * 10 && (ended = waitpid(*program, &status, WNOHANG)) == 0; ++i) usleep(100000);
    if (ended != *program) return -1;
    *program = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Windows program folder (the builder, its library and help file, Tools\Vistrel.exe, the example project)
// and a display and prefix of its own: a wineserver keeps the display it started with.
class WineViewer : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        if (!platform::Exists(WindowsDist() + "/Tools/Vistrel.exe")) GTEST_SKIP() << "Vistrel.exe not built (make win)";
        for (const char* tool : {"wine", "Xvfb", "xdotool", "import"})
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        folder_ = Path("windows");
        for (const std::string& f : {folder_, folder_ + "/Tools", Path("lager"), Path("lager/alt"), Path("lager/neu")})
            ASSERT_EQ(platform::CreateFolder(f), platform::kOk) << f;
        for (const char* file : {"QzPatchStd.exe", "QzUtil.dll", "QzPatcher.chm", "Tools/Vistrel.exe"})
            ASSERT_EQ(platform::CopyFileTo(WindowsDist() + "/" + file, folder_ + "/" + file, true), platform::kOk)
                << file;
        const std::string example = std::string(QZ_SOURCE_DIR) + "/examples/lager/";
        for (const char* file : {"lager.QzPatchStd", "alt/lager.cfg", "neu/lager.cfg"})
            ASSERT_EQ(platform::CopyFileTo(example + file, Path("lager/") + file, true), platform::kOk) << file;

        display_ = std::make_unique<qztest::PrivateDisplay>("1024x768x24");
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
        x_ = "DISPLAY=" + display_->Name() + " ";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prefix_ = std::string(QZ_BINARY_DIR) + "/wineprefix-viewer-" + info->name();
        EndWineServer();
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        setenv("QZ_WINE_DISPLAY", display_->Name().c_str(), 1);
        (void)std::system((Wine() + " reg delete 'HKCU\\Software\\Olvenar' /f >/dev/null 2>&1").c_str());
    }
    void TearDown() override {
        if (viewer_ > 0) {
            kill(-viewer_, SIGKILL);
            waitpid(viewer_, nullptr, 0);
        }
        EndWineServer();
        display_.reset();
        TestFolder::TearDown();
    }
    void EndWineServer() {
        (void)std::system(("WINEPREFIX=" + Quote(prefix_) + " wineserver -k >/dev/null 2>&1").c_str());
    }
    std::string Wine() const { return Quote(Tool("wine-run")); }

    // The viewer's start line as the builder's F1 makes it.
    std::vector<std::string> ViewerCommand(const std::string& topic) const {
        return {Tool("wine-run"), folder_ + "/Tools/Vistrel.exe", "/titel", "Hilfe", "/chmfile",
                WinePath(folder_ + "/QzPatcher.chm"), "/htmlfile", topic};
    }
    // The X windows titled "Hilfe" that are shown.
    std::vector<std::string> ViewerWindows() const {
        std::vector<std::string> windows;
        std::string line;
        for (const char c : Output(x_ + "xdotool search --onlyvisible --name '^Hilfe$' 2>/dev/null")) {
            if (c != '\n') line += c;
            else if (!line.empty()) windows.push_back(line), line.clear();
        }
        return windows;
    }
    // Starts the viewer and waits for its window (a first run makes the prefix).
    bool StartViewer(const std::string& topic) {
        viewer_ = Spawn(ViewerCommand(topic));
        for (int i = 0; i < 600; ++i) {
            usleep(100000);
            if (!ViewerWindows().empty()) return true;
        }
        return false;
    }

    std::string folder_;
    std::string prefix_;
    std::string x_;
    std::unique_ptr<qztest::PrivateDisplay> display_;
    pid_t viewer_ = -1;
};

TEST_F(WineViewer, TheWindowOpensOnTheHelpFileWithItsToolbarAndOnTopBox) {
    ASSERT_TRUE(StartViewer("Dateien.html")) << "the viewer's window did not appear";
    usleep(2000000);  // let it paint (the start-up hint included)
    EXPECT_EQ(std::system((x_ + "import -window root " + Quote(std::string(QZ_BINARY_DIR) + "/viewer_window_wine.png"))
                              .c_str()),
              0);
    const std::string probe = std::string(QZ_WINDOWS_BUILD_DIR) + "/tests/builder_wine/builder_window_probe.exe";
    if (!platform::Exists(probe)) GTEST_SKIP() << "the window probe is not built (make win)";
    const std::string shown = Output(Wine() + " " + Quote(probe) + " Hilfe 2>/dev/null");
    EXPECT_EQ(shown.compare(0, 6, "top 0 "), 0) << shown;
    EXPECT_NE(shown.find(" In den Vordergrund setzen"), std::string::npos) << shown;
    EXPECT_EQ(ViewerWindows().size(), 1u);
}

TEST_F(WineViewer, ASecondStartHandsItsTopicOverThroughTheRegistryAndEnds) {
    ASSERT_TRUE(StartViewer("Dateien.html")) << "the viewer's window did not appear";
    pid_t second = Spawn(ViewerCommand("Sonstiges.html"));
    EXPECT_EQ(WaitForExit(&second, 60), 0) << "the second start should end after the hand-over";
    if (second > 0) kill(-second, SIGKILL), waitpid(second, nullptr, 0);
    EXPECT_EQ(ViewerWindows().size(), 1u) << "one viewer window remains";
    EXPECT_EQ(waitpid(viewer_, nullptr, WNOHANG), 0) << "the first viewer keeps running";
    const std::string value =
        Output(Wine() + " reg query 'HKCU\\Software\\Olvenar\\Vistrel2' /v HelpFile 2>/dev/null");
    EXPECT_NE(value.find("HelpFile"), std::string::npos) << value;
    EXPECT_NE(value.find("Sonstiges.html"), std::string::npos) << value;
}

TEST_F(WineViewer, TheBuildersExitClosesTheRunningViewerWhichKeepsItsPlacementInTheRegistry) {
    ASSERT_TRUE(StartViewer("Erstellen.html")) << "the viewer's window did not appear";
    pid_t builder = Spawn({Tool("wine-run"), folder_ + "/QzPatchStd.exe", WinePath(Path("lager/lager.QzPatchStd")),
                           "/compile", "/quit"});
    EXPECT_EQ(WaitForExit(&builder, 180), 0) << "the builder's unattended build";
    if (builder > 0) kill(-builder, SIGKILL), waitpid(builder, nullptr, 0);
    EXPECT_EQ(ReadFile(folder_ + "/Patch/lager/Setup.exe").substr(0, 2), "MZ");
    EXPECT_EQ(WaitForExit(&viewer_, 30), 0) << "the viewer did not close with the builder";
    EXPECT_TRUE(ViewerWindows().empty());
    // Closing stored the placement in the viewer's profile (the wineserver writes the registry when it ends).
    (void)std::system(("WINEPREFIX=" + Quote(prefix_) + " wineserver -w").c_str());
    EXPECT_NE(ReadFile(prefix_ + "/user.reg").find("[Software\\\\Vistrel2\\\\Vistrel\\\\HelpWindow]"),
              std::string::npos);
}

// Without a display (a headless Wine) no window can be made: the viewer says so on stderr and ends with 1.
TEST(WineViewerHeadless, WithoutADisplayTheViewerEndsWith1InsteadOfCrashing) {
    if (!platform::Exists(WindowsDist() + "/Tools/Vistrel.exe")) GTEST_SKIP() << "Vistrel.exe not built (make win)";
    if (!Installed("wine")) GTEST_SKIP() << "wine is not installed";
    qztest::ScratchFolder scratch;
    const std::string err = scratch / "err";
    const int status = std::system(("unset QZ_WINE_DISPLAY; " + Quote(Tool("wine-run")) + " " +
                                    Quote(WindowsDist() + "/Tools/Vistrel.exe") + " /titel Hilfe /chmfile " +
                                    Quote(WinePath(WindowsDist() + "/QzPatcher.chm")) +
                                    " /htmlfile Dateien.html >/dev/null 2>" + Quote(err) + " </dev/null")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile(err);
    EXPECT_EQ(ReadFile(err).find("Unhandled"), std::string::npos) << ReadFile(err);
}

}  // namespace
