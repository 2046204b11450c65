// The front end of an unattended build without a window: status lines on stdout, boxes on stderr, Ctrl+C as Escape.
#pragma once

#include <cstdio>

#include "builder/pipeline/front_end.h"

namespace app {

class ConsoleFrontEnd : public pipeline::FrontEnd {
public:
    // Status lines go to out (UTF-8, one per line, flushed at once).
    explicit ConsoleFrontEnd(std::FILE* out = stdout);
    ~ConsoleFrontEnd() override;
    ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
    ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;

    void ClearStatus() override {}
    void AppendStatusLine(const std::string& line) override;
    delta::ProgressBar& StepBar() override { return stepBar_; }
    void SetOverallRange(int, int) override {}
    void SetOverallPosition(int) override {}
    void DispatchEvents() override {}
    // The first Ctrl+C of the run (asked about once); a second one ends the program.
    bool CancelKeyPressed() override;
    // Text on stderr; questions are answered on the terminal, or No without one.
    platform::BoxAnswer ShowMessageBox(const platform::BoxRequest& request) override;
    void SetBusy(bool) override {}
    void SetWaitCursor(bool) override {}

private:
    class SilentBar : public delta::ProgressBar {
    public:
        void SetRange(std::int32_t, std::int32_t) override {}
        void SetPosition(std::int32_t) override {}
    };

    std::FILE* out_;
    SilentBar stepBar_;
};

}  // namespace app
