// CQzPatchStdView: the view of the project, holding the main sheet, and the commands it handles.
#pragma once

#include <wx/docview.h>

#include "layout/wx/form_view_layout.h"

#include <wx/weakref.h>

class CMainSheet;
class CQzPatchStdDoc;
class wxTextCtrl;

// The view's window (the empty dialog 101 with the sheet filling it), made once by the
// main window; every project's view uses it.
class CMainForm : public CFormViewLayout {
public:
    explicit CMainForm(wxWindow* parent);
    CMainSheet* Sheet() const { return sheet_; }

    // Undo in an edit field of the pages, as a Windows edit field has it: the text the field had
    // when it took the focus comes back, and undo once more brings the change back again. The
    // toolkit's own fields on GTK keep no undo. False when the field has nothing to undo.
    bool UndoEdit(wxTextCtrl* text);

private:
    void OnChildFocus(wxChildFocusEvent& event);

    CMainSheet* sheet_ = nullptr;
    wxWeakRef<wxTextCtrl> undoField_;
    wxString undoText_;
};

class CQzPatchStdView : public wxView {
public:
    CQzPatchStdView() = default;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    // The window title: the project's file name (or "Unbenannt") and the program's title.
    void OnChangeFilename() override;

    CQzPatchStdDoc* Document() const;
    CMainSheet* Sheet() const;
    // Copies the file settings page into the project (before a save).
    void CopyPagesToProject();
    // The build commands.
    void Build(bool thenRun);
    void BuildFromCommandLine();

private:
    void OnBuild(wxCommandEvent& event);
    void OnBuildAndRun(wxCommandEvent& event);
    void OnBuildFromCommandLine(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CQzPatchStdView);
    wxDECLARE_EVENT_TABLE();
};
