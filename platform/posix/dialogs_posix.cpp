// Message boxes and the folder choice on a terminal: the box text goes to stderr, answers come from stdin.
#include "platform/dialogs.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/text.h"  // AsciiLower

namespace platform {

BoxAnswer ShowSystemMessageBox(const BoxRequest& request);

namespace {

struct Choice {
    // Must be lower case, because the typed letter is lowered before it is compared.
    char key;
    const char* label;
    BoxAnswer answer;
};

// The buttons of a box as terminal choices; the last one is taken when nobody can answer.
std::size_t Choices(BoxButtons buttons, Choice out[3]) {
    // The order within each case matters beyond display: the last entry is the answer given
    // without a user. That is why No comes after Cancel in YesNoCancel, and why Retry is never
    // last, as a caller that repeats on Retry could then loop without end.
    switch (buttons) {
    case BoxButtons::Ok: out[0] = {'o', "OK", BoxAnswer::Ok}; return 1;
    case BoxButtons::OkCancel:
        out[0] = {'o', "(O)K", BoxAnswer::Ok};
        out[1] = {'a', "(A)bbrechen", BoxAnswer::Cancel};
        return 2;
    case BoxButtons::YesNo:
        out[0] = {'j', "(J)a", BoxAnswer::Yes};
        out[1] = {'n', "(N)ein", BoxAnswer::No};
        return 2;
    case BoxButtons::YesNoCancel:
        out[0] = {'j', "(J)a", BoxAnswer::Yes};
        out[1] = {'a', "(A)bbrechen", BoxAnswer::Cancel};
        out[2] = {'n', "(N)ein", BoxAnswer::No};
        return 3;
    case BoxButtons::RetryCancel:
        out[0] = {'w', "(W)iederholen", BoxAnswer::Retry};
        out[1] = {'a', "(A)bbrechen", BoxAnswer::Cancel};
        return 2;
    case BoxButtons::AbortRetryIgnore:
        out[0] = {'w', "(W)iederholen", BoxAnswer::Retry};
        out[1] = {'i', "(I)gnorieren", BoxAnswer::Ignore};
        out[2] = {'a', "(A)bbrechen", BoxAnswer::Abort};
        return 3;
    }
    // Reached for a value that no case handles; the box then acts like a plain OK box, so the
    // count is never 0.
    out[0] = {'o', "OK", BoxAnswer::Ok};
    return 1;
}

// One line from stdin without its line end; false at EOF.
bool ReadLine(std::string* line) {
    line->clear();
    for (;;) {
        char c = 0;
        // One byte at a time, so nothing after the line end is consumed and the next question
        // finds its own input still waiting.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // End of input or a read error after some characters still yields those characters as a
        // line; only with nothing read does the caller see false.
        if (n <= 0) return !line->empty();
        if (c == '\n') break;
        *line += c;
    }
    // Drops the carriage return of a line that ended in CR LF.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

}  // namespace

BoxAnswer ShowSystemMessageBox(const BoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    Choice choices[3];
    const std::size_t n = Choices(request.buttons, choices);
    // A box with a single button has nothing to ask, so it returns at once without waiting for a
    // key, even on a terminal.
    if (n == 1) return choices[0].answer;
    // With stdin redirected nothing is read from it; piped data meant for the program is left
    // alone.
    if (!::isatty(STDIN_FILENO)) return choices[n - 1].answer;
    // Asks again until the input matches a key. End of input leaves the loop with the last choice,
    // since repeating the question could not bring an answer.
    for (;;) {
        for (std::size_t i = 0; i < n; ++i) std::fprintf(stderr, "%s%s", i ? " / " : "", choices[i].label);
        std::fprintf(stderr, "? ");
        std::fflush(stderr);
        std::string line;
        if (!ReadLine(&line)) return choices[n - 1].answer;
        // Only the first character counts, so "Ja" and "j" both mean Yes. An empty line gives 0,
        // which matches no key, and the question is repeated.
        const char c = line.empty() ? 0 : AsciiLower(line[0]);
        for (std::size_t i = 0; i < n; ++i)
            if (choices[i].key == c) return choices[i].answer;
    }
}

// Returns the typed text as it is, without checking that such a folder exists. On false, *chosen
// keeps its former value.
bool BrowseForFolder(const std::string& start, std::string* chosen) {
    if (!::isatty(STDIN_FILENO)) return false;
    std::fprintf(stderr, "Ordner wählen (zuletzt %s; leere Eingabe bricht ab): ", start.c_str());
    std::fflush(stderr);
    std::string line;
    if (!ReadLine(&line) || line.empty()) return false;
    *chosen = line;
    return true;
}

}  // namespace platform
