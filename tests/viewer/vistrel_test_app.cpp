// The viewer's test variant: the shipped application with the window tests' script driver on its
// window. QZ_VISTREL_TEST names the script, QZ_VISTREL_SHOTS the folder for its screenshots;
// VISTREL_NO_BALLOON leaves the start-up hint out.
#include <cstdlib>
#include <memory>

#include <wx/image.h>

#include "tests/viewer/test_driver.h"
#include "viewer/app/vistrel_app.h"
#include "viewer/ui/help_window.h"

class CTestVistrelApp : public CVistrelApp {
public:
    using CVistrelApp::CVistrelApp;

protected:
    std::unique_ptr<wxEvtHandler> AttachToWindow(CHelpWindowDlg& window) override {
        if (std::getenv("VISTREL_NO_BALLOON")) window.SetStartupHint(false);
        const char* script = std::getenv("QZ_VISTREL_TEST");
        if (!script) return nullptr;
        wxImage::AddHandler(new wxPNGHandler);
        const char* shots = std::getenv("QZ_VISTREL_SHOTS");
        return std::make_unique<CTestDriver>(&window, script, shots ? shots : ".");
    }
};

int main(int argc, char** argv) { return VistrelMain<CTestVistrelApp>(argc, argv); }
