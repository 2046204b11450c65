// The task terminator's steps, one task after the other, with the waits the user's programs need.
#include "util/terminator.h"

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/text.h"  // IsUtf8, ReplaceAll
#include "util/text.h"
#include "util/ui.h"

namespace util {

namespace {

// Text keys are read into 260-character buffers.
constexpr std::size_t kTextBuffer = 260;
// Pause after showing the progress window and after each close request.
constexpr unsigned kSettleMs = 500;
// How long a close request may take to be handled.
constexpr unsigned kCloseTimeoutMs = 12000;
// "Instanzen" 0 allows this many close attempts.
constexpr std::int32_t kDefaultAttempts = 100;

// Task lists are written in code page 1252; one saved as UTF-8 is taken as it is.
std::string ToUtf8(const std::string& bytes) {
    // Plain ASCII takes the first branch, where both readings give the same text. A 1252 umlaut
    // such as the byte 0xE4 followed by an ASCII letter is not valid UTF-8, so such a text is
    // converted.
    return platform::IsUtf8(bytes) ? bytes : platform::Cp1252ToUtf8(bytes);
}

std::string LineBreaks(const std::string& text) { return platform::ReplaceAll(text, "@", "\r\n"); }

}  // namespace

Terminator::Terminator(std::string taskListPath, platform::Desktop* desktop)
    : path_(std::move(taskListPath)), desktop_(desktop) {}

std::string Terminator::ReadText(const std::string& section, const std::string& key) const {
    return ToUtf8(platform::ReadProfileString(path_, section, key, "", kTextBuffer));
}

// An empty "Taskname" is the end mark of Run's loop: with File1, File2 and File4 in the list,
// File4 is not reached. The early return leaves the other fields as the previous call set them; on
// success every field is assigned anew.
bool Terminator::ReadTask(int number, Task* task) const {
    const std::string section = "File" + std::to_string(number);
    task->taskName = ReadText(section, "Taskname");
    if (task->taskName.empty()) return false;
    task->shutdownText = LineBreaks(ReadText(section, "ShutdownText"));
    task->waitText = LineBreaks(ReadText(section, "WaitText"));
    task->canNotTerm = ReadText(section, "CanNotTerm");
    task->typ = platform::ReadProfileInt(path_, section, "Typ", 0);
    task->sanft = platform::ReadProfileInt(path_, section, "Sanft", 0);
    task->terminateSetup = platform::ReadProfileInt(path_, section, "TerminateSetup", 0);
    task->saftyMode = platform::ReadProfileInt(path_, section, "SaftyMode", 0);
    task->instanzen = platform::ReadProfileInt(path_, section, "Instanzen", 0);
    // A negative value is kept and acts like 1, because EndTask compares after counting the round.
    if (task->instanzen == 0) task->instanzen = kDefaultAttempts;
    // "Still" and "HideWindow" belong to the file format but change nothing.
    return true;
}

std::int32_t Terminator::Run() {
    if (!platform::Exists(path_)) return kTaskListMissing;
    appName_ = ReadText("App", "Name");
    bool failed = false;
    Task task;
    for (int n = 1; ReadTask(n, &task); ++n) {
        if (!task.shutdownText.empty() && desktop_) {
            desktop_->SetProgressText(task.shutdownText);
            Repaint();
        }
        if (task.saftyMode) ShowProgress(false);
        // A task that fails does not stop the run: later tasks still get their turn, and
        // terminateSetup decides whether the failure reaches the result.
        if (!EndTask(task)) {
            if (task.terminateSetup) failed = true;
            if (!task.canNotTerm.empty())
                (void)Ask(appName_, task.canNotTerm, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
        }
    }
    ShowProgress(false);
    return failed ? kTaskNotEnded : kTasksDone;
}

// *id is written only on a match, so it may be read only after a true result.
bool Terminator::Search(const Task& task, std::uint32_t* id) const {
    bool found = false;
    for (const platform::ProcessEntry& process : platform::ListProcesses()) {
        if (EqualNoCase(process.exeName, task.taskName)) {
            *id = process.id;
            found = true;
        }
    }
    return found;
}

bool Terminator::AskToClose(const Task& task) {
    ShowProgress(false);
    return Ask(appName_, task.waitText, platform::BoxIcon::Warning, platform::BoxButtons::RetryCancel) ==
           platform::BoxAnswer::Retry;
}

void Terminator::ShowProgress(bool show) {
    if (desktop_) desktop_->ShowProgress(show);
}

void Terminator::Repaint() {
    if (desktop_) desktop_->Repaint();
}

// Returns true as soon as no process of that name is listed, whoever ended it, and false when the
// user cancels, a gentle task stays open, termination fails or the attempts run out. Once asking
// is set it stays set, so the inner loop is entered at most once.
bool Terminator::EndTask(const Task& task) {
    bool asking = task.typ == 1;
    std::uint32_t found = 0;
    if (Search(task, &found) && task.sanft == 0 && task.typ == 0) {
        ShowProgress(true);
        Repaint();
        platform::SleepMs(kSettleMs);
    }
    for (;;) {
        // Back here whenever the user was asked or the asking mode came on.
        if (!Search(task, &found)) return true;
        Repaint();
        if (asking) {
            // Retry leads to a new search, so a user who has closed the program meanwhile gets
            // true; if it still runs, the question comes again.
            if (!AskToClose(task)) return false;
            continue;
        }
        if (!task.sanft) ShowProgress(true);
        std::int32_t attempts = 0;
        Repaint();
        bool askNow = false;
        while (!askNow) {
            std::uint32_t current = 0;
            if (!Search(task, &current)) return true;
            // Without a desktop or a main window no close request is made, and the round goes
            // straight to the checks below.
            const platform::Desktop::Window window = desktop_ ? desktop_->FindMainWindow(current) : 0;
            if (window) {
                desktop_->SetBusyCursor(true);
                desktop_->RequestClose(window, kCloseTimeoutMs);
                platform::SleepMs(kSettleMs);
                Repaint();
                desktop_->SetBusyCursor(false);
            }
            if (!Search(task, &found)) return true;
            // The same id twice means the request did not end this process. With instances 10 and
            // 20 listed in that order, current is 20; once 20 has closed, found is 10, termination
            // is skipped and the next round takes 10.
            if (found == current) {
                if (task.saftyMode) {
                    // Setting askNow makes the continue leave the inner loop, and the outer one
                    // then asks. saftyMode is tested before sanft, so with both set the user is
                    // asked rather than the task given up.
                    asking = askNow = true;
                    continue;
                }
                if (task.sanft) return false;
                ShowProgress(true);
                Repaint();
                if (!platform::TerminateProcess(current, 1)) return false;
            }
            if (!Search(task, &found)) return true;
            if (found == current) return false;
            if (task.saftyMode) {
                asking = askNow = true;
                continue;
            }
            // Reached when current is gone but another instance remains. With "Instanzen" 1 and
            // two instances, the first round ends one, 1 >= 1 holds and the final search still
            // finds the other: false.
            if (++attempts >= task.instanzen) return !Search(task, &found);
        }
    }
}

}  // namespace util
