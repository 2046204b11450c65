// QzPatchStd.exe under Wine: the unattended build logs as the Linux builder does and its patch program updates
// the installed file under Wine, the Linux patcher travels inside it too, and its window on a private display
// shows the three pages around a project named on the command line and keeps its profile in the registry.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "delta/delta.h"
#include "platform/file.h"
#include "platform/library.h"  // MakeExecutable
#include "tests/support/commands.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

namespace {

using qztest::Installed;
using qztest::Output;
using qztest::Quote;
using qztest::RunCommand;
using qztest::Tool;
using qztest::Spawn;

using qztest::ReadFile;

std::string WindowsProgram() { return std::string(QZ_WINDOWS_DIST_DIR) + "/QzPatchStd.exe"; }

std::string WithoutCarriageReturns(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

std::string ChecksumText(const std::string& path) {
    std::uint32_t crc = 0;
    EXPECT_EQ(delta::FileChecksum(path, nullptr, &crc), platform::kOk) << path;
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(crc));
    return text;
}

// A program folder for each builder and the example project beside them, so runs never share build folders.
class WineBuilder : public qztest::TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        if (!platform::Exists(WindowsProgram())) GTEST_SKIP() << "QzPatchStd.exe not built (make win)";
        if (!Installed("wine")) GTEST_SKIP() << "wine is not installed";
        windows_ = Path("windows");
        linux_ = Path("linux");
        for (const std::string& folder : {windows_, linux_, Path("lager"), Path("lager/alt"), Path("lager/neu")})
            ASSERT_EQ(platform::CreateFolder(folder), platform::kOk) << folder;
        for (const char* file : {"QzPatchStd.exe", "QzUtil.dll"})
            ASSERT_EQ(platform::CopyFileTo(std::string(QZ_WINDOWS_DIST_DIR) + "/" + file, windows_ + "/" + file, true),
                      platform::kOk)
                << file;
        for (const char* file : {"QzPatchStd", "libQzUtil.so"})
            ASSERT_EQ(platform::CopyFileTo(std::string(QZ_DIST_DIR) + "/" + file, linux_ + "/" + file, true),
                      platform::kOk)
                << file;
        ASSERT_EQ(platform::MakeExecutable(linux_ + "/QzPatchStd"), platform::kOk);
        const std::string example = std::string(QZ_SOURCE_DIR) + "/examples/lager/";
        for (const char* file : {"lager.QzPatchStd", "alt/lager.cfg", "neu/lager.cfg"})
            ASSERT_EQ(platform::CopyFileTo(example + file, Path("lager/") + file, true), platform::kOk) << file;
        project_ = Path("lager/lager.QzPatchStd");
    }

    // The Windows builder's unattended build, headless, as a build script starts it.
    int BuildOnWindows(const std::string& extra) {
        return RunCommand("unset QZ_WINE_DISPLAY; " + Quote(Tool("wine-run")) + " " + Quote(windows_ + "/QzPatchStd.exe") +
                       " " + Quote("Z:" + project_) + " /compile /quit" + extra,
                   Path("windows.out"), Path("windows.err"));
    }
    std::string FreshInstall() {
        const std::string folder = Path("installed");
        qztest::RemoveTree(folder);
        EXPECT_EQ(platform::CreateFolder(folder), platform::kOk);
        EXPECT_EQ(platform::CopyFileTo(Path("lager/alt/lager.cfg"), folder + "/lager.cfg", true), platform::kOk);
        return folder;
    }

    std::string windows_;
    std::string linux_;
    std::string project_;
};

