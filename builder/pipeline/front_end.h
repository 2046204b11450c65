// What the build pipeline needs from the window it runs in: status list, two bars, cancel key, message boxes, busy lock.
//
// Plain C++ types only, so the create page of the window and the console of an
// unattended build share every line of the pipeline, and tests can script it.
#pragma once

#include <string>

#include "delta/delta.h"       // delta::ProgressBar, the step bar's interface
#include "platform/dialogs.h"  // BoxRequest and BoxAnswer

namespace pipeline {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // The status list: emptied at the start of a build; a line is added at the end,
    // scrolled into view, and waiting events are dispatched.
    virtual void ClearStatus() = 0;
    virtual void AppendStatusLine(const std::string& line) = 0;

    // The bar for the progress inside the current step (checksums, delta, comparison, appending).
    virtual delta::ProgressBar& StepBar() = 0;
    // The bar for the whole build, in percent.
    virtual void SetOverallRange(int low, int high) = 0;
    virtual void SetOverallPosition(int position) = 0;

    // Lets the window handle the events waiting for it.
    virtual void DispatchEvents() = 0;

    // True when the user asked to stop right now (the Escape key is down; on a
    // console, Ctrl+C was pressed since the last call). Does not ask anything.
    virtual bool CancelKeyPressed() = 0;

    // A message box; returns the answer (questions may be answered without a user).
    virtual platform::BoxAnswer ShowMessageBox(const platform::BoxRequest& request) = 0;

    // While busy, the main window cannot be closed and no new project started.
    virtual void SetBusy(bool busy) = 0;
    // The hourglass for long work.
    virtual void SetWaitCursor(bool wait) = 0;
    // The native window that owns the pipeline's questions, or none.
    virtual void* OwnerWindow() { return nullptr; }
};

}  // namespace pipeline
