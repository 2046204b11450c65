// Processes on posix: the snapshot read from /proc, termination by SIGKILL.
#include "platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/file.h"

namespace platform {

namespace {

// How long a killed process may take to leave the process table.
constexpr unsigned kTerminateWaitMs = 3000;
constexpr unsigned kTerminatePollMs = 10;

// What a process's file of /proc begins with (empty when it is gone): its command line's
// first argument, a path, and its stat line are far shorter than this.
constexpr std::uint64_t kProcFileBytes = std::uint64_t{1} << 20;

std::string Slurp(const std::string& path) {
    std::string bytes;
    (void)ReadFileStart(path, kProcFileBytes, &bytes);
    return bytes;
}

// The state letter of /proc/<id>/stat, or 0 when the process is gone.
char State(std::uint32_t id) {
    const std::string stat = Slurp("/proc/" + std::to_string(id) + "/stat");
    // The command name stands in parentheses and may hold anything, ')' included.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}

bool Ended(char state) { return state == 0 || state == 'Z' || state == 'X' || state == 'x'; }

// The executable's file name: from the link to the program file, else from
// the first argument, else from the kernel's (shortened) command name.
std::string ExecutableName(std::uint32_t id, const std::string& dir) {
    char link[PATH_MAX + 1];
    const ssize_t n = readlink((dir + "/exe").c_str(), link, PATH_MAX);
    if (n > 0) {
        std::string path(link, static_cast<std::size_t>(n));
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return FileNamePart(path);
    }
    const std::string cmdline = Slurp(dir + "/cmdline");
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (!first.empty()) return FileNamePart(first);
    std::string comm = Slurp(dir + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    (void)id;
    return comm;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (!end || *end != '\0' || id == 0 || id > UINT32_MAX) continue;
        const auto pid = static_cast<std::uint32_t>(id);
        if (Ended(State(pid))) continue;
        const std::string name = ExecutableName(pid, std::string("/proc/") + entry->d_name);
        if (!name.empty()) processes.push_back({pid, name});
    }
    closedir(proc);
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return processes;
}

bool TerminateProcess(std::uint32_t id, std::uint32_t /*exitCode*/) {
    if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX)) return false;
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0) return errno == ESRCH;
    for (unsigned waited = 0; waited < kTerminateWaitMs; waited += kTerminatePollMs) {
        if (Ended(State(id))) return true;
        SleepMs(kTerminatePollMs);
    }
    return Ended(State(id));
}

}  // namespace platform