// The Windows builder signs through the system's signing interface (SignerSignEx). Wine has
// the interface but does not sign (it answers "not implemented"), so here the build must
// end as a failed signing does: exit 1, the system's reason in the log, nothing stored. Where
// the interface signs, osslsigncode must accept the signature. The self-test runs the patch
// program as Windows runs it.
TEST_F(WineBuilder, SigningGoesThroughTheSystemsInterfaceAndTheSelfTestRunsTheProgramNatively) {
    qztest::TestCertificate cert;
    ASSERT_TRUE(qztest::MakeTestCertificate(MakeFolder("cert"), &cert)) << ReadFile(Path("cert/openssl.log"));
    const int signedBuild = BuildOnWindows(" /sign " + Quote("Z:" + cert.pkcs12) + " /signpass " +
                                           Quote("file:Z:" + cert.passwordFile) + " /selftest");
    const std::string log = WithoutCarriageReturns(ReadFile(Path("windows.out")));
    // The path as Windows programs take it from their command line: in lower case.
    const std::size_t line = log.find("Signiere Patch-Programm mit z:");
    EXPECT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find("/signer.p12...\n", line), std::string::npos) << log;
    if (signedBuild == 0) {
        EXPECT_NE(log.find("OK: Patch-Programm signiert\n"), std::string::npos) << log;
        EXPECT_EQ(RunCommand("osslsigncode verify -CAfile " + Quote(cert.caCertificate) + " -in " +
                                 Quote(windows_ + "/Patch/lager/Setup.exe"),
                             Path("verify.out"), Path("verify.err")),
                  0);
    } else {
        EXPECT_EQ(signedBuild, 1);
        EXPECT_NE(log.find("*** Signieren schlug fehl! ("), std::string::npos) << log;
        EXPECT_NE(log.find("*** Abbruch!!!\nAufräumen...\nAbgeschlossen\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Selbsttest"), std::string::npos) << "an unsigned program is not tested either";
        EXPECT_EQ(qztest::SortedNames(windows_ + "/Patch/lager"), std::vector<std::string>{}) << "nothing stored";
    }
    // A wrong password is the certificate's refusal, before the signing interface is asked.
    qztest::WriteFile(Path("wrong.pass"), "falsch");
    EXPECT_EQ(BuildOnWindows(" /sign " + Quote("Z:" + cert.pkcs12) + " /signpass " + Quote("file:Z:" + Path("wrong.pass"))), 1);
    EXPECT_NE(WithoutCarriageReturns(ReadFile(Path("windows.out"))).find("lässt sich nicht öffnen (falsches Kennwort?)"),
              std::string::npos)
        << ReadFile(Path("windows.out"));

    ASSERT_EQ(BuildOnWindows(" /selftest"), 0) << ReadFile(Path("windows.out"));
    const std::string tested = WithoutCarriageReturns(ReadFile(Path("windows.out")));
    EXPECT_NE(tested.find("OK: Selbsttest bestanden (erster Lauf aktualisiert, zweiter Lauf bereits neu)\n"),
              std::string::npos)
        << tested;
    EXPECT_EQ(tested.find("(unter Wine)"), std::string::npos) << "on Windows the program runs as it is";
    EXPECT_EQ(qztest::SortedNames(windows_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});
}

TEST_F(WineBuilder, UnattendedBuildLogsAsOnLinuxAndItsPatchProgramUpdatesTheInstalledFileUnderWine) {
    ASSERT_EQ(BuildOnWindows(""), 0) << ReadFile(Path("windows.out")) << ReadFile(Path("windows.err"));
    ASSERT_EQ(RunCommand("unset DISPLAY WAYLAND_DISPLAY; " + Quote(linux_ + "/QzPatchStd") + " " + Quote(project_) +
                      " -compile -quit",
                  Path("linux.out"), Path("linux.err")),
              0)
        << ReadFile(Path("linux.err"));
    const std::string log = ReadFile(Path("windows.out"));
    EXPECT_NE(log.find("Abgeschlossen\r\n"), std::string::npos) << "console lines end as Windows text does";
    EXPECT_EQ(WithoutCarriageReturns(log), ReadFile(Path("linux.out")));
    EXPECT_EQ(ReadFile(Path("windows.err")), "");

    // The patch program lands in the program folder's Patch folder, named after the old file.
    EXPECT_EQ(qztest::SortedNames(windows_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});
    const std::string setup = windows_ + "/Patch/lager/Setup.exe";
    EXPECT_EQ(ReadFile(setup).substr(0, 2), "MZ");
    const std::string folder = FreshInstall();
    const std::string run = Quote(Tool("wine-run")) + " " + Quote(setup) + " /path " + Quote("Z:" + folder);
    EXPECT_EQ(RunCommand(run, Path("run.out"), Path("run.err")), 1) << ReadFile(Path("run.err"));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("lager/neu/lager.cfg")));
    EXPECT_EQ(RunCommand(run, Path("run.out"), Path("run.err")), 0) << "already the new version";
}

TEST_F(WineBuilder, TheLinuxPatcherTravelsInsideTheWindowsBuilder) {
    ASSERT_EQ(BuildOnWindows(" /target linux"), 0) << ReadFile(Path("windows.out")) << ReadFile(Path("windows.err"));
    const std::string setup = windows_ + "/Patch/lager/Setup.exe";
    ASSERT_EQ(ReadFile(setup).substr(0, 4), "\x7f" "ELF");
    ASSERT_EQ(platform::MakeExecutable(setup), platform::kOk);
    const std::string folder = FreshInstall();
    EXPECT_EQ(RunCommand(Quote(setup) + " -path " + Quote(folder), Path("run.out"), Path("run.err")), 1)
        << ReadFile(Path("run.err"));
    EXPECT_EQ(ReadFile(folder + "/lager.cfg"), ReadFile(Path("lager/neu/lager.cfg")));
}

