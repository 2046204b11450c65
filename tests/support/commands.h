// Shell commands and child programs for tests on Linux: quoting, exit status, captured output, the
// project's tools, and programs started in a process group of their own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// Runs a shell command quietly; its exit status (-1 when it did not end by itself).
inline int Shell(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command with its standard output and errors into files and no input; its exit status.
inline int RunCommand(const std::string& command, const std::string& out, const std::string& err) {
    const int status = std::system(("{ " + command + "; } >" + Quote(out) + " 2>" + Quote(err) + " </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One of the project's tools (tools/NAME of the source tree).
inline std::string Tool(const std::string& name) { return std::string(QZ_SOURCE_DIR) + "/tools/" + name; }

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

// A child process that takes hold of something (a lock, an open file) and keeps it until
// released: another program that is still at work. take runs in the child and says
// whether it got hold; Held() tells the parent, Release() (or the end of the object)
// lets the child go and waits for it.
class HoldingChild {
public:
    explicit HoldingChild(const std::function<bool()>& take) {
        if (pipe(ready_) != 0 || pipe(done_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            alarm(120);  // a test that never releases does not leave it behind for good
            close(done_[1]);
            const char held = take() ? 'y' : 'n';
            (void)!write(ready_[1], &held, 1);
            char c = 0;
            (void)!read(done_[0], &c, 1);
            _exit(0);
        }
        close(done_[0]);
        char held = 0;
        held_ = pid_ > 0 && read(ready_[0], &held, 1) == 1 && held == 'y';
    }
    ~HoldingChild() { Release(); }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    bool Held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        close(done_[1]);
        waitpid(pid_, nullptr, 0);
        close(ready_[0]);
        close(ready_[1]);
        pid_ = -1;
    }

private:
    int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

}  // namespace qztest
