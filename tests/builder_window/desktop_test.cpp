// The builder's window as a person meets it on a desktop: the real program under a window manager
// (openbox) on a private X server, its placement over three starts and closes, and every control
// read from the accessibility tree as a screen reader reads it. Screenshots stay in
// build/native/tests/builder_window/screens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/project/project_file.h"
#include "platform/file.h"
#include "tests/support/accessible_tree.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"

namespace {

using qztest::Output;
using qztest::Quote;
using qztest::ReadFile;

constexpr int kDeadlineSeconds = 60;

struct Rect {
    long x = 0, y = 0, width = 0, height = 0;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class Desktop : public qztest::TestFolder {
protected:
    void SetUp() override {
        qztest::TestFolder::SetUp();
        for (const char* tool : {"openbox", "xdotool", "xprop", "xwininfo", "import", "dbus-run-session"})
            if (!qztest::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(display_.StartWindowManager()) << "openbox did not start";
        x_ = "DISPLAY=" + display_.Name() + " ";
        program_ = std::string(QZ_DIST_DIR) + "/QzPatchStd";
        environment_ = x_ + "HOME=" + Quote(dir_) + " XDG_CONFIG_HOME=" + Quote(Path("config")) +
                       " GTK_THEME=Adwaita LANG=C.UTF-8 ";
    }

    // The program's window of that title, once the window manager has framed it; empty after the deadline.
    std::string WindowOf(const std::string& title) {
        const std::string search = x_ + "xdotool search --name " + Quote("^" + title + "$") + " 2>/dev/null | head -1";
        for (int i = 0; i < kDeadlineSeconds * 10; ++i) {
            const std::string window = Trimmed(Output(search));
            if (!window.empty() && !Trimmed(Output(x_ + "xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null | grep '='")).empty())
                return window;
            usleep(100 * 1000);
        }
        return {};
    }

    // The window's frame extents (left, right, top, bottom) and its inner rectangle, as the X server has them.
    bool Geometry(const std::string& window, Rect* inner, long extents[4]) {
        std::istringstream frame(Output(x_ + "xprop -id " + window + " _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g'"));
        if (!(frame >> extents[0] >> extents[1] >> extents[2] >> extents[3])) return false;
        const std::string info = Output(x_ + "xwininfo -id " + window);
        auto field = [&info](const std::string& name) {
            const auto at = info.find(name);
            return at == std::string::npos ? -1L : std::atol(info.c_str() + at + name.size());
        };
        inner->x = field("Absolute upper-left X:");
        inner->y = field("Absolute upper-left Y:");
        inner->width = field("Width:");
        inner->height = field("Height:");
        return inner->width > 0 && inner->height > 0;
    }

    // Polls until the window's outer rectangle stays the same for half a second.
    bool SettledOuter(const std::string& window, Rect* outer) {
        Rect last;
        int same = 0;
        for (int i = 0; i < kDeadlineSeconds * 10 && same < 5; ++i) {
            Rect inner;
            long e[4] = {};
            if (Geometry(window, &inner, e)) {
                const Rect now{inner.x - e[0], inner.y - e[2], inner.width + e[0] + e[1], inner.height + e[2] + e[3]};
                same = now == last ? same + 1 : 0;
                last = now;
            }
            usleep(100 * 1000);
        }
        *outer = last;
        return same >= 5;
    }

    Rect StoredPlacement() {
        const std::string profile = ReadFile(Path(".QzPatchStd"));
        auto value = [&profile](const std::string& key) {
            const auto at = profile.find("\n" + key + "=");
            return at == std::string::npos ? -1L : std::atol(profile.c_str() + at + key.size() + 2);
        };
        const long left = value("Left"), top = value("Top");
        return {left, top, value("Right") - left, value("Bottom") - top};
    }

    void Shot(const std::string& name) {
        const std::string folder = std::string(QZ_BINARY_DIR) + "/tests/builder_window/screens";
        (void)platform::CreateFolder(folder);
        EXPECT_EQ(std::system((x_ + "import -window root " + Quote(folder + "/" + name + ".png")).c_str()), 0);
    }

    std::string Project() {
        project::Project project;
        project.fileName = "lager.dll";
        project.oldFileName = Path(oldName_ + ".bin");
        project.newFileName = Path("neu.bin");
        qztest::WriteFile(Path(oldName_ + ".bin"), std::string(4000, 'a'));
        qztest::WriteFile(Path("neu.bin"), std::string(4000, 'a') + "b");
        const std::string path = Path("p.QzPatchStd");
        EXPECT_TRUE(project::SaveProjectFile(path, project, nullptr));
        return path;
    }

    void TearDown() override {
        // A build puts its patch program into the program folder's build folder.
        qztest::RemoveTree(std::string(QZ_DIST_DIR) + "/Patch/" + oldName_);
        qztest::TestFolder::TearDown();
    }

    qztest::PrivateDisplay display_;
    const std::string oldName_ = "desktop-alt-" + std::to_string(getpid());
    std::string x_;
    std::string program_;
    std::string environment_;
};

// Under a window manager the frame's outer rectangle is what is stored, and what comes back: three
// plain starts and closes leave the window where and as large as it was.
TEST_F(Desktop, PlacementStaysTheSameOverThreeStartsAndCloses) {
    const std::string project = Project();
    std::vector<Rect> stored;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display_.Name().c_str(), 1);
            setenv("HOME", dir_.c_str(), 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            setenv("GTK_THEME", "Adwaita", 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            execl(program_.c_str(), program_.c_str(), project.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        const std::string window = WindowOf("p.QzPatchStd - QzPatch Standard");
        if (window.empty()) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        ASSERT_FALSE(window.empty()) << "waited " << kDeadlineSeconds << " s for the framed window";
        Rect outer;
        EXPECT_TRUE(SettledOuter(window, &outer)) << "the window kept changing; last " << outer;
        Shot("desktop-start-" + std::to_string(run + 1));
        if (run > 0) {
            EXPECT_EQ(outer, stored.back()) << "the window came back elsewhere or in another size";
        }
        // Alt+F4 is the window manager's close: the program stores its placement and ends. On a busy
        // machine a key can reach the window manager before it has given the window the focus, so
        // the close is asked again every few seconds until the program ends.
        const std::string close = x_ + "xdotool windowactivate --sync " + window + " key alt+F4 >/dev/null 2>&1";
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < kDeadlineSeconds * 10 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
            if (i % 50 == 0) (void)std::system(close.c_str());
            usleep(100 * 1000);
        }
        if (ended != pid) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        ASSERT_EQ(ended, pid) << "the program did not end within " << kDeadlineSeconds << " s of Alt+F4";
        stored.push_back(StoredPlacement());
        EXPECT_EQ(stored.back(), outer) << "stored " << stored.back() << ", shown " << outer;
    }
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_EQ(stored[2], stored[0]);
}

// Every control of the main window, the settings and about dialogs and a message box is named, the
// pages are page tabs, and the rows of the texts list and of the build log can be read.
TEST_F(Desktop, EveryControlIsReadableFromTheAccessibilityTree) {
    const std::string project = Project();
    const std::string title = "p.QzPatchStd - QzPatch Standard";
    // Explorer before the build, when there is no build folder yet: a message box.
    const std::string steps =
        "'wait=frame:" + title + "' dump "
        "'select=page tab:Erstellen' 'key=push button:Explorer:space' 'wait=alert:QzPatcher Standard' dump "
        "'do=push button:OK:click' 'key=push button:Erstellen:space' 'wait=list item:Abgeschlossen' dump "
        // The menu "?" by the keyboard (F10 opens the menu bar): "Einstellungen...", then "Info über QzPatchStd...".
        "'keys=F10 Right Right Down Down Return' 'wait=dialog:Einstellungen' dump 'do=push button:Abbrechen:click' "
        "'keys=F10 Right Right Down Return' 'wait=dialog:Info über QzPatchStd' dump 'do=push button:OK:click'";
    int status = -1;
    std::string errors;
    const auto dumps = qztest::ReadAccessibleTree(environment_, Quote(program_) + " " + Quote(project) + " >/dev/null 2>&1",
                                                  steps, &status, &errors);
    Shot("desktop-accessible");
    ASSERT_EQ(status, 0) << errors;
    ASSERT_EQ(dumps.size(), 5u) << errors;

    // The main window at start: every control named, the fields by their labels.
    const qztest::AccessibleWindow* main = qztest::FindWindow(dumps[0], "frame", title);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(qztest::UnnamedControls(*main), std::vector<std::string>{});
    for (const char* field : {"Dateiname:", "festem Pfad", "Registry", "Alte Datei:", "Neue Datei:", "Speicher-Pfad:",
                              "Patchname:", "Eigener Text:"})
        EXPECT_NE(qztest::FindNode(*main, "text", field), nullptr) << field;
    for (const char* button : {"Dateiname auswählen", "Festen Pfad auswählen", "Registry-Wert auswählen",
                               "Alte Datei auswählen", "Neue Datei auswählen", "Speicher-Pfad auswählen"})
        EXPECT_NE(qztest::FindNode(*main, "push button", button), nullptr) << button;
    for (const char* bar : {"Fortschritt des Schritts", "Fortschritt insgesamt"})
        EXPECT_NE(qztest::FindNode(*main, "progress bar", bar), nullptr) << bar;
    const auto tabs = qztest::ChildrenOf(*main, "page tab list", "Eigenschaftsblatt");
    ASSERT_EQ(tabs.size(), 3u) << "the page strip is missing";
    EXPECT_EQ(tabs[0].name, "Datei-Einstellung");
    EXPECT_EQ(tabs[1].name, "Sonstiges");
    EXPECT_EQ(tabs[2].name, "Erstellen");
    EXPECT_TRUE(tabs[0].Has("selected"));
    EXPECT_FALSE(tabs[2].Has("selected"));
    const auto texts = qztest::ChildrenOf(*main, "list", "Texte:");
    ASSERT_EQ(texts.size(), 11u) << "the texts list shows no rows";
    EXPECT_EQ(texts[1].name, "Standard: Das Update war erfolgreich., Eigener Text: Das Update war erfolgreich.");
    EXPECT_TRUE(texts[1].Has("checked"));

    // The message box is named by its caption.
    const qztest::AccessibleWindow* box = qztest::FindWindow(dumps[1], "alert", "QzPatcher Standard");
    ASSERT_NE(box, nullptr) << "the message box is not named by its caption";
    EXPECT_EQ(qztest::UnnamedControls(*box), std::vector<std::string>{});

    // After a build from the create page, chosen as a page tab: the log's lines.
    const qztest::AccessibleWindow* built = qztest::FindWindow(dumps[2], "frame", title);
    ASSERT_NE(built, nullptr);
    const auto created = qztest::ChildrenOf(*built, "page tab list", "Eigenschaftsblatt");
    ASSERT_EQ(created.size(), 3u);
    EXPECT_TRUE(created[2].Has("selected"));
    const auto log = qztest::ChildrenOf(*built, "list", "Status");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back().name, "Abgeschlossen");
    for (const auto& line : log) EXPECT_FALSE(line.name.empty());

    // The two dialogs are dialogs.
    for (const auto& [dump, name] : {std::pair{&dumps[3], "Einstellungen"}, std::pair{&dumps[4], "Info über QzPatchStd"}}) {
        const qztest::AccessibleWindow* dialog = qztest::FindWindow(*dump, "dialog", name);
        ASSERT_NE(dialog, nullptr) << name << " is not a dialog";
        EXPECT_EQ(qztest::UnnamedControls(*dialog), std::vector<std::string>{}) << name;
    }
}

}  // namespace
