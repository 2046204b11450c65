// The task terminator against real processes and windows on a private X server.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/process.h"
#include "util/qzutil.h"
#include "util/ui.h"
#include "tests/support/private_display.h"
#include "util_test_support.h"
#include "x11_probe.h"

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using qztest::ReadFile;
using qztest::WriteFile;

// An X server of the test's own, on the first free display.
class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<qztest::PrivateDisplay>("1024x768x24");
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
        // The variable is inherited through fork and execl, so the test program's
        // XOpenDisplay(nullptr) reaches the same server as the code running in this process.
        setenv("DISPLAY", display_->Name().c_str(), 1);
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<qztest::PrivateDisplay> display_;
};

// GoogleTest takes ownership of the environment and deletes it. The pointer is there only so that
// its initializer registers the environment before main runs the tests.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// What the terminator did with its desktop, recorded on the way to the real one.
struct DesktopLog {
    std::vector<std::string> texts;
    // Counts the calls that show the progress window; hiding it adds nothing.
    int shown = 0;
    int closeRequests = 0;
};
// RecordingFactory takes no argument through which a test could hand it a log, so the log is
// global. The fixture's SetUp empties it before each test.
DesktopLog gDesktopLog;

// Notes the calls the tests ask about and passes each one on to the real desktop, so real windows
// still receive their close requests.
class RecordingDesktop final : public platform::Desktop {
public:
    explicit RecordingDesktop(std::unique_ptr<platform::Desktop> real) : real_(std::move(real)) {}
    Window FindMainWindow(std::uint32_t id) override { return real_->FindMainWindow(id); }
    void RequestClose(Window window, unsigned timeoutMs) override {
        ++gDesktopLog.closeRequests;
        real_->RequestClose(window, timeoutMs);
    }
    void SetBusyCursor(bool busy) override { real_->SetBusyCursor(busy); }
    void ShowProgress(bool show) override {
        gDesktopLog.shown += show ? 1 : 0;
        real_->ShowProgress(show);
    }
    void SetProgressText(const std::string& text) override {
        gDesktopLog.texts.push_back(text);
        real_->SetProgressText(text);
    }
    void Repaint() override { real_->Repaint(); }

private:
    std::unique_ptr<platform::Desktop> real_;
};

// Without a real desktop the result is null too, not a recorder around nothing: its methods call
// through real_ unconditionally.
std::unique_ptr<platform::Desktop> RecordingFactory() {
    auto real = platform::OpenDesktop();
    if (!real) return nullptr;
    return std::make_unique<RecordingDesktop>(std::move(real));
}

// Tells whether a child still runs. An ended child stays a zombie until it is waited for, and
// kill(pid, 0) still succeeds on a zombie, so waitpid has to come first. Once the child is reaped,
// a second call gets -1 from waitpid and the answer comes from kill.
bool Running(pid_t pid) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    return kill(pid, 0) == 0;
}

class TaskTerminator : public ::testing::Test {
protected:
    qztest::ScratchFolder dir;
    qztest::BoxRecorder boxes;
    std::vector<pid_t> apps;
    std::string program;  // this test's own copy of the test program: a name no other test uses

