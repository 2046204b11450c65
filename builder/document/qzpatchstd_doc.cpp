// The document: project file operations, the save dialogs, the question on close.
#include "builder/document/qzpatchstd_doc.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "builder/choosers/choosers.h"
#include "builder/document/document_rules.h"
#include "builder/document/message_boxes.h"
#include "builder/pipeline/messages.h"  // kApplicationTitle
#include "builder/project/project_file.h"
#include "package/script.h"
#include "platform/file.h"

namespace {

// Fits BuilderMessage to the callback that loading and saving a project take: those messages only
// inform, so the answer is dropped.
void ShowProjectMessage(const std::string& text, platform::BoxIcon icon) { (void)document::BuilderMessage(text, icon); }

// Wait cursor, close command and "&Neu" disabled for as long as it lives.
class BusyScope {
public:
    // Constructor and destructor form the pair, so an early return or an exception inside the
    // scope still ends the busy state.
    explicit BusyScope(CQzPatchStdDoc* document) : document_(document) { document_->SetBusy(true); }
    ~BusyScope() { document_->SetBusy(false); }
    // A copy would end the busy state a second time and unbalance the cursor calls.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CQzPatchStdDoc* document_;
};

}  // namespace

// Mirror of SetFileSettings: a field added to one must be added to the other, or the page would
// lose it on the way through.
FileSettings CQzPatchStdDoc::GetFileSettings() const {
    FileSettings settings;
    settings.fileName = project_.fileName;
    settings.fixPath = project_.fixPath;
    settings.regPath = project_.regPath;
    settings.installDir = project_.installDir;
    settings.oldFileName = project_.oldFileName;
    settings.newFileName = project_.newFileName;
    settings.installPathType = project_.installPathType;
    return settings;
}

// Copies without touching the modified flag; a caller that makes a real change calls MarkModified
// as well.
void CQzPatchStdDoc::SetFileSettings(const FileSettings& settings) {
    project_.fileName = settings.fileName;
    project_.fixPath = settings.fixPath;
    project_.regPath = settings.regPath;
    project_.installDir = settings.installDir;
    project_.oldFileName = settings.oldFileName;
    project_.newFileName = settings.newFileName;
    project_.installPathType = settings.installPathType;
}

void CQzPatchStdDoc::SetOwnText(int n, const std::string& text) {
    // An index outside the list is ignored. The negative test has to come before the cast, which
    // would turn -1 into a huge index.
    if (n < 0 || n >= static_cast<int>(project_.texts.size())) return;
    // Every text is one line of the patch script.
    project_.texts[static_cast<std::size_t>(n)] = package::EscapeScriptValue(text);
}

void CQzPatchStdDoc::SetTextSelection(int n, std::int32_t selection) {
    if (n >= 0 && n < static_cast<int>(project_.textSelections.size())) project_.textSelections[static_cast<std::size_t>(n)] = selection;
}

std::string CQzPatchStdDoc::PathName() const { return GetFilename().utf8_string(); }

std::string CQzPatchStdDoc::Resolved(const std::string& path) const {
    return project::ResolveProjectPath(PathName(), path);
}

// Returns a project of its own with the paths resolved; project_ keeps its relative paths, and
// these are what a save writes.
project::Project CQzPatchStdDoc::ProjectForBuild() const {
    return project::WithPathsResolved(project_, PathName());
}

// wx counts the begin and end calls of the busy cursor, so each call with true needs exactly one
// with false. The callback is optional.
void CQzPatchStdDoc::SetBusy(bool busy) {
    if (context_.setBusy) context_.setBusy(busy);
    if (busy) wxBeginBusyCursor();
    else wxEndBusyCursor();
}

bool CQzPatchStdDoc::DeleteContents() {
    project_.Reset();
    UpdateAllViews();
    return true;
}

bool CQzPatchStdDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument()) return false;
    project_.Reset();
    UpdateAllViews();
    // Comes after the views' refresh, so a change flagged while they fill their fields does not
    // leave the new project modified.
    Modify(false);
    return true;
}

bool CQzPatchStdDoc::OnOpenDocument(const wxString& filename) {
    const std::string path = filename.utf8_string();
    bool loaded = false;
    {
        // The inner block ends the busy state before the title and file name are set, on success
        // and failure alike.
        BusyScope busy(this);
        project_.Reset();
        loaded = project::LoadProjectFile(path, &project_, ShowProjectMessage);
        // Whatever a failed load left in the project is cleared before the views read it, so they
        // show an empty project and not half of one.
        if (!loaded) project_.Reset();
        UpdateAllViews();
    }
    if (!loaded) return false;
    SetTitle(wxFileNameFromPath(filename));
    // The second argument tells the views about the new name.
    SetFilename(filename, true);
    Modify(false);
    SetDocumentSaved(true);
    return true;
}

bool CQzPatchStdDoc::OnSaveDocument(const wxString& filename) {
    const std::string path = filename.utf8_string();
    bool saved = false;
    {
        BusyScope busy(this);
        // The pages gave the project every change as it was made. A read-only project
        // file is refused with its message, as every failed save.
        saved = project::SaveProjectFile(path, project_, ShowProjectMessage);
    }
    // After a failed save the modified flag, title and file name stay as they were, so the changes
    // still count as unsaved.
    if (!saved) return false;
    Modify(false);
    SetTitle(wxFileNameFromPath(filename));
    SetFilename(filename, true);
    SetDocumentSaved(true);
    return true;
}

bool CQzPatchStdDoc::Save() {
    const std::string path = PathName();
    if (document::SaveNeedsDialog(path)) return SaveAs();
    // The path has just been found usable, so the file is written without any dialog.
    return OnSaveDocument(GetFilename());
}

bool CQzPatchStdDoc::SaveAs() {
    choosers::FileChoice choice;
    choice.openMode = false;
    choice.initialPath = document::SaveDialogStart(context_.workFolder);
    // Projects have their own folder in the program folder; the first save makes it.
    (void)platform::CreateFolder(choice.initialPath);
    choice.filter = document::SaveDialogFilter();
    std::string chosen;
    // Cancelling counts as not saved. OnSaveModified relies on this false to keep the project
    // open.
    if (!choosers::Current().ChooseFile(choice, &chosen)) return false;
    // The name is completed before the save, so the file, the document's path and the history
    // entry all carry the same one.
    const std::string path = project::WithProjectExtension(chosen);
    if (!OnSaveDocument(wxString::FromUTF8(path))) return false;
    // Reached only after a successful save, so the history gets no file that was never written. A
    // document may have no manager.
    if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(wxString::FromUTF8(path));
    return true;
}

bool CQzPatchStdDoc::OnSaveModified() {
    if (!IsModified()) return true;
    platform::BoxRequest request;
    request.caption = pipeline::kApplicationTitle;
    request.text = "Änderungen in " + GetUserReadableName().utf8_string() + " speichern?";
    request.icon = platform::BoxIcon::Warning;
    request.buttons = platform::BoxButtons::YesNoCancel;
    // True lets the framework go on and drop the project, false stops it. Yes passes on the result
    // of the save, so a cancelled save dialog or a failed write also stops the close.
    switch (platform::ShowMessageBox(request)) {
    case platform::BoxAnswer::Yes: return Save();
    // Clearing the flag gives the changes up, so the question does not come again for them.
    case platform::BoxAnswer::No: Modify(false); return true;
    default: return false;
    }
}
