// CVistrelApp: the command line, the single instance, the hand-over and the main window's life.
// The shipped program is this application alone (vistrel_main.cpp); the window tests build a
// variant of their own on top of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "platform/instance.h"
#include "platform/startup.h"
#include "viewer/app/command_line.h"

class CHelpWindowDlg;

class CVistrelApp : public wxApp {
public:
    // arguments: the program's, UTF-8 (see VistrelMain).
    explicit CVistrelApp(std::vector<std::string> arguments);
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

protected:
    // Called once the main window is made and before it is shown; what it returns lives until the
    // window has closed. The shipped program attaches nothing.
    virtual std::unique_ptr<wxEvtHandler> AttachToWindow(CHelpWindowDlg& window);

private:
    // A single plain argument: that help file, with its own title and first topic.
    bool OpenPlainFile(const std::string& file);
    // Finds options_.helpFile (located_); false after saying that it is missing.
    bool LocateHelpFile();
    bool Batch() const { return printAllAndEnd_ && !pdf_.empty(); }  // "-pdf FILE -printall"

    std::vector<std::string> arguments_;
    viewer::ViewerOptions options_;
    std::string located_;
    std::string pdf_;
    bool printAllAndEnd_ = false;
    bool handedOver_ = false;
    std::unique_ptr<platform::InstanceLock> lock_;
};

// main() of a Vistrel program running the application App. The arguments are taken as the system
// gives them (UTF-8 on posix, the wide command line on Windows), before wx reads them through the
// locale's character set, which at that moment is "C" and has no umlauts.
template <typename App>
int VistrelMain(int argc, char** argv) {
    // As wxIMPLEMENT_APP would: no assertion boxes in a release build.
    wxDISABLE_DEBUG_SUPPORT();
    wxApp::SetInstance(new App(platform::CommandLineArguments(argc, argv)));
    return wxEntry(argc, argv);
}
