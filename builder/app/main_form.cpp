// The view's window and its sheet.
#include "builder/app/main_form.h"

#include <wx/textctrl.h>

#include "builder/pages/main_sheet.h"

// Fills the view with the main sheet and gives its text fields a one-step undo: each focus change
// to another text field stores that field's text, and UndoEdit swaps the stored text with the
// current one.
CMainForm::CMainForm(wxWindow* parent, const pages::PageContext& context)
    : CFormViewLayout(parent, 101, {}, wxDefaultPosition, wxSize(550, 400)) {
    sheet_ = new CMainSheet(this, context);
    const layout::Margins none{0, 0, 0, 0};
    BeginGroup(layout::Orientation::Column, &none);
      AddWindow(sheet_);
    EndGroup(&none);
    sheet_->SizeToPages();
    Bind(wxEVT_CHILD_FOCUS, &CMainForm::OnChildFocus, this);
}

void CMainForm::OnChildFocus(wxChildFocusEvent& event) {
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    // Focus returning to the same field keeps the older text, so undo still reaches back to it.
    // The weak reference turns null when the field is destroyed.
    if (text && text != undoField_.get()) {
        undoField_ = text;
        undoText_ = text->GetValue();
    }
    event.Skip();
}

bool CMainForm::UndoEdit(wxTextCtrl* text) {
    if (!text || text != undoField_.get() || !text->IsEditable()) return false;
    const wxString now = text->GetValue();
    if (now == undoText_) return false;
    // Set like typing, so the page takes the text into the project.
    text->SetValue(undoText_);
    // Setting the text moves the cursor, so it is put at the end.
    text->SetInsertionPointEnd();
    // Keeping the replaced text is what makes a second undo bring it back.
    undoText_ = now;
    return true;
}
