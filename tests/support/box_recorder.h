// Message boxes answered in place of the user: each one recorded, each question answered from a queue.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace qztest {

// The boxes shown and the answers given. A box with only OK is answered OK and takes no
// answer; a question takes the next one given, and once they are used up its safe answer:
// No where the box offers it, else Cancel.
class BoxAnswers {
public:
    platform::BoxAnswer Show(const platform::BoxRequest& request) {
        boxes_.push_back(request);
        if (onBox_) onBox_();
        if (request.buttons == platform::BoxButtons::Ok) return platform::BoxAnswer::Ok;
        if (!answers_.empty()) {
            const platform::BoxAnswer answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        const bool offersNo = request.buttons == platform::BoxButtons::YesNo ||
                              request.buttons == platform::BoxButtons::YesNoCancel;
        return offersNo ? platform::BoxAnswer::No : platform::BoxAnswer::Cancel;
    }

    // Answers for the coming questions, in order, behind those not used yet.
    void Answer(std::initializer_list<platform::BoxAnswer> answers) { answers_.insert(answers_.end(), answers); }
    // Called as each box appears, before it is answered (to send a key the program should see, say).
    void OnBox(std::function<void()> onBox) { onBox_ = std::move(onBox); }
    const std::vector<platform::BoxRequest>& boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }

private:
    std::vector<platform::BoxRequest> boxes_;
    std::deque<platform::BoxAnswer> answers_;
    std::function<void()> onBox_;
};

// Takes over every platform::ShowMessageBox of the process while it lives.
class BoxRecorder : public BoxAnswers {
public:
    BoxRecorder() { Install(); }
    ~BoxRecorder() { platform::SetMessageBoxHandler(nullptr, nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Takes the boxes over again, after the program under test installed a handler of its own.
    void Install() { platform::SetMessageBoxHandler(&BoxRecorder::Handle, this); }

private:
    static platform::BoxAnswer Handle(const platform::BoxRequest& request, void* context) {
        return static_cast<BoxRecorder*>(context)->Show(request);
    }
};

}  // namespace qztest
