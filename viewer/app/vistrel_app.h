// CVistrelApp: the command line, the single instance, the hand-over and the main window's life.
// The shipped program is this application alone (vistrel_main.cpp); the window tests build a
// variant of their own on top of it.
#pragma once

#include <memory>
#include <string>

#include <wx/app.h>

#include "platform/instance.h"
#include "viewer/app/command_line.h"

class CHelpWindowDlg;

class CVistrelApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

protected:
    // Called once the main window is made and before it is shown; what it returns lives until the
    // window has closed. The shipped program attaches nothing.
    virtual std::unique_ptr<wxEvtHandler> AttachToWindow(CHelpWindowDlg& window);

private:
    viewer::ViewerOptions options_;
    std::string located_;
    std::string pdf_;
    bool printAllAndEnd_ = false;
    bool handedOver_ = false;
    std::unique_ptr<platform::InstanceLock> lock_;
};
