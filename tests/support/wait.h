// Waiting in tests for the state they check: a window, a painted screen, a file, a log line, a
// program's end. A test polls with a generous deadline, as the machine may be slow or busy, and
// never sleeps a fixed time before it looks; when it gives up it says what it waited for and what
// it saw last.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace qztest {

// What a test gives a window, a page, a file or a program: far more than it takes on an idle machine.
constexpr std::chrono::seconds kPatience{60};
// A first Wine run in a new prefix sets the prefix up first.
constexpr std::chrono::seconds kWinePatience{120};

// Polls look until it returns true or the deadline has passed; look describes what it found in
// *seen, for the message. pause runs between two looks (a short sleep unless given: a test with
// its own event loop pumps it there).
inline ::testing::AssertionResult WaitFor(const std::string& what, std::chrono::seconds deadline,
                                          const std::function<bool(std::string* seen)>& look,
                                          const std::function<void()>& pause = {}) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::string seen;
    for (;;) {
        seen.clear();
        if (look(&seen)) return ::testing::AssertionSuccess();
        if (Clock::now() - start >= deadline) break;
        if (pause) pause();
        else usleep(100 * 1000);
    }
    return ::testing::AssertionFailure() << "waited " << deadline.count() << " s for " << what
                                         << (seen.empty() ? std::string() : "; saw " + seen);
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
