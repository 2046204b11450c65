// The window program's start-up in the order of the builder's start, its document template and recent files,
// the settings, and its exit.
#include "builder/app/qzpatchstd_app.h"

#include <functional>
#include <utility>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/init.h>

#include "builder/app/command_ids.h"
#include "builder/app/qzpatchstd_view.h"
#include "builder/app/recent_files.h"
#include "builder/app/settings_dialog.h"
#include "builder/pipeline/build_pipeline.h"  // the choices a build takes
#include "builder/choosers/choosers.h"
#include "builder/document/document_rules.h"
#include "builder/document/message_boxes.h"
#include "builder/document/qzpatchstd_doc.h"
#include "handover/help_viewer.h"
#include "platform/accessible.h"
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
    CDocManager(CQzPatchStdApp* app, app::RecentFiles* recent) : wxDocManager(0, false), app_(app), recent_(recent) {
        SetMaxDocsOpen(1);
        // While busy no new project, and no other one either: opening one would close the
        // project under the running build. These come before the framework's own handlers.
        for (int id : {static_cast<int>(wxID_NEW), static_cast<int>(wxID_OPEN)}) {
            Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!Busy()); }, id);
            Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
                if (!Busy()) event.Skip();
            }, id);
        }
    }

    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long, bool) override {
        choosers::FileChoice choice;
        choice.openMode = true;
        choice.initialPath = document::OpenDialogStart(app_->LastOpenFolder(), app_->Places().workFolder);
        choice.filter = choosers::kProjectOpenFilter;
        choice.title = choosers::kProjectOpenTitle;
        std::string chosen;
        if (count < 1 || !choosers::Current().ChooseFile(choice, &chosen)) {
            path.clear();
            return nullptr;
        }
        app_->SetLastOpenFolder(platform::FolderPart(chosen));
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
    bool Busy() const {
        const CMainFrame* frame = app_->MainFrame();
        return frame && frame->IsBusy();
    }

    void Refresh() {
        if (CMainFrame* frame = app_->MainFrame()) frame->RefreshRecentFiles(recent_->Entries());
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

    CQzPatchStdApp* app_;
    app::RecentFiles* recent_;
};

// The project's document type: documents and views made with what they need from the program.
class CDocTemplate : public wxDocTemplate {
public:
    CDocTemplate(wxDocManager* manager, std::function<wxDocument*()> makeDocument, std::function<wxView*()> makeView)
        : wxDocTemplate(manager, U("Dateityp QzPatchStd (*.QzPatchStd)"), "*.QzPatchStd", {}, "QzPatchStd",
                        "QzPatchStd.Document", U("QzPatchStd Document")),
          makeDocument_(std::move(makeDocument)),
          makeView_(std::move(makeView)) {}

protected:
    wxDocument* DoCreateDocument() override { return makeDocument_(); }
    wxView* DoCreateView() override { return makeView_(); }

private:
    std::function<wxDocument*()> makeDocument_;
    std::function<wxView*()> makeView_;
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
    document::InstallWxMessageBoxes();
    // Dialogs read as dialogs, message boxes by their captions.
    platform::UseAccessibleWindowRoles();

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
    // 2. to 5. Program folder and its places, settings file, update folder and standard texts came
    // with app::StartUp.
    loadLastProject_ = options_.settings.loadLastProject;
    deltaPacking_ = options_.settings.deltaPacking;

    // 7. The document template: documents and views get what they need from here.
    docManager_ = std::make_unique<CDocManager>(this, &Recent());
    DocumentContext documentContext;
    documentContext.workFolder = options_.places.workFolder;
    documentContext.setBusy = [this](bool busy) { SetBusy(busy); };
    new CDocTemplate(
        docManager_.get(), [documentContext] { return new CQzPatchStdDoc(documentContext); },
        [this] {
            ViewContext view;
            view.frame = frame_.get();
            view.quitAfterCommandLineBuild = QuitFlag();
            view.setExitCode = [this](int code) { SetExitCode(code); };
            return new CQzPatchStdView(std::move(view));
        });

    // 8. The main window, hidden until its placement is restored; its pages get what they need from here.
    pages::PageContext pageContext;
    pageContext.places = options_.places;
    pageContext.libraryCandidates = options_.libraryCandidates;
    pageContext.patcherResourceId = options_.patcherResourceId;
    pageContext.echoStatusLines = options_.echoStatusLines;
    pageContext.prepareBuild = [this](pipeline::BuildPipeline& pipeline) {
        pipeline.SetDeltaPacking(BuildDeltaPacking());
        pipeline.SetSigning(BuildSigning());
        pipeline.SetSelfTest(BuildSelfTest());
    };
    pageContext.setBusy = [this](bool busy) { SetBusy(busy); };
    frame_ = new CMainFrame(docManager_.get(), U(kTitle), pageContext);
    SetTopWindow(frame_.get());
    frame_->Bind(wxEVT_MENU, &CQzPatchStdApp::OnSettings, this, app::ID_SETTINGS);
    frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        OpenRecentFile(static_cast<std::size_t>(event.GetId() - app::kRecentFileFirstId));
    }, app::kRecentFileFirstId, app::kRecentFileLastId);
    frame_->RefreshRecentFiles(Recent().Entries());

    // 10. A new project, whatever the command line asked for.
    if (!docManager_->CreateNewDocument()) {
        frame_->Destroy();
        frame_.Release();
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

void CQzPatchStdApp::SetBusy(bool busy) {
    if (frame_) frame_->SetBusy(busy);
}

void CQzPatchStdApp::OnSettings(wxCommandEvent&) {
    CSettingsDialog dialog(frame_.get(), loadLastProject_, deltaPacking_ == pipeline::DeltaPacking::kXz,
                           profileOptions_);
    if (dialog.ShowModal() == wxID_OK) {
        SetLoadLastProject(dialog.LoadLastProject());
        SetDeltaPacking(dialog.PackWithLzma() ? pipeline::DeltaPacking::kXz : pipeline::DeltaPacking::kDeflate);
        SetProfileOptions(dialog.Options());
    }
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
        (void)document::BuilderMessage("Die Datei " + path + "\nkonnte nicht gefunden werden!", platform::BoxIcon::Error);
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
