// CVistrelApp: the command line, the single instance, the hand-over and the main window's life.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "platform/file.h"
#include "platform/help_viewer.h"
#include "platform/instance.h"
#include "platform/startup.h"
#include "viewer/app/command_line.h"
#include "viewer/chm/locator.h"
#include "viewer/ui/help_window.h"
#include "viewer/ui/test_driver.h"
#include "viewer/ui/webkit_native.h"

namespace {

const char kHelpFileMissing[] = "Die Hilfe-Datei konnte nicht gefunden werden";
const char kTopicLeftOut[] = "Thema nicht lesbar, nicht gedruckt: ";
const char kNotAllPrinted[] = "Nicht alle Themen wurden gedruckt: ";

// A batch run's boxes: lines on stderr, as a console program reports.
void ToStderr(const std::string& utf8) {
    std::fprintf(stderr, "%s%s", utf8.c_str(), !utf8.empty() && utf8.back() == '\n' ? "" : "\n");
    std::fflush(stderr);
}
// How often the running viewer looks for requests of other programs.
constexpr int kInstancePollMs = 50;

}  // namespace

class CVistrelApp : public wxApp {
public:
    explicit CVistrelApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    std::vector<std::string> arguments_;  // UTF-8, as main() got them
    viewer::ViewerOptions options_;
    std::string located_;
    std::string pdf_;
    bool printAllAndEnd_ = false;
    bool Batch() const { return printAllAndEnd_ && !pdf_.empty(); }
    bool handedOver_ = false;
    std::unique_ptr<platform::InstanceLock> lock_;
};

bool CVistrelApp::OnInit() {
    // Library complaints go to stderr, never into a box that would hold the program open.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const std::vector<std::string>& arguments = arguments_;
    // Options of our own: "-pdf FILE" sends every print to FILE without a dialog; "-printall"
    // prints every topic at start (to that file with -pdf) and ends.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-pdf" && i + 1 < arguments.size()) {
            // The print operation takes a file address: a relative path is taken from here.
            std::error_code error;
            const std::filesystem::path full = std::filesystem::absolute(std::filesystem::u8path(arguments[++i]), error);
            pdf_ = error ? arguments[i] : full.u8string();
        }
        else if (arguments[i] == "-printall") printAllAndEnd_ = true;
        else rest.push_back(arguments[i]);
    }
    const std::string switches = platform::IsSwitchArgument("/x") ? "/-" : "-";
    options_ = viewer::ParseViewerCommandLine(viewer::JoinArguments(rest), switches);

    bool existed = false;
    lock_ = platform::CreateInstanceLock(platform::kViewerLockName, &existed);
    if (existed) {
        // A viewer runs: it takes the topic over; nothing is shown here, whatever happens.
        (void)platform::HandTopicToRunningViewer(options_.topic);
        handedOver_ = true;
        return true;
    }
    viewer::ApplyViewerDefaults(platform::FolderPart(platform::ModulePath()), &options_);
    wxConfigBase::Set(OpenViewerProfile(platform::ModulePath()));
    viewer::LocatorPlaces places = viewer::LocatorPlaces::System();
    places.askAgain = [this](const std::string& message) {
        if (Batch()) {
            ToStderr(message);
            return false;
        }
        return wxMessageBox(wxString::FromUTF8(message), "Vistrel", wxOK | wxCANCEL | wxICON_ERROR) == wxOK;
    };
    if (!viewer::LocateHelpFile(options_.helpFile, places, &located_)) {
        if (Batch()) {
            ToStderr(kHelpFileMissing);
            return false;
        }
        wxMessageBox(wxString::FromUTF8(kHelpFileMissing), wxString::FromUTF8(options_.title), wxOK | wxICON_WARNING);
        return false;
    }
    if (!pdf_.empty()) CHHCtrl::SetPrintToFile(pdf_);
    return true;
}

int CVistrelApp::OnRun() {
    if (handedOver_) return 0;
    auto* window = new CHelpWindowDlg(options_, located_);
    if (!window->MainPane() || !window->MainPane()->Ok()) {
        window->Destroy();
        return 1;
    }
    SetTopWindow(window);
    std::unique_ptr<platform::InstanceServer> server = platform::StartInstanceServer(
        platform::kViewerLockName,
        [window](std::uint32_t message, std::intptr_t, std::intptr_t) { return window->HandleInstanceMessage(message); });
    wxTimer poll;
    if (server) {
        poll.Bind(wxEVT_TIMER, [&server](wxTimerEvent&) { server->Poll(); });
        poll.Start(kInstancePollMs);
    }
    std::unique_ptr<CTestDriver> driver;
    if (const char* script = std::getenv("QZ_VISTREL_TEST"))
        driver = std::make_unique<CTestDriver>(window, script, std::getenv("QZ_VISTREL_SHOTS") ? std::getenv("QZ_VISTREL_SHOTS") : ".");
    int status = 0;
    if (Batch()) {
        window->messageSink = [](const wxString& text) { ToStderr(text.utf8_string()); };
        window->onTopicLeftOut = [](const std::string& entry) { ToStderr(kTopicLeftOut + entry); };
    }
    if (printAllAndEnd_) {
        window->onPrintedAll = [this, window, &status](bool ok) {
            status = ok ? 0 : 1;
            if (!ok && Batch()) ToStderr(kNotAllPrinted + pdf_);
            window->CallAfter([window] { window->Close(); });
        };
        // Once the first page of the help file has loaded, or failed to (a topic the file
        // lacks, or none given): not the browser's about:blank before it.
        auto start = [window](wxWebViewEvent& e) {
            e.Skip();
            static bool started = false;
            if (started || !e.GetURL().StartsWith("its:")) return;
            started = true;
            window->CallAfter([window] { window->PrintAllTopics(false); });
        };
        window->MainPane()->Browser()->Bind(wxEVT_WEBVIEW_LOADED, start);
        window->MainPane()->Browser()->Bind(wxEVT_WEBVIEW_ERROR, start);
    }
    window->ShowModal();
    poll.Stop();
    server.reset();
    driver.reset();
    window->Destroy();
    // Let the window go before the program ends (its layout writes the placement then).
    DeletePendingObjects();
    return status;
}

int CVistrelApp::OnExit() {
    delete wxConfigBase::Set(nullptr);
    return wxApp::OnExit();
}

// The arguments are taken as the system gives them, before wx turns them into its strings through
// the locale's character set (which at that moment is "C" and has no umlauts).
int main(int argc, char** argv) {
    // As wxIMPLEMENT_APP would: no assertion boxes in the shipped program.
    wxDISABLE_DEBUG_SUPPORT();
    wxApp::SetInstance(new CVistrelApp(platform::CommandLineArguments(argc, argv)));
    return wxEntry(argc, argv);
}