// A project's relative path joined to the project's folder reads in one separator style, the system's.
TEST_F(WineBuilder, AMissingOldFileIsNamedWithBackslashesOnly) {
    std::string project = ReadFile(project_);
    const auto at = project.find("alt/lager.cfg");
    ASSERT_NE(at, std::string::npos) << project;
    project.replace(at, 13, "alt/nichtda.cfg");
    qztest::WriteFile(project_, project);
    EXPECT_EQ(BuildOnWindows(""), 1);
    const std::string log = ReadFile(Path("windows.out"));
    const auto line = log.find("Alte Datei ");
    ASSERT_NE(line, std::string::npos) << log;
    const std::string missing = log.substr(line, log.find('\r', line) - line);
    EXPECT_NE(missing.find("\\lager\\alt\\nichtda.cfg nicht gefunden!"), std::string::npos) << missing;
    EXPECT_EQ(missing.find('/'), std::string::npos) << missing;
}

TEST_F(WineBuilder, WithoutTheLibraryTheBuildSaysSoAndEndsWith1) {
    ASSERT_EQ(platform::RemoveFile(windows_ + "/QzUtil.dll"), platform::kOk);
    EXPECT_EQ(BuildOnWindows(""), 1);
    EXPECT_EQ(WithoutCarriageReturns(ReadFile(Path("windows.out"))), " \n*** Nicht möglich, da QzUtil.dll fehlt!\n");
    // The box nobody can see without a display reaches the console as on Linux.
    EXPECT_NE(WithoutCarriageReturns(ReadFile(Path("windows.err")))
                  .find("QzPatcher Standard: Die QzUtil.dll wurde nicht gefunden\nDaten können nicht geschrieben werden!"),
              std::string::npos)
        << ReadFile(Path("windows.err"));
}

// ---- The window on a private display --------------------------------------------------------------

// One window as the probe reports it: its class, screen rectangle and text.
struct ProbedWindow {
    std::string kind;  // "top", "child" or "extent"
    std::string windowClass;
    long left = 0, top = 0, right = 0, bottom = 0;
    std::string scrollBars;  // "h", "v", "hv" or "-"
    std::string text;
};

std::vector<ProbedWindow> ParseProbe(const std::string& output) {
    std::vector<ProbedWindow> windows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        ProbedWindow w;
        fields >> w.kind;
        if (w.kind == "extent") {
            fields >> w.right;
        } else {
            int depth = 0;
            fields >> depth >> w.windowClass >> w.left >> w.top >> w.right >> w.bottom >> w.scrollBars;
        }
        std::getline(fields, w.text);
        if (!w.text.empty() && w.text[0] == ' ') w.text.erase(0, 1);
        windows.push_back(w);
    }
    return windows;
}

bool Shows(const std::vector<ProbedWindow>& windows, const std::string& windowClass, const std::string& text) {
    for (const ProbedWindow& w : windows)
        if (w.kind != "extent" && w.windowClass == windowClass && w.text == text) return true;
    return false;
}