    void SetUp() override {
        gDesktopLog = {};
        util::SetDesktopFactory(&RecordingFactory);
        // Tasks are matched by program name, so the pid keeps test processes that run side by side
        // from ending each other's programs. Tests within one process share the name; TearDown
        // must leave no program behind for the next one to find.
        program = "qzt" + std::to_string(getpid()) + ".bin";
        ASSERT_EQ(platform::kOk, platform::CopyFileTo(QZ_TASK_APP, dir / program, true));
        // execl needs the execute permission on the copy.
        ASSERT_EQ(0, chmod((dir / program).c_str(), 0755));
    }
    void TearDown() override {
        // SIGKILL also ends the programs that ignore the close request, and the blocking waitpid
        // reaps them, so neither a process nor a zombie outlives its test.
        for (pid_t pid : apps) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Empty until the first program has started.
    std::string LogText() const { return platform::Exists(dir / "app.log") ? ReadFile(dir / "app.log") : ""; }

    // Starts the test program and waits until its windows are up.
    pid_t Start(const char* mode) {
        // All programs of a test append to the same log. The wait below searches only what was
        // added after this point.
        const std::size_t before = LogText().size();
        const pid_t pid = fork();
        if (pid == 0) {
            // The program gets /dev/null for its standard streams, so it neither writes into the
            // test's output nor holds the test's pipes open.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            const std::string path = dir / program, log = dir / "app.log";
            execl(path.c_str(), program.c_str(), mode, log.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves out the exit handlers and stdio flushing
            // that belong to the parent and were copied by fork.
            _exit(127);
        }
        apps.push_back(pid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The program logs "ready" after XSync, so its windows have been created and mapped on the
        // server by then. The deadline turns a failed start into a failed expectation instead of a
        // hang.
        while (LogText().find("ready " + std::to_string(pid), before) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            platform::SleepMs(10);
        // EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns a pid.
        EXPECT_NE(std::string::npos, LogText().find("ready " + std::to_string(pid))) << mode << " did not start";
        return pid;
    }

    // A task list: [App] Name, then one [File1] with the given keys.
    std::string TaskList(const std::string& keys) {
        // The keys come last and so belong to [File1]. Each call overwrites the list of the call
        // before.
        WriteFile(dir / "tasks.ini", "[App]\r\nName=Mein Setup\r\n[File1]\r\nTaskname=" + program + "\r\n" + keys);
        return dir / "tasks.ini";
    }
};

TEST_F(TaskTerminator, MissingTaskListGivesMinusOneAndShowsNothing) {
    EXPECT_EQ(-1, UTKillTasks((dir / "fehlt.ini").c_str()));
    EXPECT_EQ(-1, UTKillTasks(nullptr));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(0, gDesktopLog.shown);
}

// One list has no [File1], the other an empty Taskname there. Both name the running program in
// [File2], so its survival shows that reading stops at the first gap.
TEST_F(TaskTerminator, ListWithoutAFirstTaskIsDoneAtOnce) {
    WriteFile(dir / "a.ini", "[App]\r\nName=x\r\n[File2]\r\nTaskname=" + program + "\r\n");
    WriteFile(dir / "b.ini", "[File1]\r\nTaskname=\r\n[File2]\r\nTaskname=" + program + "\r\n");
    const pid_t app = Start("ignore");
    EXPECT_EQ(0, UTKillTasks((dir / "a.ini").c_str()));
    EXPECT_EQ(0, UTKillTasks((dir / "b.ini").c_str()));
    EXPECT_TRUE(Running(app));
}

TEST_F(TaskTerminator, ClosingModeAsksTheMainWindowAndNotItsDialog) {
    const pid_t app = Start("close");
    EXPECT_EQ(0, UTKillTasks(TaskList("ShutdownText=Programm wird@beendet\r\nTerminateSetup=1\r\n").c_str()));
    EXPECT_FALSE(Running(app));
    // Comparing the whole log proves that there was exactly one request: one sent to the owned
    // window would have added a "delete-dialog" line.
    EXPECT_EQ("ready " + std::to_string(app) + "\ndelete " + std::to_string(app) + "\n", LogText());
    ASSERT_EQ(1u, gDesktopLog.texts.size());
    // The @ in ShutdownText stands for a line break.
    EXPECT_EQ("Programm wird\r\nbeendet", gDesktopLog.texts[0]);
    EXPECT_GT(gDesktopLog.shown, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TaskTerminator, ProgramThatIgnoresTheRequestIsTerminated) {
    const pid_t app = Start("ignore");
    EXPECT_EQ(0, UTKillTasks(TaskList("TerminateSetup=1\r\n").c_str()));
    EXPECT_FALSE(Running(app));
    // In this mode the program logs the request and runs on, so the line shows that it was asked
    // before it was ended from outside.
    EXPECT_NE(std::string::npos, LogText().find("delete " + std::to_string(app)));
}

TEST_F(TaskTerminator, ProgramWithOnlyUntitledWindowsIsTerminatedUnasked) {
    const pid_t app = Start("untitled");
    EXPECT_EQ(0, UTKillTasks(TaskList("TerminateSetup=1\r\n").c_str()));
    EXPECT_FALSE(Running(app));
    EXPECT_EQ(0, gDesktopLog.closeRequests);
    EXPECT_EQ(std::string::npos, LogText().find("delete"));
}

// With Sanft=1 a single close request is made and nothing is terminated. The failure becomes -10
// because TerminateSetup=1 is set; without that key a failed task still gives 0, as a later test
// shows.
TEST_F(TaskTerminator, GentleModeLeavesAStubbornProgramRunningAndSaysSo) {
    const pid_t app = Start("ignore");
    EXPECT_EQ(-10, UTKillTasks(
                       TaskList("Sanft=1\r\nTerminateSetup=1\r\nCanNotTerm=Bitte schließen@Sie es selbst.\r\n").c_str()));
    EXPECT_TRUE(Running(app));
    EXPECT_EQ(1, gDesktopLog.closeRequests);
    EXPECT_EQ(0, gDesktopLog.shown) << "no progress window in gentle mode";
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ("Mein Setup", boxes.boxes()[0].caption);
    EXPECT_EQ("Bitte schließen@Sie es selbst.", boxes.boxes()[0].text) << "no line breaks in CanNotTerm";
    EXPECT_EQ(BoxIcon::Warning, boxes.boxes()[0].icon);
    EXPECT_EQ(BoxButtons::Ok, boxes.boxes()[0].buttons);
}

TEST_F(TaskTerminator, ProgramWhoseWindowTakesNoCloseRequestIsEndedOnlyWhereTerminatingIsAllowed) {
    struct Case {
        const char* keys;
        std::int32_t result;
        bool keepsRunning;
        std::size_t boxes;
    } cases[] = {
        {"Sanft=1\r\nTerminateSetup=1\r\nCanNotTerm=Nicht beendet\r\n", -10, true, 1},  // the CanNotTerm box
        {"SaftyMode=1\r\nTerminateSetup=1\r\n", -10, true, 1},                           // asked, Cancel
        {"TerminateSetup=1\r\n", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // One recorder serves all three cases, and the count below is meant per case.
        boxes.ClearBoxes();
        const pid_t app = Start("deaf");
        EXPECT_EQ(c.result, UTKillTasks(TaskList(c.keys).c_str()));
        EXPECT_EQ(c.keepsRunning, Running(app));
        EXPECT_EQ(c.boxes, boxes.boxes().size());
        // The cases share one program name, so a survivor would be matched again by the next
        // case's list.
        kill(app, SIGKILL);
        waitpid(app, nullptr, 0);
    }
}

TEST_F(TaskTerminator, WithoutTerminateSetupAFailedTaskGivesZeroAndTextsAreReadAsCodePage1252) {
    const pid_t app = Start("ignore");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the e
    // of "en" would be read as part of \xDF.
    EXPECT_EQ(0, UTKillTasks(TaskList("Sanft=1\r\nCanNotTerm=Bitte schlie\xDF" "en\r\n").c_str()));
    EXPECT_TRUE(Running(app));
    ASSERT_EQ(1u, boxes.boxes().size());
    EXPECT_EQ("Bitte schließen", boxes.boxes()[0].text);
}

TEST_F(TaskTerminator, SafetyModeAsksTheUserInsteadOfTerminating) {
    const pid_t app = Start("ignore");
    // Retry while it still runs asks again; Cancel gives up.
    boxes.Answer({BoxAnswer::Retry, BoxAnswer::Cancel});
    // The key is spelled SaftyMode in the list. WaitText supplies the question, with @ as line
    // break, and without a CanNotTerm text no further box follows the Cancel.
    EXPECT_EQ(-10, UTKillTasks(TaskList("SaftyMode=1\r\nTerminateSetup=1\r\nWaitText=Bitte@schließen\r\n").c_str()));
    EXPECT_TRUE(Running(app));
    ASSERT_EQ(2u, boxes.boxes().size());
    for (const platform::BoxRequest& box : boxes.boxes()) {
        EXPECT_EQ("Mein Setup", box.caption);
        EXPECT_EQ("Bitte\r\nschließen", box.text);
        EXPECT_EQ(BoxButtons::RetryCancel, box.buttons);
        EXPECT_EQ(BoxIcon::Warning, box.icon);
    }
    // Two questions but one request: Retry only looks again whether the program is gone.
    EXPECT_EQ(1, gDesktopLog.closeRequests);
}

// A box hook that ends the test program when the user is asked the second time, then answers Retry.
struct KillOnSecondQuestion {
    pid_t app;
    int questions = 0;
    // Static, so that it can be passed as a plain function; the object itself arrives through
    // context.
    static BoxAnswer Handle(const platform::BoxRequest&, void* context) {
        auto* self = static_cast<KillOnSecondQuestion*>(context);
        if (++self->questions == 2) {
            kill(self->app, SIGKILL);
            // Reaped at once, because a zombie would keep its entry in the process table and could
            // still look like a running program.
            waitpid(self->app, nullptr, 0);
        }
        return BoxAnswer::Retry;
    }
};

TEST_F(TaskTerminator, AskingModeAsksUntilTheProgramIsGoneAndNeverClosesIt) {
    const pid_t app = Start("close");
    // The handler gets a pointer to this local, so no box may be asked for through it after the
    // test body ends.
    KillOnSecondQuestion hook {app};
    platform::SetMessageBoxHandler(&KillOnSecondQuestion::Handle, &hook);
    EXPECT_EQ(0, UTKillTasks(TaskList("Typ=1\r\nTerminateSetup=1\r\nWaitText=Bitte schließen\r\n").c_str()));
    // The first Retry finds the program alive and leads to a second question; during that one it
    // is killed, so the second Retry finds it gone and the task succeeds.
    EXPECT_EQ(2, hook.questions);
    EXPECT_EQ(0, gDesktopLog.closeRequests);
    // The program runs in close mode and would have logged any request that reached it.
    EXPECT_EQ(std::string::npos, LogText().find("delete"));
}

TEST_F(TaskTerminator, AskingModeCancelFailsTheTask) {
    const pid_t app = Start("close");
    boxes.Answer({BoxAnswer::Cancel});
    EXPECT_EQ(-10, UTKillTasks(TaskList("Typ=1\r\nTerminateSetup=1\r\nCanNotTerm=Nicht beendet\r\n").c_str()));
    EXPECT_TRUE(Running(app));
    // First the question that is answered with Cancel, then the CanNotTerm message.
    ASSERT_EQ(2u, boxes.boxes().size());
    EXPECT_EQ(BoxButtons::RetryCancel, boxes.boxes()[0].buttons);
    EXPECT_EQ("Nicht beendet", boxes.boxes()[1].text);
}

TEST_F(TaskTerminator, TwoInstancesAreClosedOnePerAttemptTheLastListedFirst) {
    const pid_t first = Start("close");
    const pid_t second = Start("close");
    // The larger pid counts as the last listed. With 4711 and 4712, "delete 4712" has to come
    // before "delete 4711", whichever was started first.
    const pid_t last = std::max(first, second), other = std::min(first, second);
    EXPECT_EQ(0, UTKillTasks(TaskList("TerminateSetup=1\r\n").c_str()));
    EXPECT_FALSE(Running(first));
    EXPECT_FALSE(Running(second));
    // Both programs append to the log, so a smaller offset means an earlier request.
    const std::string log = LogText();
    const std::size_t lastClosed = log.find("delete " + std::to_string(last));
    const std::size_t otherClosed = log.find("delete " + std::to_string(other));
    ASSERT_NE(std::string::npos, lastClosed);
    ASSERT_NE(std::string::npos, otherClosed);
    EXPECT_LT(lastClosed, otherClosed);
}

TEST_F(TaskTerminator, OneAllowedInstanceLeavesTheSecondAndFails) {
    const pid_t first = Start("close");
    const pid_t second = Start("close");
    EXPECT_EQ(-10, UTKillTasks(TaskList("Instanzen=1\r\nTerminateSetup=1\r\n").c_str()));
    // Unequal answers mean that one runs and the other does not; which of the two was closed is
    // left open.
    EXPECT_TRUE(Running(first) != Running(second)) << "exactly one was closed";
}

TEST_F(TaskTerminator, TasksRunInOrderAndAFailureDoesNotStopTheNext) {
    const pid_t stubborn = Start("ignore");
    WriteFile(dir / "other.bin", ReadFile(dir / program));
    ASSERT_EQ(0, chmod((dir / "other.bin").c_str(), 0755));
    const std::string saved = program;
    // Start takes the file to run from this member, so it is switched for one call and then put
    // back.
    program = "other.bin";
    const pid_t closing = Start("close");
    program = saved;
    // The first task fails but has no TerminateSetup, so the result stays 0. The second text in
    // the recorded list shows that the next task was still carried out.
    WriteFile(dir / "two.ini", "[App]\r\nName=Zwei\r\n[File1]\r\nTaskname=" + saved +
                                   "\r\nSanft=1\r\nShutdownText=Eins\r\n[File2]\r\nTaskname=OTHER.BIN\r\n"
                                   "ShutdownText=Zwei\r\nTerminateSetup=1\r\n");
    EXPECT_EQ(0, UTKillTasks((dir / "two.ini").c_str()));
    EXPECT_TRUE(Running(stubborn));
    EXPECT_FALSE(Running(closing)) << "matched without regard to case";
    EXPECT_EQ((std::vector<std::string>{"Eins", "Zwei"}), gDesktopLog.texts);
}

TEST(ProgressPopup, IsAFramelessPopupOf214By28DialogUnitsInTheMiddleOfTheScreen) {
    auto desktop = platform::OpenDesktop();
    ASSERT_NE(nullptr, desktop);
    desktop->SetProgressText("Eine Zeile\r\nZweite Zeile");
    desktop->ShowProgress(true);
    desktop->Repaint();
    const std::vector<qztest::PopupGeometry> popups = qztest::MappedPopups();
    ASSERT_EQ(1u, popups.size());
    // 6 x 13 pixels of base units: 321 x 46 pixels, the border included.
    EXPECT_EQ(321, popups[0].width);
    // A dialog unit is a quarter of the base width and an eighth of the base height: 214 * 6 / 4 =
    // 321, and 28 * 13 / 8 = 45.5, rounded up to 46.
    EXPECT_EQ(46, popups[0].height);
    // Integer division: on the 1024 x 768 screen the popup stands at x = 703 / 2 = 351 and y = 722
    // / 2 = 361.
    EXPECT_EQ((popups[0].screenWidth - 321) / 2, popups[0].x);
    EXPECT_EQ((popups[0].screenHeight - 46) / 2, popups[0].y);
    desktop->ShowProgress(false);
    EXPECT_TRUE(qztest::MappedPopups().empty());
}

TEST(TaskTerminatorWithoutDisplay, TerminatesWithoutShowingAnything) {
    qztest::ScratchFolder dir;
    const std::string copy = dir / ("qzn" + std::to_string(getpid()));
    ASSERT_EQ(platform::kOk, platform::CopyFileTo("/bin/sleep", copy, true));
    ASSERT_EQ(0, chmod(copy.c_str(), 0755));
    const pid_t pid = fork();
    if (pid == 0) {
        // argv[0] is "sleep" while the file has the copy's name, so the task list below can match
        // only by something other than argv[0].
        execl(copy.c_str(), "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the child runs the copy: before its exec it still carries this test's name.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char exe[4096];
    for (;;) {
        const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe);
        // readlink adds no terminating zero, so the string is built from the returned length. A
        // failed read gives -1 and counts as not yet started.
        if ((n > 0 && std::string(exe, static_cast<std::size_t>(n)) == copy) ||
            std::chrono::steady_clock::now() > deadline)
            break;
        platform::SleepMs(10);
    }
    util::SetDesktopFactory(nullptr);
    WriteFile(dir / "t.ini", "[File1]\r\nTaskname=" + platform::FileNamePart(copy) + "\r\nTerminateSetup=1\r\n");
    EXPECT_EQ(0, UTKillTasks((dir / "t.ini").c_str()));
    EXPECT_FALSE(Running(pid));
    // Ends the child if the terminator did not; it would otherwise sleep on for the rest of its 30
    // seconds.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace
