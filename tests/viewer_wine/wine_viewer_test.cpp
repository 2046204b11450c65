// Vistrel.exe under Wine on a private display: it opens its window on the builder's help file, a second
// start hands its topic to the running viewer through the registry and ends, and the builder's exit
// closes the running viewer. Wine has no browser engine here, so the pages themselves stay blank.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include "tests/support/wait.h"

namespace {

using qztest::Installed;
using qztest::Output;
using qztest::Quote;
using qztest::Tool;
using qztest::Spawn;

using qztest::ReadFile;
using qztest::WinePath;

std::string WindowsDist() { return QZ_WINDOWS_DIST_DIR; }

// Waits for a started program to end by itself (then *program is -1); its exit status in *status.
::testing::AssertionResult WaitForExit(pid_t* program, const std::string& what, std::chrono::seconds deadline,
                                       int* status) {
    const ::testing::AssertionResult ended = qztest::WaitForExit(*program, what, deadline, status);
    if (ended) *program = -1;
    return ended;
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
    ::testing::AssertionResult StartViewer(const std::string& topic) {
        viewer_ = Spawn(ViewerCommand(topic));
        std::string window;
        return display_->WaitForWindow("^Hilfe$", qztest::kWinePatience, &window, true);
    }

    std::string folder_;
    std::string prefix_;
    std::string x_;
    std::unique_ptr<qztest::PrivateDisplay> display_;
    pid_t viewer_ = -1;
};

TEST_F(WineViewer, TheWindowOpensOnTheHelpFileWithItsToolbarAndOnTopBox) {
    ASSERT_TRUE(StartViewer("Dateien.html"));
    const std::string probe = std::string(QZ_WINDOWS_BUILD_DIR) + "/tests/builder_wine/builder_window_probe.exe";
    if (!platform::Exists(probe)) GTEST_SKIP() << "the window probe is not built (make win)";
    // The window is complete once its toolbar holds the on-top box; then the screenshot.
    std::string shown;
    EXPECT_TRUE(qztest::WaitFor("the viewer's window with the box \"In den Vordergrund setzen\"", qztest::kPatience,
                                [&](std::string* seen) {
                                    shown = Output(Wine() + " " + Quote(probe) + " Hilfe 2>/dev/null");
                                    *seen = shown.empty() ? "no window from the probe" : "\n" + shown;
                                    return shown.find(" In den Vordergrund setzen") != std::string::npos;
                                }));
    EXPECT_TRUE(display_->Screenshot(std::string(QZ_BINARY_DIR) + "/viewer_window_wine.png"));
    EXPECT_EQ(shown.compare(0, 6, "top 0 "), 0) << shown;
    EXPECT_EQ(ViewerWindows().size(), 1u);
}

TEST_F(WineViewer, ASecondStartHandsItsTopicOverThroughTheRegistryAndEnds) {
    ASSERT_TRUE(StartViewer("Dateien.html"));
    pid_t second = Spawn(ViewerCommand("Sonstiges.html"));
    int status = -1;
    EXPECT_TRUE(WaitForExit(&second, "the second start, after the hand-over", qztest::kWinePatience, &status));
    EXPECT_EQ(status, 0);
    if (second > 0) kill(-second, SIGKILL), waitpid(second, nullptr, 0);
    EXPECT_EQ(ViewerWindows().size(), 1u) << "one viewer window remains";
    EXPECT_EQ(waitpid(viewer_, nullptr, WNOHANG), 0) << "the first viewer keeps running";
    const std::string value =
        Output(Wine() + " reg query 'HKCU\\Software\\Olvenar\\Vistrel2' /v HelpFile 2>/dev/null");
    EXPECT_NE(value.find("HelpFile"), std::string::npos) << value;
    EXPECT_NE(value.find("Sonstiges.html"), std::string::npos) << value;
}

TEST_F(WineViewer, TheBuildersExitClosesTheRunningViewerWhichKeepsItsPlacementInTheRegistry) {
    ASSERT_TRUE(StartViewer("Erstellen.html"));
    pid_t builder = Spawn({Tool("wine-run"), folder_ + "/QzPatchStd.exe", WinePath(Path("lager/lager.QzPatchStd")),
                           "/compile", "/quit"});
    int status = -1;
    EXPECT_TRUE(WaitForExit(&builder, "the builder's unattended build", std::chrono::seconds(180), &status));
    EXPECT_EQ(status, 0);
    if (builder > 0) kill(-builder, SIGKILL), waitpid(builder, nullptr, 0);
    EXPECT_EQ(ReadFile(folder_ + "/Patch/lager/Setup.exe").substr(0, 2), "MZ");
    status = -1;
    EXPECT_TRUE(WaitForExit(&viewer_, "the viewer, closed with the builder", qztest::kPatience, &status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ViewerWindows().empty());
    // Closing stored the placement in the viewer's profile (the wineserver writes the registry when it ends).
    (void)std::system(("WINEPREFIX=" + Quote(prefix_) + " wineserver -w").c_str());
    EXPECT_NE(ReadFile(prefix_ + "/user.reg").find("[Software\\\\Vistrel2\\\\Vistrel\\\\HelpWindow]"),
              std::string::npos);
}

// The window's visible controls as the probe lists them, or empty without the probe.
std::string ProbeWindow(const std::string& wine, const std::string& title) {
    const std::string probe = std::string(QZ_WINDOWS_BUILD_DIR) + "/tests/builder_wine/builder_window_probe.exe";
    if (!platform::Exists(probe)) return {};
    return Output(wine + " " + Quote(probe) + " " + title + " 2>/dev/null");
}

TEST_F(WineViewer, TheSearchButtonOpensTheSearchPane) {
    ASSERT_TRUE(StartViewer("Dateien.html"));
    if (!platform::Exists(std::string(QZ_WINDOWS_BUILD_DIR) + "/tests/builder_wine/builder_window_probe.exe"))
        GTEST_SKIP() << "the window probe is not built (make win)";
    std::string shown;
    ASSERT_TRUE(qztest::WaitFor("the viewer's toolbar", qztest::kPatience, [&](std::string* seen) {
        shown = ProbeWindow(Wine(), "Hilfe");
        *seen = shown.empty() ? "no window from the probe" : "\n" + shown;
        return shown.find("ToolbarWindow32") != std::string::npos;
    }));
    EXPECT_EQ(shown.find("Suchbegriff eingeben:"), std::string::npos) << "the pane starts hidden\n" << shown;
    // Any key takes the start-up hint away; then a click on the fifth of the five buttons.
    (void)std::system((x_ + "xdotool key shift").c_str());
    long left = 0, top = 0, right = 0, bottom = 0;
    const std::size_t at = shown.find("ToolbarWindow32");
    ASSERT_EQ(std::sscanf(shown.c_str() + at, "ToolbarWindow32 %ld %ld %ld %ld", &left, &top, &right, &bottom), 4);
    const std::string click = x_ + "xdotool mousemove " + std::to_string(left + (right - left) * 9 / 10) + " " +
                              std::to_string((top + bottom) / 2) + " click 1";
    int looks = 0;
    EXPECT_TRUE(qztest::WaitFor("the search pane, clicking the search button now and then", qztest::kPatience,
                                [&](std::string* seen) {
                                    if (looks++ % 20 == 0) (void)std::system(click.c_str());
                                    shown = ProbeWindow(Wine(), "Hilfe");
                                    *seen = "\n" + shown;
                                    return shown.find("Suchbegriff eingeben:") != std::string::npos;
                                }));
    (void)std::system((x_ + "import -window root " + Quote(std::string(QZ_BINARY_DIR) + "/viewer_search_wine.png")).c_str());
}

// Print-all at start ends where nothing can be printed: without a browser engine (the page never
// loads) with 1 after its wait, and into a PDF, which Windows does not offer here, at once.
TEST_F(WineViewer, PrintAllAtStartEndsWhenNothingCanBePrinted) {
    std::vector<std::string> command = ViewerCommand("Dateien.html");
    command.push_back("-printall");
    viewer_ = Spawn(command);
    int ended = -1;
    EXPECT_TRUE(WaitForExit(&viewer_, "the viewer with -printall", std::chrono::seconds(120), &ended));
    EXPECT_EQ(ended, 1);
    const std::string err = Path("err");
    const int status = std::system((x_ + "QZ_WINE_DISPLAY=" + display_->Name() + " " + Wine() + " " +
                                    Quote(folder_ + "/Tools/Vistrel.exe") + " /titel Hilfe /chmfile " +
                                    Quote(WinePath(folder_ + "/QzPatcher.chm")) + " -pdf " +
                                    Quote(WinePath(Path("alles.pdf"))) + " -printall 2>" + Quote(err))
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find("In eine PDF-Datei drucken geht hier nicht"), std::string::npos) << ReadFile(err);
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
