// The registry value chooser.
#include "builder/choosers/registry_value_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/registry.h"

namespace {

// The program's texts are UTF-8, including the German labels here, so they are converted
// explicitly and do not depend on the system's locale.
wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The order matters: the constructor falls back to index 2, HKEY_LOCAL_MACHINE.
constexpr const char* kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                  "HKEY_CURRENT_CONFIG"};
// Room for a folder path, as the patcher reads it.
constexpr std::size_t kPreviewChars = 1024;

}  // namespace

CRegistryValueDialog::CRegistryValueDialog(wxWindow* parent, const std::string& start)
    : wxDialog(parent, wxID_ANY, U("Registry-Wert wählen"), wxDefaultPosition, wxSize(560, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    hive_ = new wxChoice(this, wxID_ANY);
    for (const char* hive : kHives) hive_->Append(hive);
    key_ = new wxTextCtrl(this, wxID_ANY);
    value_ = new wxTextCtrl(this, wxID_ANY);
    current_ = new wxStaticText(this, wxID_ANY, {});
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(520, 180),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    list_->AppendColumn(U("Schlüssel"), wxLIST_FORMAT_LEFT, 360);
    list_->AppendColumn(U("Wert"), wxLIST_FORMAT_LEFT, 150);
    // The rows are inserted in the order of stored_, and OnPick uses the row number as an index
    // into it. Sorting or filtering the list would break that link.
    stored_ = platform::ListRegistryStoreValues();
    for (const auto& entry : stored_) {
        const long row = list_->InsertItem(list_->GetItemCount(),
                                           U(entry.key.empty() ? entry.hive : entry.hive + "\\" + entry.key));
        // "(Standard)" is only the display text of a default value; stored_ keeps the empty name,
        // and OnPick puts that into the field.
        list_->SetItem(row, 1, U(entry.value.empty() ? "(Standard)" : entry.value));
    }

    platform::RegistryValuePath path{"HKEY_LOCAL_MACHINE", {}, {}};
    (void)platform::SplitRegistryValuePath(start, &path);
    platform::RegistryRoot root;
    // The hive is turned into a root and back into its name, so the text searched for is the one
    // RegistryRootName gives. An unknown hive selects HKEY_LOCAL_MACHINE.
    hive_->SetSelection(platform::RegistryRootFromName(path.hive, &root)
                            ? hive_->FindString(platform::RegistryRootName(root))
                            : 2);
    key_->ChangeValue(U(path.key));
    value_->ChangeValue(U(path.value));

    auto* grid = new wxFlexGridSizer(2, 6, 6);
    // The second column takes the extra width, so the input fields grow with the window while the
    // labels keep theirs.
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, U("Hauptschlüssel:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(hive_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, U("Schlüssel:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(key_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, U("Wertname:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(value_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, U("Inhalt:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(current_, 1, wxEXPAND);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Abbrechen"));
    buttons->Realize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, U("Vorhandene Werte:")), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    // With proportion 1 the list alone takes the extra height when the dialog is enlarged.
    column->Add(list_, 1, wxEXPAND | wxALL, 8);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    // The sizer is set without a fit, which keeps the 560 x 420 size given to the base class;
    // Layout then places the controls in it.
    SetSizer(column);
    Layout();
    CentreOnParent();

    // The handlers are bound after the fields have been filled, so building the dialog causes no
    // lookups until the single ShowCurrent at the end.
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CRegistryValueDialog::OnPick, this);
    // Each edit of the key or the name looks the value up again, so the content line follows the
    // typing.
    for (wxTextCtrl* field : {key_, value_}) field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowCurrent(); });
    hive_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowCurrent(); });
    ShowCurrent();
}

void CRegistryValueDialog::OnPick(wxListEvent& event) {
    const long row = event.GetIndex();
    if (row < 0 || row >= static_cast<long>(stored_.size())) return;
    const auto& entry = stored_[static_cast<std::size_t>(row)];
    hive_->SetSelection(hive_->FindString(entry.hive));
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT. Otherwise the lookup would already run
    // with the new key and the old value name; ShowCurrent runs once after all three fields are
    // set.
    key_->ChangeValue(U(entry.key));
    value_->ChangeValue(U(entry.value));
    ShowCurrent();
}

// Takes the path from the controls, not from stored_, so it also shows values that were typed in
// and are not in the list.
void CRegistryValueDialog::ShowCurrent() {
    platform::RegistryValuePath path{hive_->GetStringSelection().utf8_string(), key_->GetValue().utf8_string(),
                                     value_->GetValue().utf8_string()};
    platform::RegistryRoot root;
    std::string text;
    // The "||" keeps the read from running with a root that was not set. An unknown hive and a
    // failed read both show the same text.
    if (!platform::RegistryRootFromName(path.hive, &root) ||
        platform::ReadRegistryText(root, path.key, path.value, kPreviewChars, &text) != platform::kOk)
        text = "(nicht vorhanden)";
    current_->SetLabel(U(text));
}

// Joins what the fields hold at the moment of the call, without checking that the value exists, so
// a path can be chosen before its value has been created.
std::string CRegistryValueDialog::Value() const {
    return platform::JoinRegistryValuePath(
        {hive_->GetStringSelection().utf8_string(), key_->GetValue().utf8_string(), value_->GetValue().utf8_string()});
}
