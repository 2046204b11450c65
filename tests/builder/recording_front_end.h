// A scripted front end for the pipeline: records lines, bars, boxes and the busy lock; answers questions from a list.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "builder/pipeline/front_end.h"
#include "tests/support/box_recorder.h"

namespace qztest {

// Takes the place of the screen during a build: what the pipeline shows goes into plain lists, and
// what it asks is answered from values the test has set. Overall range, event handling and wait
// cursor have no effect here. Only the status lines restart when the pipeline clears them; the
// other lists grow until the test empties them.
class RecordingBar : public delta::ProgressBar {
public:
    void SetRange(std::int32_t low, std::int32_t high) override { ranges.emplace_back(low, high); }
    void SetPosition(std::int32_t position) override { positions.push_back(position); }
    void Clear() {
        ranges.clear();
        positions.clear();
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    std::vector<std::int32_t> positions;
};

// Its boxes are recorded and its questions answered as BoxAnswers does.
class RecordingFrontEnd : public pipeline::FrontEnd, public BoxAnswers {
public:
    void ClearStatus() override { lines.clear(); }
    void AppendStatusLine(const std::string& line) override {
        lines.push_back(line);
        // The line is stored first, so the callback already finds it in lines. The check is needed
        // because calling an empty std::function throws.
        if (onLine) onLine(line);
    }
    delta::ProgressBar& StepBar() override { return bar; }
    void SetOverallRange(int, int) override {}
    void SetOverallPosition(int position) override { overall.push_back(position); }
    void DispatchEvents() override {}
    bool CancelKeyPressed() override {
        // One press is reported once: after a true answer the flag is down again.
        const bool pressed = cancelKey;
        cancelKey = false;
        return pressed;
    }
    platform::BoxAnswer ShowMessageBox(const platform::BoxRequest& request) override { return Show(request); }
    void SetBusy(bool busy) override { busyChanges.push_back(busy); }
    void SetWaitCursor(bool) override {}

    std::vector<std::string> lines;
    std::vector<int> overall;
    std::vector<bool> busyChanges;
    bool cancelKey = false;
    std::function<void(const std::string&)> onLine;
    RecordingBar bar;
};

}  // namespace qztest
