// The window program's start-up in the order of the builder's start, its document template and recent files, and its exit.
#include "builder/app/qzpatchstd_app.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/init.h>

#include "builder/app/command_ids.h"
#include "builder/app/document_rules.h"
#include "builder/app/main_frame.h"
#include "builder/app/message_boxes.h"
#include "builder/app/qzpatchstd_doc.h"
#include "builder/app/qzpatchstd_view.h"
#include "builder/app/recent_files.h"
#include "builder/app/startup.h"
#include "builder/choosers/choosers.h"
#include "builder/project/project.h"
#include "handover/help_viewer.h"
#include "platform/file.h"
#include "platform/startup.h"  // WindowSystemAvailable

namespace {

// The profile's owner and program.
constexpr const char* kVendor = "Olvenar";
constexpr const char* kProgram = "QzPatchStd";
// The title of every window and of the framework's boxes.
constexpr const char* kTitle = "QzPatch Standard";
// The recent-file list's File1 is read with room for this many bytes.
constexpr std::size_t kRecentEntryBytes = 519;

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The framework's document management with the builder's dialogs and its recent-file list.
class CDocManager : public wxDocManager {
public:
    explicit CDocManager(app::RecentFiles* recent) : wxDocManager(0, false), recent_(recent) {
        SetMaxDocsOpen(1);
        // While busy no new project, and no other one either: opening one would close the
        // project under the running build. These come before the framework's own handlers.
        for (int id : {static_cast<int>(wxID_NEW), static_cast<int>(wxID_OPEN)}) {
            Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(!Busy()); }, id);
            Bind(wxEVT_MENU, [](wxCommandEvent& event) {
                if (!Busy()) event.Skip();
            }, id);
        }
    }

    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long, bool) override {
        CQzPatchStdApp& theApp = TheApp();
        choosers::FileChoice choice;
        choice.openMode = true;
        choice.initialPath = app::OpenDialogStart(theApp.LastOpenFolder(), theApp.Places().workFolder);
        choice.filter = choosers::kProjectOpenFilter;
        choice.title = choosers::kProjectOpenTitle;
        std::string chosen;
        if (count < 1 || !choosers::Current().ChooseFile(choice, &chosen)) {
            path.clear();
            return nullptr;
        }
        theApp.SetLastOpenFolder(platform::FolderPart(chosen));
        path = U(chosen);
        return templates[0];
    }

    wxDocument* CreateDocument(const wxString& path, long flags) override {
        wxDocument* document = wxDocManager::CreateDocument(path, flags);
        // After a failed open the window shows a new, untitled project.
        if (!document && GetDocuments().empty()) document = wxDocManager::CreateDocument(wxString(), wxDOC_NEW);
        return document;
    }

    wxString MakeNewDocumentName() override { return U("Unbenannt"); }

    void AddFileToHistory(const wxString& file) override {
        recent_->Add(file.utf8_string());
        Refresh();
    }
    void RemoveFileFromHistory(size_t index) override {
        recent_->Remove(index);
        Refresh();
    }
    size_t GetHistoryFilesCount() const override { return recent_->Entries().size(); }
    wxString GetHistoryFile(size_t index) const override {
        return index < recent_->Entries().size() ? U(recent_->Entries()[index]) : wxString();
    }

private:
    static bool Busy() {
        const CMainFrame* frame = TheApp().MainFrame();
        return frame && frame->IsBusy();
    }

    void Refresh() {
        if (CMainFrame* frame = TheApp().MainFrame()) frame->RefreshRecentFiles(recent_->Entries());
        if (wxConfigBase* config = wxConfigBase::Get(false)) {
            const wxString old = config->GetPath();
            config->SetPath(wxString("/") + app::RecentFiles::kSection);
            recent_->Save([config](const std::string& key, const std::string& value) {
                if (value.empty()) config->DeleteEntry(key);
                else config->Write(key, U(value));
            });
            config->SetPath(old);
            config->Flush();
        }
    }

    app::RecentFiles* recent_;
};

app::ProfileOptions ReadOptions(wxConfigBase& config) {
    return app::LoadProfileOptions([&config](const std::string& key) {
        wxString value;
        config.Read(wxString("/") + U(key), &value);
        return value.utf8_string();
    });
}

app::RecentFiles& Recent() {
    static app::RecentFiles recent;
    return recent;
}

}  // namespace

CQzPatchStdApp& TheApp() { return *static_cast<CQzPatchStdApp*>(wxApp::GetInstance()); }

CQzPatchStdApp::CQzPatchStdApp(AppOptions options) : options_(std::move(options)) {}

