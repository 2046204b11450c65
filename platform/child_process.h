// Running another program to its end: its exit status and what it printed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

struct ChildRequest {
    // The program first, then its arguments (UTF-8, each passed as one argument). A program
    // named without a folder is looked up on the search path.
    std::vector<std::string> command;
    // Variables set for the child alone (added, or replacing the inherited value).
    std::vector<std::pair<std::string, std::string>> environment;
    // Called about every kChildPollMs while the program runs (a window dispatches its events there).
    std::function<void()> whileRunning;
};

constexpr unsigned kChildPollMs = 100;

struct ChildResult {
    int exitCode = -1;  // the program's exit status (8 bits on posix); -1 when it was killed by a signal
    // Standard output and error together, as far as kMaxChildOutput; the rest is read and dropped.
    std::string output;
};

constexpr std::size_t kMaxChildOutput = 64 * 1024;

// Starts the program with standard input from the null device (nothing it asks for can
// block it) and waits for its end. kErrFileNotFound when there is no such program.
[[nodiscard]] ErrorCode RunToEnd(const ChildRequest& request, ChildResult* result);

// True where Windows programs run as they are (Windows); elsewhere they need Wine, and the
// system's own programs are Linux programs.
bool RunsWindowsPrograms();

// True when the program can be found: a path that names an executable file, or a name on the search path.
bool ProgramAvailable(const std::string& program);

}  // namespace platform
