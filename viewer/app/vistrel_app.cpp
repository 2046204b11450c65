// CVistrelApp: reads the command line, takes the single instance or hands the topic over, and runs the window.
#include "viewer/app/vistrel_app.h"

#include <wx/config.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "handover/help_viewer.h"
#include "platform/file.h"
#include "platform/startup.h"
#include "viewer/chm/locator.h"
#include "viewer/ui/help_window.h"
#include "viewer/ui/web_native.h"

namespace {

const char kHelpFileMissing[] = "Die Hilfe-Datei konnte nicht gefunden werden";
// How often the running viewer looks for requests of other programs.
constexpr int kInstancePollMs = 50;

}  // namespace

bool CVistrelApp::OnInit() {
    // Library complaints go to stderr, never into a box that would hold the program open.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    // Options of our own: "-pdf FILE" sends every print to FILE without a dialog; "-printall"
    // prints every topic at start (to that file with -pdf) and ends.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-pdf" && i + 1 < arguments.size()) pdf_ = arguments[++i];
        else if (arguments[i] == "-printall") printAllAndEnd_ = true;
        else rest.push_back(arguments[i]);
    }
    const std::string switches = platform::IsSwitchArgument("/x") ? "/-" : "-";
    options_ = viewer::ParseViewerCommandLine(viewer::JoinArguments(rest), switches);

    bool existed = false;
    lock_ = platform::CreateInstanceLock(handover::kViewerLockName, &existed);
    if (existed) {
        // A viewer runs: it takes the topic over; nothing is shown here, whatever happens.
        (void)handover::HandTopicToRunningViewer(options_.topic);
        handedOver_ = true;
        return true;
    }
    viewer::ApplyViewerDefaults(platform::FolderPart(platform::ModulePath()), &options_);
    wxConfigBase::Set(OpenViewerProfile(platform::ModulePath()));
    viewer::LocatorPlaces places = viewer::LocatorPlaces::System();
    places.askAgain = [](const std::string& message) {
        return wxMessageBox(wxString::FromUTF8(message), "Vistrel", wxOK | wxCANCEL | wxICON_ERROR) == wxOK;
    };
    if (!viewer::LocateHelpFile(options_.helpFile, places, &located_)) {
        wxMessageBox(wxString::FromUTF8(kHelpFileMissing), wxString::FromUTF8(options_.title), wxOK | wxICON_WARNING);
        return false;
    }
    return true;
}

std::unique_ptr<wxEvtHandler> CVistrelApp::AttachToWindow(CHelpWindowDlg&) { return nullptr; }

int CVistrelApp::OnRun() {
    if (handedOver_) return 0;
    auto* window = new CHelpWindowDlg(options_, located_);
    if (!window->MainPane() || !window->MainPane()->Ok()) {
        window->Destroy();
        return 1;
    }
    SetTopWindow(window);
    if (!pdf_.empty()) window->MainPane()->SetPrintToFile(pdf_);
    std::unique_ptr<platform::InstanceServer> server = platform::StartInstanceServer(
        handover::kViewerLockName, handover::kViewerQuestion,
        [window](std::uint32_t message, std::intptr_t, std::intptr_t) { return window->HandleInstanceMessage(message); });
    wxTimer poll;
    if (server) {
        poll.Bind(wxEVT_TIMER, [&server](wxTimerEvent&) { server->Poll(); });
        poll.Start(kInstancePollMs);
    }
    std::unique_ptr<wxEvtHandler> attached = AttachToWindow(*window);
    int status = 0;
    if (printAllAndEnd_) {
        window->onPrintedAll = [window, &status](bool ok) {
            status = ok ? 0 : 1;
            window->CallAfter([window] { window->Close(); });
        };
        window->PrintAllOnceTheFirstPageLoads();
    }
    window->ShowModal();
    poll.Stop();
    server.reset();
    attached.reset();
    window->Destroy();
    // Let the window go before the program ends (its layout writes the placement then).
    DeletePendingObjects();
    return status;
}

int CVistrelApp::OnExit() {
    delete wxConfigBase::Set(nullptr);
    return wxApp::OnExit();
}
