// A private X server for tests with windows (Linux): Xvfb on a free display, as -displayfd
// picks it, ended with the object; and what a test looks for on it: windows by their title,
// screenshots and the colours in them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/commands.h"
#include "tests/support/wait.h"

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
    // minimising, restoring, keyboard focus. Returns once it manages the screen: it names its
    // check window on the root window when it has taken over.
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
        if (wm_ < 0) return false;
        const ::testing::AssertionResult managed =
            WaitFor("openbox to manage display " + display_, kPatience, [&](std::string* seen) {
                if (waitpid(wm_, nullptr, WNOHANG) == wm_) {
                    wm_ = -1;
                    *seen = "openbox ended";
                    return true;
                }
                *seen = Output(X() + "xprop -root _NET_SUPPORTING_WM_CHECK 2>&1");
                return seen->find("window id #") != std::string::npos;
            });
        if (!managed) ADD_FAILURE() << managed.message();
        return wm_ > 0 && managed;
    }

    // "DISPLAY=:N ", to start a shell command on the display.
    std::string X() const { return "DISPLAY=" + display_ + " "; }

    // The id of the first window whose title matches pattern (an extended regular expression, as
    // xdotool takes it), or "" when there is none; shownOnly leaves out windows that are not mapped.
    std::string FindWindow(const std::string& pattern, bool shownOnly = false) const {
        std::string id = Output(X() + "xdotool search " + (shownOnly ? "--onlyvisible " : "") + "--name " +
                                Quote(pattern) + " 2>/dev/null | head -n1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return id;
    }

    // The titles of the shown windows that have one, each in quotes, for a test's message.
    std::string WindowTitles() const {
        std::string titles;
        std::string line;
        for (const char c : Output(X() + "xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null")) {
            if (c != '\n') {
                line += c;
            } else if (!line.empty()) {
                titles += (titles.empty() ? "\"" : ", \"") + line + "\"";
                line.clear();
            }
        }
        return titles.empty() ? "no window with a title" : "windows " + titles;
    }

    // Waits for a window whose title matches pattern; its id in *id.
    ::testing::AssertionResult WaitForWindow(const std::string& pattern, std::chrono::seconds deadline,
                                             std::string* id, bool shownOnly = false) const {
        return WaitFor(std::string(shownOnly ? "a shown" : "a") + " window titled /" + pattern + "/", deadline,
                       [&](std::string* seen) {
                           *id = FindWindow(pattern, shownOnly);
                           if (id->empty()) *seen = WindowTitles();
                           return !id->empty();
                       });
    }

    // A screenshot of a window (the whole screen: "root") as the X server has it, into png.
    bool Screenshot(const std::string& png, const std::string& window = "root") const {
        return std::system((X() + "import -window " + Quote(window) + " " + Quote(png) + " 2>/dev/null").c_str()) == 0;
    }

    // Takes screenshots of the window into png until each colour ("#RRGGBB") has at least its
    // number of pixels: the window has painted what the test looks at.
    ::testing::AssertionResult WaitForColours(const std::string& png, const std::string& window,
                                              const std::vector<std::pair<std::string, long>>& colours,
                                              std::chrono::seconds deadline) const {
        std::string what;
        for (const auto& [colour, minimum] : colours)
            what += (what.empty() ? "" : " and ") + std::to_string(minimum) + " pixels of " + colour;
        return WaitFor(what + " in a screenshot of window " + window, deadline, [&](std::string* seen) {
            if (!Screenshot(png, window)) {
                *seen = "no screenshot";
                return false;
            }
            bool all = true;
            for (const auto& [colour, minimum] : colours) {
                const long found = CountColour(png, colour);
                *seen += (seen->empty() ? "" : ", ") + std::to_string(found) + " of " + colour;
                all = all && found >= minimum;
            }
            *seen += " in " + png;
            return all;
        });
    }

    // How many pixels of a screenshot have exactly this colour.
    static long CountColour(const std::string& png, const std::string& colour) {
        return static_cast<long>(std::atof(Output("convert " + Quote(png) + " -fill black +opaque " + Quote(colour) +
                                " -fill white -opaque " + Quote(colour) + " -format '%[fx:mean*w*h]' info: 2>/dev/null")
                                                   .c_str()));
    }

private:
    pid_t wm_ = -1;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace qztest
