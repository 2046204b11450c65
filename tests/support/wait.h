// Waiting in tests for the state they check: a window, a painted screen, a file, a log line, a
// program's end. A test polls with a generous deadline, as the machine may be slow or busy, and
// never sleeps a fixed time before it looks; when it gives up it says what it waited for and what
// it saw last. (A program's end: WaitForExit in commands.h.)
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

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
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ::testing::AssertionFailure() << "waited " << deadline.count() << " s for " << what
                                         << (seen.empty() ? std::string() : "; saw " + seen);
}

}  // namespace qztest
