// The settings dialog.
#include "builder/app/settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

// Only shows the two values it is given; nothing is stored here. The caller reads the getters
// after the dialog has ended with wxID_OK and saves the settings itself.
CSettingsDialog::CSettingsDialog(wxWindow* parent, bool loadLastProject, bool packWithLzma)
    : wxDialog(parent, 133, wxString::FromUTF8("Einstellungen")) {
    loadLast_ = new wxCheckBox(this, IDC_LOAD_LAST, wxString::FromUTF8("Letztes Dokument beim Start laden"));
    loadLast_->SetValue(loadLastProject);
    packLzma_ = new wxCheckBox(this, IDC_PACK_LZMA,
                               wxString::FromUTF8("Patch mit LZMA packen (kleinere Patch-Programme)"));
    packLzma_->SetValue(packWithLzma);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Abbrechen"));
    // Realize puts the buttons into the platform's usual order, so it has to follow the last
    // AddButton.
    buttons->Realize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(loadLast_, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(packLzma_, 0, wxALL, 12);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    // Centring uses the final size and therefore comes after the fit.
    CentreOnParent();
}

// Both getters read the check boxes directly, so they work only while the dialog object exists,
// and they return changed ticks even after a cancel.
bool CSettingsDialog::LoadLastProject() const { return loadLast_->GetValue(); }
bool CSettingsDialog::PackWithLzma() const { return packLzma_->GetValue(); }