// Ends what the test started, however it ends.
struct Started {
    pid_t program = -1;
    std::string prefix;
    ~Started() { End(); }
    void End() {
        if (program > 0) {
            kill(-program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        program = -1;
        if (!prefix.empty()) (void)std::system(("WINEPREFIX=" + Quote(prefix) + " wineserver -k >/dev/null 2>&1").c_str());
        prefix.clear();
    }
};

// The Windows builder on a display of its own, in a prefix of its own: a wineserver keeps the display it
// started with. Each test starts without a profile from an earlier run.
class WineBuilderWindow : public WineBuilder {
protected:
    void SetUp() override {
        WineBuilder::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        display_ = std::make_unique<qztest::PrivateDisplay>("1024x768x24");
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
        x_ = "DISPLAY=" + display_->Name() + " ";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        started_.prefix = std::string(QZ_BINARY_DIR) + "/wineprefix-builder-" + info->name();
        (void)std::system(("WINEPREFIX=" + Quote(started_.prefix) + " wineserver -k >/dev/null 2>&1").c_str());
        setenv("WINEPREFIX", started_.prefix.c_str(), 1);
        setenv("QZ_WINE_DISPLAY", display_->Name().c_str(), 1);
        (void)std::system((Quote(Tool("wine-run")) + " reg delete 'HKCU\\Software\\Olvenar' /f >/dev/null 2>&1").c_str());
    }
    void TearDown() override {
        started_.End();
        display_.reset();
        WineBuilder::TearDown();
    }

    // Starts the builder with these arguments and waits for its window with the project's name
    // (the command line's file name reaches the builder in lower case, as Windows builders take it).
    std::string StartAndFindWindow(const std::vector<std::string>& arguments, const std::string& out = "/dev/null") {
        std::vector<std::string> command = {Tool("wine-run"), windows_ + "/QzPatchStd.exe"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        started_.program = Spawn(command, out);
        std::string window;
        const std::string search = x_ + "xdotool search --name '^lager.qzpatchstd - QzPatch Standard$' 2>/dev/null | head -1";
        for (int i = 0; i < 600 && window.empty(); ++i) {  // a first run makes the prefix
            usleep(100000);
            window = Output(search);
            while (!window.empty() && window.back() == '\n') window.pop_back();
        }
        return window;
    }
    // The builder's exit status once it has ended by itself, or -1 after the time-out.
    int WaitForExit(int seconds) {
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < seconds * 10 && (ended = waitpid(started_.program, &status, WNOHANG)) == 0; ++i)
            usleep(100000);
        if (ended != started_.program) return -1;
        started_.program = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<qztest::PrivateDisplay> display_;
    std::string x_;
    Started started_;
};

TEST_F(WineBuilderWindow, TheThreePagesAppearAroundTheProjectFromTheCommandLineAndTheProfileIsInTheRegistry) {
    const std::string probe = std::string(QZ_WINDOWS_BUILD_DIR) + "/tests/builder_wine/builder_window_probe.exe";
    if (!platform::Exists(probe)) GTEST_SKIP() << "the window probe is not built (make win)";
    const std::string& x = x_;
    const std::string window = StartAndFindWindow({"Z:" + project_});
    ASSERT_FALSE(window.empty()) << "the builder's window did not appear with the project's name";
    usleep(1500000);  // let it paint
    const std::string shots = std::string(QZ_BINARY_DIR) + "/builder_window_wine_";
    auto look = [&](const std::string& page) {
        EXPECT_EQ(std::system((x + "import -window root " + Quote(shots + page + ".png")).c_str()), 0);
        return ParseProbe(Output(Quote(Tool("wine-run")) + " " + Quote(probe) +
                                 " 'QzPatch Standard' Datei-Einstellung Sonstiges Erstellen 2>/dev/null"));
    };

    // "Datei-Einstellung": the project's files with their checksums, all of it in view without scrolling.
    std::vector<ProbedWindow> shown = look("files");
    for (const ProbedWindow& w : shown) {
        // The toolkit's own windows: the view, the sheet and the pages.
        if (w.windowClass.compare(0, 2, "wx") == 0) {
            EXPECT_EQ(w.scrollBars, "-") << w.windowClass << " " << w.text;
        }
    }
    EXPECT_TRUE(Shows(shown, "Edit", "alt/lager.cfg"));
    EXPECT_TRUE(Shows(shown, "Edit", "neu/lager.cfg"));
    EXPECT_TRUE(Shows(shown, "Edit", "Lagerverwaltung"));
    EXPECT_TRUE(Shows(shown, "Static", "Version: >Keine<, Checksumme: " + ChecksumText(Path("lager/alt/lager.cfg"))));
    EXPECT_FALSE(Shows(shown, "Button", "Explorer"));
    // The program file carries its icon (the about box shows it: builder_window_wine_about.png).
    EXPECT_EQ(WithoutCarriageReturns(Output(Quote(Tool("wine-run")) + " " + Quote(probe) + " --group-icons " +
                                            Quote("Z:" + windows_ + "/QzPatchStd.exe") + " 2>/dev/null")),
              "group-icons 1\n");
    // Every file edit field shows its browse button beside its text, not under it, all of the same size.
    int browse = 0;
    for (const ProbedWindow& button : shown) {
        if (button.kind != "child" || button.windowClass != "Button" || button.text != "\xE2\x80\xA6") continue;
        ++browse;
        const ProbedWindow* text = nullptr;
        for (const ProbedWindow& edit : shown)
            if (edit.kind == "child" && edit.windowClass == "Edit" && edit.top <= button.top + 2 &&
                edit.bottom >= button.bottom - 2 && edit.left < button.left && edit.right > button.left - 8)
                text = &edit;
        ASSERT_NE(text, nullptr) << "a browse button without its field at " << button.left << "," << button.top;
        EXPECT_LE(text->right, button.left) << "the field's text lies over its browse button";
        EXPECT_EQ(button.right - button.left, button.bottom - button.top) << "the button is square";
    }
    EXPECT_EQ(browse, 5) << "the five file edit fields of the page";

    // The tabs are drawn by the sheet: fixed width, the widest label and room around it, from its left edge.
    const ProbedWindow* sheet = nullptr;
    long widest = 0;
    for (const ProbedWindow& w : shown) {
        if (w.kind == "child" && w.text == "Eigenschaftsblatt") sheet = &w;
        if (w.kind == "extent" && w.right > widest) widest = w.right;
    }
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(widest, 0);
    const long tabWidth = widest + 24;
    auto click = [&](int tab) {
        const long cx = sheet->left + 2 + tab * tabWidth + tabWidth / 2;
        const long cy = sheet->top + 12;
        EXPECT_EQ(std::system((x + "xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) +
                               " click 1").c_str()),
                  0);
        usleep(1000000);
    };

    // The about box shows the program's icon (a look at builder_window_wine_about.png).
    EXPECT_EQ(std::system((x + "xdotool key --window " + window + " F10 Right Right Down Return").c_str()), 0);
    std::vector<ProbedWindow> about;
    for (int i = 0; i < 100 && about.empty(); ++i) {
        usleep(100000);
        about = ParseProbe(Output(Quote(Tool("wine-run")) + " " + Quote(probe) + " 'Info über' 2>/dev/null"));
    }
    EXPECT_FALSE(about.empty()) << "the about box did not open";
    EXPECT_EQ(std::system((x + "import -window root " + Quote(shots + "about.png")).c_str()), 0);
    EXPECT_EQ(std::system((x + "xdotool key Return").c_str()), 0);

    // "Sonstiges": the texts of the project.
    const ProbedWindow sheetAtStart = *sheet;
    sheet = &sheetAtStart;
    click(1);
    shown = look("texts");
    EXPECT_FALSE(Shows(shown, "Edit", "alt/lager.cfg"));
    EXPECT_TRUE(Shows(shown, "Edit", "Setup.exe")) << "the patch program's name";

    // "Erstellen": the status list and the two buttons.
    click(2);
    shown = look("create");
    EXPECT_TRUE(Shows(shown, "Button", "Erstellen"));
    EXPECT_TRUE(Shows(shown, "Button", "Explorer"));
    EXPECT_FALSE(Shows(shown, "Edit", "Setup.exe"));

    // Closing stores the placement; the project from the command line is the first recent file.
    EXPECT_EQ(std::system((x + "xdotool key --window " + window + " alt+F4").c_str()), 0);
    ASSERT_EQ(WaitForExit(30), 0) << "the builder did not end after Alt+F4";
    // The wineserver writes the registry when it ends.
    (void)std::system(("WINEPREFIX=" + Quote(started_.prefix) + " wineserver -w").c_str());
    const std::string registry = ReadFile(started_.prefix + "/user.reg");
    EXPECT_NE(registry.find("[Software\\\\Olvenar\\\\QzPatchStd\\\\MainWnd]"), std::string::npos);
    EXPECT_NE(registry.find("[Software\\\\Olvenar\\\\QzPatchStd\\\\Recent File List]"), std::string::npos);
    EXPECT_NE(registry.find("lager.qzpatchstd"), std::string::npos) << "File1 names the project";
}

TEST_F(WineBuilderWindow, CompileQuitWithADisplayBuildsInTheWindowEndsByItselfAndTellsTheScriptTheLog) {
    ASSERT_FALSE(StartAndFindWindow({"Z:" + project_, "/COMPILE", "-Quit"}, Path("window.out")).empty())
        << "the build from the command line shows the window";
    EXPECT_EQ(WaitForExit(120), 0);
    EXPECT_EQ(qztest::SortedNames(windows_ + "/Patch/lager"), std::vector<std::string>{"Setup.exe"});
    EXPECT_EQ(ReadFile(windows_ + "/Patch/lager/Setup.exe").substr(0, 2), "MZ");
    // A build script that started it sees the lines of the window's log, as the console build writes them.
    ASSERT_EQ(RunCommand("unset DISPLAY WAYLAND_DISPLAY; " + Quote(linux_ + "/QzPatchStd") + " " + Quote(project_) +
                             " -compile -quit",
                         Path("linux.out"), Path("linux.err")),
              0);
    EXPECT_EQ(WithoutCarriageReturns(ReadFile(Path("window.out"))), ReadFile(Path("linux.out")));
}

}  // namespace
