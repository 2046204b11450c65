// CFileEdit: an edit field with a browse button at its right end that also takes dropped files.
//
// The button, Ctrl with the full stop or the keypad's decimal key send the owner a browse
// notification (QZ_EVT_FILE_EDIT_BROWSE, id = the field's id); the owner runs its own choice.
// Text changes reach the owner as wxEVT_TEXT with the field's id, typing and drops alike.
#pragma once

#include <wx/panel.h>
#include <wx/textctrl.h>

wxDECLARE_EVENT(QZ_EVT_FILE_EDIT_BROWSE, wxCommandEvent);

class wxButton;

class CFileEdit : public wxPanel {
public:
    // readOnly: no typing (drops and choices still set the text); resolveLinks: a dropped
    // link is replaced by the path it points to.
    CFileEdit(wxWindow* parent, wxWindowID id, bool readOnly = false, bool resolveLinks = false);

    wxString GetValue() const { return text_->GetValue(); }
    // Sets the text and reports the change like typing.
    void SetValue(const wxString& value) { text_->SetValue(value); }
    // Sets the text without a change report.
    void ChangeValue(const wxString& value) { text_->ChangeValue(value); }
    wxTextCtrl* Text() const { return text_; }
    wxButton* BrowseButton() const { return button_; }
    bool Enable(bool enable = true) override;

    // Names the field as its label reads (linked to it) and the browse button by what it chooses,
    // for assistive programs.
    void NameFor(wxWindow* label, const wxString& fieldName, const wxString& buttonName);

    // Sends the browse notification, as the button does.
    void Browse();
    // What a dropped file does to the text.
    void DropFile(const wxString& path);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnText(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxTextCtrl* text_ = nullptr;
    wxButton* button_ = nullptr;
    bool resolveLinks_ = false;
};
