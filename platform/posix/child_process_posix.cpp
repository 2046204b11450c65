// Running a program to its end on posix: posix_spawnp with a pipe for its output.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/errno_map.h"

extern char** environ;

namespace platform {

namespace {

// The parent's environment with the request's variables set.
std::vector<std::string> ChildEnvironment(const ChildRequest& request) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& v : request.environment)
            if (entry.compare(0, v.first.size() + 1, v.first + "=") == 0) replaced = true;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& v : request.environment) out.push_back(v.first + "=" + v.second);
    return out;
}

}  // namespace

ErrorCode RunToEnd(const ChildRequest& request, ChildResult* result) {
    *result = ChildResult();
    if (request.command.empty()) return kErrInvalidParameter;
    std::vector<char*> argv;
    for (const std::string& a : request.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment(request);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return MapErrno(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return MapErrno(spawned);
    }
    char buffer[4096];
    for (;;) {
        if (request.whileRunning) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            const int n = ::poll(&ready, 1, static_cast<int>(kChildPollMs));
            if (n == 0 || (n < 0 && errno == EINTR)) {
                request.whileRunning();
                continue;
            }
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const std::size_t room = kMaxChildOutput - std::min(kMaxChildOutput, result->output.size());
        result->output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return MapErrno(errno);
    }
    result->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return kOk;
}

bool RunsWindowsPrograms() { return false; }

bool ProgramAvailable(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace platform
