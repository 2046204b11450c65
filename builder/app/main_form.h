// CMainForm: the view's window, the empty dialog 101 with the main sheet filling it.
#pragma once

#include "builder/pages/page_context.h"
#include "layout/wx/form_view_layout.h"

#include <wx/weakref.h>

class CMainSheet;
class wxTextCtrl;

// Made once by the main window; every project's view uses it.
class CMainForm : public CFormViewLayout {
public:
    CMainForm(wxWindow* parent, const pages::PageContext& context);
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
