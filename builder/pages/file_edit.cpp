// The file edit field.
#include "builder/pages/file_edit.h"

#include <algorithm>  // std::max

#include <wx/button.h>
#include <wx/dnd.h>

#include "layout/wx/accessible_overlay.h"
#include "platform/fileops.h"

// Builds one field out of a text control and a button laid over it, and turns what happens in
// either into events carrying the panel's own id. Button and shortcut meet in Browse(), which only
// notifies the owner. Drops go through DropFile() into the text control, whose change events
// OnText() passes on.
wxDEFINE_EVENT(QZ_EVT_FILE_EDIT_BROWSE, wxCommandEvent);

namespace {

class FileDrop : public wxFileDropTarget {
public:
    // The field is borrowed: the text control owns this drop target and is itself a child of the
    // field.
    explicit FileDrop(CFileEdit* field) : field_(field) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
        // Of several files the first one counts.
        if (files.empty()) return false;
        field_->DropFile(files[0]);
        return true;
    }

private:
    CFileEdit* field_;
};

}  // namespace

CFileEdit::CFileEdit(wxWindow* parent, wxWindowID id, bool readOnly, bool resolveLinks)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      resolveLinks_(resolveLinks) {
    text_ = new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, readOnly ? wxTE_READONLY : 0);
    const int height = text_->GetBestSize().y;
    button_ = new wxButton(this, wxID_ANY, wxString::FromUTF8("…"), wxDefaultPosition, wxSize(height, height),
                           wxBU_EXACTFIT);
    button_->SetToolTip(wxString::FromUTF8("Auswählen (Strg+.)"));
    text_->SetDropTarget(new FileDrop(this));
    SetInitialSize(wxSize(200, height));
    text_->Bind(wxEVT_KEY_DOWN, &CFileEdit::OnKeyDown, this);
    text_->Bind(wxEVT_TEXT, &CFileEdit::OnText, this);
    button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
    Bind(wxEVT_SIZE, &CFileEdit::OnSize, this);
}

bool CFileEdit::Enable(bool enable) {
    const bool changed = wxPanel::Enable(enable);
    text_->Enable(enable);
    button_->Enable(enable);
    return changed;
}

void CFileEdit::OnSize(wxSizeEvent& event) {
    // The button takes the field's right end and the text the rest: side by side, not one over
    // the other, since a native edit control that takes the focus paints over a button laid
    // on it (Windows showed the button of the focused field only).
    const wxSize size = GetClientSize();
    const int side = size.y;
    text_->SetSize(0, 0, std::max(0, size.x - side), size.y);
    button_->SetSize(size.x - side, 0, side, size.y);
    event.Skip();
}

void CFileEdit::NameFor(wxWindow* label, const wxString& fieldName, const wxString& buttonName) {
    layout_wx::NameControl(text_, fieldName, label);
    layout_wx::NameControl(button_, buttonName);
}

void CFileEdit::Browse() {
    wxCommandEvent event(QZ_EVT_FILE_EDIT_BROWSE, GetId());
    event.SetEventObject(this);
    event.SetInt(1);  // the notify code of a browse request
    // Handled synchronously, so the owner's dialog has closed by the time Browse() returns.
    ProcessWindowEvent(event);
}

void CFileEdit::DropFile(const wxString& path) {
    const std::string chosen = path.utf8_string();
    // SetValue rather than ChangeValue, so that a drop is reported to the owner as a change.
    SetValue(wxString::FromUTF8(resolveLinks_ ? platform::FinalPath(chosen) : chosen));
}

void CFileEdit::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.ControlDown() && (key == '.' || key == WXK_NUMPAD_DECIMAL)) {
        Browse();
        return;
    }
    event.Skip();
}

// The inner event is not skipped and ends here; otherwise the owner would get a second one under
// the text control's id.
void CFileEdit::OnText(wxCommandEvent& event) {
    wxCommandEvent forwarded(wxEVT_TEXT, GetId());
    forwarded.SetEventObject(this);
    forwarded.SetString(event.GetString());
    ProcessWindowEvent(forwarded);
}
