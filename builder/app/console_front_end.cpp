// The console front end.
#include "builder/app/console_front_end.h"

#include <csignal>

#include "platform/dialogs.h"

namespace app {

namespace {

volatile std::sig_atomic_t interruptPending = 0;

extern "C" void OnInterrupt(int) {
    interruptPending = 1;
    // The next Ctrl+C ends the program as usual.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(std::FILE* out) : out_(out) {
    interruptPending = 0;
    std::signal(SIGINT, OnInterrupt);
}

ConsoleFrontEnd::~ConsoleFrontEnd() { std::signal(SIGINT, SIG_DFL); }

void ConsoleFrontEnd::AppendStatusLine(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

bool ConsoleFrontEnd::CancelKeyPressed() {
    if (interruptPending == 0) return false;
    // The handler stays off: the first Ctrl+C asks, the next one ends the program
    // (without a terminal the question is answered No, so that is the way to stop).
    interruptPending = 0;
    return true;
}

platform::BoxAnswer ConsoleFrontEnd::ShowMessageBox(const platform::BoxRequest& request) {
    std::fflush(out_);
    return platform::ShowMessageBox(request);
}

}  // namespace app
