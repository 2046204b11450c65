// A private X server for tests with windows (Linux): Xvfb on a free display, as -displayfd
// picks it, ended with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qztest {

class PrivateDisplay {
public:
    // screen: the size and depth of screen 0, as Xvfb takes it.
    explicit PrivateDisplay(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // Quiet, and holding none of the test's output streams open.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the number once it takes connections.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        display_ = number.empty() ? "" : ":" + number;
    }
    ~PrivateDisplay() {
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& Name() const { return display_; }

    // A window manager on the display (openbox), for what only a window manager does:
    // minimising, restoring, keyboard focus. Returns once it has had time to take the screen.
    bool StartWindowManager() {
        if (display_.empty()) return false;
        wm_ = fork();
        if (wm_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(500 * 1000);
        int status = 0;
        return wm_ > 0 && waitpid(wm_, &status, WNOHANG) == 0;
    }

private:
    pid_t wm_ = -1;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace qztest
