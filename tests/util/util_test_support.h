// Shared helpers of the utility library's tests: commands and a box recorder; scratch folders, files and
// captured output come from the test support.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "tests/support/commands.h"
#include "tests/support/temp_folder.h"

namespace qztest {

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs a shell command quietly; its exit status.
inline int Shell(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Takes over the process's message boxes: records each one and answers from a queue.
class BoxRecorder {
public:
    BoxRecorder() { platform::SetMessageBoxHandler(&BoxRecorder::Handle, this); }
    ~BoxRecorder() { platform::SetMessageBoxHandler(nullptr, nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Answers for the coming questions, in order; once used up, questions get No/Cancel.
    void Answer(std::initializer_list<platform::BoxAnswer> answers) { answers_.insert(answers_.end(), answers); }
    const std::vector<platform::BoxRequest>& boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    static platform::BoxAnswer Handle(const platform::BoxRequest& request, void* context) {
        auto* self = static_cast<BoxRecorder*>(context);
        self->boxes_.push_back(request);
        if (request.buttons == platform::BoxButtons::Ok) return platform::BoxAnswer::Ok;
        if (!self->answers_.empty()) {
            const platform::BoxAnswer answer = self->answers_.front();
            self->answers_.pop_front();
            return answer;
        }
        return request.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::No : platform::BoxAnswer::Cancel;
    }

    std::vector<platform::BoxRequest> boxes_;
    std::deque<platform::BoxAnswer> answers_;
};

}  // namespace qztest
