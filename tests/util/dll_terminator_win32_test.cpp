// QzUtil.dll's UTKillTasks under Wine with a display (tools/with-xvfb): Windows test programs found in the
// process snapshot, asked to close by WM_CLOSE to their main window, terminated when they do not.
#include <string>

#include "tests/util/dll_win32_support.h"

namespace {

using qztest::ScratchFolder;
using qztest::WriteFile;

constexpr DWORD kStartWaitMs = 30000;
constexpr DWORD kEndWaitMs = 30000;
constexpr const char* kTaskName = "util_task_app_win32.exe";

// One running instance of the test program; terminated at the end if it is still there.
class TaskApp {
public:
    explicit TaskApp(const std::string& mode) {
        std::string command = "\"" + qztest::WinePath(QZ_TASK_APP) + "\" " + mode;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
            return;
        CloseHandle(info_.hThread);
        // Its windows are there once it waits for input.
        WaitForInputIdle(info_.hProcess, kStartWaitMs);
    }
    ~TaskApp() {
        if (!info_.hProcess) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hProcess);
    }
    TaskApp(const TaskApp&) = delete;
    TaskApp& operator=(const TaskApp&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    bool running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit status once it has ended, or -1 when it is still running after the wait.
    long ExitStatus() const {
        if (WaitForSingleObject(info_.hProcess, kEndWaitMs) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        GetExitCodeProcess(info_.hProcess, &status);
        return static_cast<long>(status);
    }

private:
    PROCESS_INFORMATION info_ = {};
};

class QzUtilDllTerminator : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loaded_ = dll_.Load(); }
    void SetUp() override { ASSERT_TRUE(loaded_) << "QzUtil.dll or one of its exports is missing"; }

    // A task list with one task for the test program and the given extra keys.
    std::string TaskList(const std::string& keys) {
        const std::string path = scratch_ / "tasks.ini";
        WriteFile(path, "[App]\r\nName=Test\r\n[File1]\r\nTaskname=" + std::string(kTaskName) +
                            "\r\nShutdownText=Beende@das Programm\r\n" + keys);
        return path;
    }

    static qztest::QzUtilDll dll_;
    static bool loaded_;
    ScratchFolder scratch_;
};

qztest::QzUtilDll QzUtilDllTerminator::dll_;
bool QzUtilDllTerminator::loaded_ = false;

TEST_F(QzUtilDllTerminator, MissingTaskListGivesMinusOne) {
    EXPECT_EQ(dll_.killTasks((scratch_ / "fehlt.ini").c_str()), -1);
}

TEST_F(QzUtilDllTerminator, ProgramThatClosesOnRequestEndsByItself) {
    TaskApp app("close");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(dll_.killTasks(TaskList("").c_str()), 0);
    EXPECT_EQ(app.ExitStatus(), 0) << "it left its message loop after WM_CLOSE";
}

TEST_F(QzUtilDllTerminator, ProgramsThatIgnoreTheRequestOrHaveNoTitleAreTerminated) {
    for (const char* mode : {"ignore", "untitled"}) {
        SCOPED_TRACE(mode);
        TaskApp app(mode);
        ASSERT_TRUE(app.started());
        EXPECT_EQ(dll_.killTasks(TaskList("TerminateSetup=1\r\n").c_str()), 0);
        EXPECT_EQ(app.ExitStatus(), 1) << "terminated with exit code 1";
    }
}

TEST_F(QzUtilDllTerminator, TwoInstancesAreEndedOnePerAttempt) {
    TaskApp first("close"), second("ignore");
    ASSERT_TRUE(first.started() && second.started());
    EXPECT_EQ(dll_.killTasks(TaskList("").c_str()), 0);
    EXPECT_EQ(first.ExitStatus(), 0);
    EXPECT_EQ(second.ExitStatus(), 1);
}

TEST_F(QzUtilDllTerminator, GentleModeLeavesAProgramThatIgnoresTheRequestRunning) {
    TaskApp app("ignore");
    ASSERT_TRUE(app.started());
    EXPECT_EQ(dll_.killTasks(TaskList("Sanft=1\r\nTerminateSetup=1\r\n").c_str()), -10);
    EXPECT_TRUE(app.running());
}

}  // namespace
