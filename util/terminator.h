// The task terminator: ends the programs a task list file names, asking, closing or terminating them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"

namespace util {

// One "File<n>" section of the task list.
struct Task {
    std::string taskName;      // executable file name, compared without regard to case
    std::string shutdownText;  // progress text, "@" already turned into line breaks
    std::string waitText;      // question of the asking mode, likewise
    std::string canNotTerm;    // told when the task cannot be ended
    std::int32_t typ = 0;      // 1: ask the user to close the program, never close it ourselves
    std::int32_t sanft = 0;    // gentle: never terminate, no progress window
    std::int32_t terminateSetup = 0;
    std::int32_t saftyMode = 0;  // ask instead of terminating
    std::int32_t instanzen = 100;  // the most close attempts
};

// Results of a run, as the export reports them.
constexpr std::int32_t kTasksDone = 0;
constexpr std::int32_t kTaskListMissing = -1;
constexpr std::int32_t kTaskNotEnded = -10;

class Terminator {
public:
    // desktop may be null: then no window is asked to close and nothing is shown.
    Terminator(std::string taskListPath, platform::Desktop* desktop);

    std::int32_t Run();

private:
    // The section's settings; false when its "Taskname" is empty.
    bool ReadTask(int number, Task* task) const;
    std::string ReadText(const std::string& section, const std::string& key) const;
    bool EndTask(const Task& task);
    // The last listed process of the task's program, if any.
    bool Search(const Task& task, std::uint32_t* id) const;
    // The question of the asking mode; true for Retry.
    bool AskToClose(const Task& task);
    void ShowProgress(bool show);
    void Repaint();

    std::string path_;
    std::string appName_;
    platform::Desktop* desktop_;
};

}  // namespace util
