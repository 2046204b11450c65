// CVistrelApp: reads the command line, takes the single instance or hands the topic over, and runs the window.
#include "viewer/app/vistrel_app.h"

#include <cstdio>
#include <filesystem>

#include <wx/config.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "handover/help_viewer.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/startup.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/system_records.h"
#include "viewer/ui/help_window.h"
#include "viewer/ui/web_native.h"

namespace {

const char kHelpFileMissing[] = "Die Hilfe-Datei konnte nicht gefunden werden";
const char kTopicLeftOut[] = "Thema nicht lesbar, nicht gedruckt: ";
const char kNotAllPrinted[] = "Nicht alle Themen wurden gedruckt: ";
const char kNoPdfHere[] = "In eine PDF-Datei drucken geht hier nicht: ";
// How often the running viewer looks for requests of other programs.
constexpr int kInstancePollMs = 50;

// A batch run's boxes: lines on stderr, as a console program reports.
void ToStderr(const std::string& utf8) {
    std::fprintf(stderr, "%s%s", utf8.c_str(), !utf8.empty() && utf8.back() == '\n' ? "" : "\n");
    std::fflush(stderr);
}

}  // namespace

CVistrelApp::CVistrelApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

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
    // "Vistrel file.chm": a reader opens a help file of their own, at its first topic. Such a
    // window is nobody's hand-over partner: it takes no part in the single instance.
    if (rest.size() == 1 && !platform::IsSwitchArgument(rest[0])) return OpenPlainFile(rest[0]);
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
    return LocateHelpFile();
}

bool CVistrelApp::OpenPlainFile(const std::string& file) {
    options_.helpFile = file;
    wxConfigBase::Set(OpenViewerProfile(platform::ModulePath()));
    // The window's title until the file's own is known.
    options_.title = platform::BaseName(file);
    if (!LocateHelpFile()) return false;
    viewer::HelpFile help;
    if (!help.Open(located_)) {
        ToStderr("   *** ERROR ***\n");
        return false;
    }
    const viewer::SystemRecords records = viewer::ReadSystemRecords(help);
    if (!records.title.empty())
        options_.title = platform::IsUtf8(records.title) ? records.title : platform::Cp1252ToUtf8(records.title);
    options_.topic = records.defaultTopic;
    options_.homePage = records.defaultTopic;
    return true;
}

bool CVistrelApp::LocateHelpFile() {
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
    return true;
}

std::unique_ptr<wxEvtHandler> CVistrelApp::AttachToWindow(CHelpWindowDlg&) { return nullptr; }

int CVistrelApp::OnRun() {
    if (handedOver_) return 0;
    if (Batch() && !CanPrintToPdf()) {
        ToStderr(kNoPdfHere + pdf_);
        return 1;
    }
    auto* window = new CHelpWindowDlg(options_, located_);
    if (!window->MainPane() || !window->MainPane()->Ok()) {
        window->Destroy();
        return 1;
    }
    SetTopWindow(window);
    if (!pdf_.empty()) window->MainPane()->SetPrintToFile(pdf_);
    std::unique_ptr<platform::InstanceServer> server;
    if (lock_)
        server = platform::StartInstanceServer(
            handover::kViewerLockName, handover::kViewerQuestion,
            [window](std::uint32_t message, std::intptr_t, std::intptr_t) { return window->HandleInstanceMessage(message); });
    wxTimer poll;
    if (server) {
        poll.Bind(wxEVT_TIMER, [&server](wxTimerEvent&) { server->Poll(); });
        poll.Start(kInstancePollMs);
    }
    std::unique_ptr<wxEvtHandler> attached = AttachToWindow(*window);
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
