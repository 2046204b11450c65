// Shell commands and child programs for tests on Linux: quoting, captured output,
// programs started in a process group of their own, and waiting for their end.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace qztest {

// text in single quotes for the shell (texts of the tests hold no quote).
inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// A Unix path as Wine's drive Z: shows it.
inline std::string WinPath(const std::string& path) {
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

inline bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command prints on its standard output.
inline std::string Output(const std::string& command) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        pclose(out);
    }
    return text;
}

// Starts the command in a process group of its own; its standard output goes to out (or
// nowhere), its errors nowhere. Ends the whole group with kill(-pid, ...).
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Waits for a child process to end by itself; *status is its exit status (128 + the signal that
// ended it). Fails, leaving the child running, when it is still there at the deadline.
inline ::testing::AssertionResult WaitForExit(pid_t child, const std::string& what, std::chrono::seconds deadline,
                                              int* status = nullptr) {
    int raw = 0;
    pid_t ended = 0;
    const ::testing::AssertionResult result =
        WaitFor(what + " (process " + std::to_string(child) + ") to end", deadline, [&](std::string* seen) {
            ended = waitpid(child, &raw, WNOHANG);
            if (ended == 0) *seen = "it was still running";
            else if (ended != child) *seen = "no such child";
            return ended != 0;
        });
    if (!result) return result;
    if (ended != child) return ::testing::AssertionFailure() << what << " (process " << child << ") is no child of the test";
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    return ::testing::AssertionSuccess();
}

}  // namespace qztest
