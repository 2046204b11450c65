// The view and its window.
#include "builder/app/qzpatchstd_view.h"

#include <utility>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "builder/app/command_ids.h"
#include "builder/app/main_form.h"
#include "builder/document/qzpatchstd_doc.h"
#include "builder/pages/create_page.h"
#include "builder/pages/file_settings_page.h"
#include "builder/pages/main_sheet.h"
#include "builder/pages/texts_page.h"
#include "platform/file.h"

using namespace app;

namespace {

// The create page's index in the sheet.
constexpr int kCreatePage = 2;
// After a build from the command line with "quit" the program ends this much later.
constexpr int kQuitDelayMs = 1000;

// A Windows program starts with "MZ"; on this system it runs under Wine.
bool IsWindowsProgram(const std::string& path) {
    // The three results are tested in one chain, so Read runs only on a file that opened, and a
    // file that cannot be opened or read counts as no Windows program.
    platform::File file;
    char magic[2] = {};
    std::size_t got = 0;
    // The test got == 2 turns away an empty or one-byte file; a shell script, which starts with
    // "#!", fails on the letters and is started directly by Build.
    return file.Open(path, platform::File::Mode::Read) == platform::kOk &&
           file.Read(magic, sizeof magic, &got) == platform::kOk && got == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

}  // namespace

wxBEGIN_EVENT_TABLE(CQzPatchStdView, wxView)
    EVT_MENU(ID_BUILD, CQzPatchStdView::OnBuild)
    EVT_MENU(ID_BUILD_AND_RUN, CQzPatchStdView::OnBuildAndRun)
    EVT_MENU(ID_BUILD_FROM_COMMAND_LINE, CQzPatchStdView::OnBuildFromCommandLine)
    EVT_MENU(wxID_COPY, CQzPatchStdView::OnEditCommand)
    EVT_MENU(wxID_CUT, CQzPatchStdView::OnEditCommand)
    EVT_MENU(wxID_PASTE, CQzPatchStdView::OnEditCommand)
    EVT_MENU(wxID_UNDO, CQzPatchStdView::OnEditCommand)
    EVT_UPDATE_UI(wxID_SAVE, CQzPatchStdView::OnUpdateSave)
wxEND_EVENT_TABLE()

CQzPatchStdView::CQzPatchStdView(ViewContext context)
    : frame_(context.frame),
      quitAfterCommandLineBuild_(context.quitAfterCommandLineBuild),
      setExitCode_(std::move(context.setExitCode)) {}

CQzPatchStdDoc* CQzPatchStdView::Document() const { return static_cast<CQzPatchStdDoc*>(GetDocument()); }

CMainSheet* CQzPatchStdView::Sheet() const { return frame_ && frame_->Form() ? frame_->Form()->Sheet() : nullptr; }

bool CQzPatchStdView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    if (!frame_) return false;
    SetFrame(frame_.get());
    Activate(true);
    if (CMainSheet* sheet = Sheet()) sheet->SetDocument(Document());
    OnChangeFilename();
    return true;
}

// Sender and hint are ignored, so each update refreshes both pages from the project in full.
void CQzPatchStdView::OnUpdate(wxView*, wxObject*) {
    if (CMainSheet* sheet = Sheet()) {
        sheet->FilePage()->RefreshFromProject();
        sheet->TextsPage()->RefreshFromProject();
    }
}

bool CQzPatchStdView::OnClose(bool) {
    // The document closes first because it can refuse, for example when the user cancels the
    // question about unsaved changes. In that case nothing has been detached yet and the view goes
    // on working.
    if (!GetDocument()->Close()) return false;
    Activate(false);
    // The sheet stays for the next project; it only forgets this one.
    if (CMainSheet* sheet = Sheet()) sheet->SetDocument(nullptr);
    // The frame is the main window and outlives the project, so the view only lets go of it; the
    // deleteWindow argument is ignored and no window is destroyed here.
    SetFrame(nullptr);
    return true;
}

void CQzPatchStdView::OnChangeFilename() {
    if (!frame_ || !GetDocument()) return;
    frame_->SetTitle(GetDocument()->GetUserReadableName() + " - " + wxTheApp->GetAppDisplayName());
}

// Serves both menu commands; thenRun is the only difference between them. The create page is
// brought to the front before BuildPatch is called on it.
void CQzPatchStdView::Build(bool thenRun) {
    CMainSheet* sheet = Sheet();
    if (!sheet) return;
    sheet->ActivatePage(kCreatePage);
    CPatchErstellen* page = sheet->CreatePage();
    const pipeline::BuildResult result = page->BuildPatch();
    if (!thenRun || result == pipeline::BuildResult::kAlreadyRunning) return;
    // The built patch program in the build folder; on Linux a Windows program runs under Wine.
    const std::string program = page->Pipeline().BuildFolderFor(Document()->ProjectForBuild()) + "Setup.exe";
    if (!platform::Exists(program)) return;
    // The quotes keep a path with spaces together as one argument when wxExecute splits the
    // command line.
    const wxString quoted = "\"" + wxString::FromUTF8(program) + "\"";
    if (IsWindowsProgram(program)) {
        // Looks for "wine" in the folders of PATH; when none of them has it, the program is not
        // started and no message appears.
        wxPathList path;
        path.AddEnvList("PATH");
        if (!path.FindAbsoluteValidPath("wine").empty()) (void)wxExecute("wine " + quoted, wxEXEC_ASYNC);
        return;
    }
    (void)wxExecute(quoted, wxEXEC_ASYNC);
}

void CQzPatchStdView::BuildFromCommandLine() {
    CMainSheet* sheet = Sheet();
    if (!sheet) return;
    sheet->ActivatePage(kCreatePage);
    const pipeline::BuildResult result = sheet->CreatePage()->BuildPatch();
    if (setExitCode_) setExitCode_(result == pipeline::BuildResult::kStored ? 0 : 1);
    if (!quitAfterCommandLineBuild_) return;
    wxWeakRef<CMainFrame> frame = frame_;
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, frame](wxTimerEvent&) {
        timer->Stop();
        wxCommandEvent exit(wxEVT_MENU, ID_APP_EXIT);
        if (frame) wxPostEvent(frame.get(), exit);
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(kQuitDelayMs);
}

void CQzPatchStdView::OnBuild(wxCommandEvent&) { Build(false); }
void CQzPatchStdView::OnBuildAndRun(wxCommandEvent&) { Build(true); }
void CQzPatchStdView::OnBuildFromCommandLine(wxCommandEvent&) { BuildFromCommandLine(); }

void CQzPatchStdView::OnEditCommand(wxCommandEvent& event) {
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    if (!text) return;
    switch (event.GetId()) {
    case wxID_COPY: text->Copy(); break;
    case wxID_CUT: text->Cut(); break;
    case wxID_PASTE: text->Paste(); break;
    case wxID_UNDO:
        if (CMainFrame* frame = frame_.get(); !frame || !frame->Form()->UndoEdit(text)) text->Undo();
        break;
    default: break;
    }
}

// wx calls this while it refreshes command states, so Save follows the document's modified flag
// without being switched by hand.
void CQzPatchStdView::OnUpdateSave(wxUpdateUIEvent& event) { event.Enable(GetDocument()->IsModified()); }