bool CQzPatchStdApp::OnInit() {
    SetAppName(kProgram);
    SetVendorName(kVendor);
    SetAppDisplayName(U(kTitle));
    wxInitAllImageHandlers();
    app::InstallWxMessageBoxes();

    // 1. The profile and its recent-file list of ten: the system's own place for the vendor and
    // the program (the registry key Software\Olvenar\QzPatchStd on Windows, ~/.QzPatchStd elsewhere).
    if (options_.profilePath.empty())
        wxConfigBase::Set(new wxConfig(kProgram, kVendor));
    else
        wxConfigBase::Set(new wxFileConfig(kProgram, kVendor, U(options_.profilePath), {}, wxCONFIG_USE_LOCAL_FILE));
    wxConfigBase* config = wxConfigBase::Get();
    Recent().Load([config](const std::string& key) {
        wxString value;
        config->Read(wxString("/") + app::RecentFiles::kSection + "/" + key, &value);
        return value.utf8_string();
    });
    profileOptions_ = ReadOptions(*config);
    // 2. to 5. Program folder, settings file, update folder, standard texts.
    if (options_.programFolder.empty()) options_.programFolder = app::ProgramFolder();
    if (options_.places.programFolder.empty())
        options_.places = pipeline::DecideProgramPlaces(options_.programFolder, true, {}, {});
    const app::BuilderSettings stored = app::ReadSettingsFile(app::SettingsFilePath(options_.places.settingsFolder));
    loadLastProject_ = stored.loadLastProject;
    deltaPacking_ = stored.deltaPacking;
    app::EmptyUpdateFolder(app::UpdateFolder(options_.places.updateBase));
    (void)project::StandardTexts();

    // 7. The document template.
    docManager_ = std::make_unique<CDocManager>(&Recent());
    new wxDocTemplate(docManager_.get(), U("Dateityp QzPatchStd (*.QzPatchStd)"), "*.QzPatchStd", {},
                      "QzPatchStd", "QzPatchStd.Document", U("QzPatchStd Document"), CLASSINFO(CQzPatchStdDoc),
                      CLASSINFO(CQzPatchStdView));

    // 8. The main window, hidden until its placement is restored.
    frame_ = new CMainFrame(docManager_.get(), U(kTitle));
    SetTopWindow(frame_);
    frame_->RefreshRecentFiles(Recent().Entries());

    // 10. A new project, whatever the command line asked for.
    if (!docManager_->CreateNewDocument()) {
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }

    // 11. Placement, show, accept dropped files.
    frame_->RestorePlacement();
    frame_->Show();
    frame_->DragAcceptFiles(true);

    // 12. The named project, or the last one.
    OpenStartProject();

    // 13. The build from the command line, once the window is on the screen.
    if (CompileFlag()) {
        CallAfter([this] {
            if (!frame_) return;
            wxCommandEvent build(wxEVT_MENU, app::ID_BUILD_FROM_COMMAND_LINE);
            build.SetEventObject(frame_);
            frame_->GetEventHandler()->ProcessEvent(build);
        });
    }
    return true;
}

void CQzPatchStdApp::SetProfileOptions(const app::ProfileOptions& options) {
    profileOptions_ = options;
    options_.commandLine.signing = pipeline::SigningSettings();
    options_.commandLine.selfTest = false;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config) return;
    app::SaveProfileOptions(options, [config](const std::string& key, const std::string& value) {
        config->Write(wxString("/") + U(key), U(value));
    });
    config->Flush();
}

void CQzPatchStdApp::OpenStartProject() {
    const std::string& named = options_.commandLine.projectFile;
    if (!named.empty()) {
        if (platform::Exists(named)) docManager_->CreateDocument(U(named), wxDOC_SILENT);
        return;
    }
    if (!loadLastProject_ || CompileFlag()) return;
    wxString last;
    wxConfigBase::Get()->Read(wxString("/") + app::RecentFiles::kSection + "/File1", &last);
    std::string path = last.utf8_string();
    if (path.size() > kRecentEntryBytes - 1) path.resize(kRecentEntryBytes - 1);
    if (!path.empty() && platform::Exists(path)) docManager_->CreateDocument(U(path), wxDOC_SILENT);
}

void CQzPatchStdApp::OpenRecentFile(std::size_t index) {
    if (index >= Recent().Entries().size() || (frame_ && frame_->IsBusy())) return;
    const std::string path = Recent().Entries()[index];
    if (!platform::Exists(path)) {
        // The framework's question whether to save comes first, as for any open.
        if (!docManager_->CloseDocuments(false)) return;
        (void)app::BuilderMessage("Die Datei " + path + "\nkonnte nicht gefunden werden!", platform::BoxIcon::Error);
        docManager_->RemoveFileFromHistory(index);
        docManager_->CreateDocument(wxString(), wxDOC_NEW);
        return;
    }
    if (!docManager_->CreateDocument(U(path), wxDOC_SILENT) || docManager_->GetCurrentDocument() == nullptr ||
        docManager_->GetCurrentDocument()->GetFilename() != U(path)) {
        for (std::size_t i = 0; i < Recent().Entries().size(); ++i)
            if (Recent().Entries()[i] == path) docManager_->RemoveFileFromHistory(i);
    }
}

int CQzPatchStdApp::OnExit() {
    // A help viewer started for this builder is asked to close with it.
    (void)handover::CloseRunningHelpViewer();
    // The settings file only when the settings dialog was confirmed.
    if (settingsChanged_)
        (void)app::WriteSettingsFile(app::SettingsFilePath(options_.places.settingsFolder),
                                     {loadLastProject_, deltaPacking_});
    docManager_.reset();
    delete wxConfigBase::Set(nullptr);
    return wxApp::OnExit();
}

app::ProfileOptions ReadProfileOptionsWithoutWindow(int argc, char** argv) {
    // A console application object is enough for the profile, and needs no display.
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return app::ProfileOptions();
    wxTheApp->SetAppName(kProgram);
    wxTheApp->SetVendorName(kVendor);
    wxConfig config(kProgram, kVendor);
    return ReadOptions(config);
}

bool RunWindowProgram(int argc, char** argv, AppOptions options, int* code) {
    if (!platform::WindowSystemAvailable()) return false;
    const bool compile = options.commandLine.compile;
    wxApp::SetInstance(new CQzPatchStdApp(std::move(options)));
    if (!wxEntryStart(argc, argv)) return false;
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = wxTheApp->OnRun();
        if (compile) result = TheApp().ExitCode();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    *code = result;
    return true;
}
