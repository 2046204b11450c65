// The settings dialog.
#include "builder/app/settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "builder/choosers/choosers.h"
#include "builder/document/message_boxes.h"
#include "builder/pages/file_edit.h"
#include "layout/wx/accessible_overlay.h"

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The choices of IDC_PASSWORD_KIND, in order.
enum PasswordKind { kFromFile = 0, kFromEnvironment = 1 };

}  // namespace

CSettingsDialog::CSettingsDialog(wxWindow* parent, bool loadLastProject, bool packWithLzma,
                                 const app::ProfileOptions& options)
    : wxDialog(parent, 133, U("Einstellungen")) {
    loadLast_ = new wxCheckBox(this, IDC_LOAD_LAST, U("Letztes Dokument beim Start laden"));
    loadLast_->SetValue(loadLastProject);
    packLzma_ = new wxCheckBox(this, IDC_PACK_LZMA, U("Patch mit LZMA packen (kleinere Patch-Programme)"));
    packLzma_->SetValue(packWithLzma);
    selfTest_ = new wxCheckBox(this, IDC_SELF_TEST, U("Patch-Programm vor dem Speichern testen"));
    selfTest_->SetValue(options.selfTest);

    auto* signing = new wxStaticBoxSizer(wxVERTICAL, this, U("Patch-Programm signieren"));
    wxWindow* box = signing->GetStaticBox();
    sign_ = new wxCheckBox(box, IDC_SIGN, U("Patch-Programm signieren"));
    sign_->SetValue(options.sign);
    certificate_ = new CFileEdit(box, IDC_CERTIFICATE);
    certificate_->ChangeValue(U(options.signing.certificate));
    certificate_->SetMinSize(wxSize(360, -1));
    Bind(QZ_EVT_FILE_EDIT_BROWSE, [this](wxCommandEvent&) {
        choosers::FileChoice choice;
        choice.initialPath = Utf8(certificate_->GetValue());
        choice.filter = "Zertifikate (*.p12;*.pfx)|*.p12;*.pfx|Alle Dateien (*.*)|*.*||";
        choice.title = "Zertifikat wählen";
        std::string chosen;
        if (choosers::Current().ChooseFile(choice, &chosen)) certificate_->SetValue(U(chosen));
    }, IDC_CERTIFICATE);
    const wxString kinds[] = {U("Datei"), U("Umgebungsvariable")};
    passwordKind_ = new wxChoice(box, IDC_PASSWORD_KIND, wxDefaultPosition, wxDefaultSize, 2, kinds);
    const std::string& source = options.signing.passwordSource;
    const std::string envPrefix = pipeline::kPasswordFromEnvironment, filePrefix = pipeline::kPasswordFromFile;
    const bool fromEnvironment = source.compare(0, envPrefix.size(), envPrefix) == 0;
    passwordKind_->SetSelection(fromEnvironment ? kFromEnvironment : kFromFile);
    const std::size_t prefix = fromEnvironment ? envPrefix.size()
                               : source.compare(0, filePrefix.size(), filePrefix) == 0 ? filePrefix.size()
                                                                                       : 0;
    passwordSource_ = new wxTextCtrl(box, IDC_PASSWORD_SOURCE, U(source.substr(prefix)));
    timestamp_ = new wxTextCtrl(box, IDC_TIMESTAMP, U(options.signing.timestampUrl));

    auto* fields = new wxFlexGridSizer(2, 6, 6);
    fields->AddGrowableCol(1);
    auto* certificateLabel = new wxStaticText(box, wxID_ANY, U("Zertifikat (PKCS#12):"));
    fields->Add(certificateLabel, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(certificate_, 1, wxEXPAND);
    auto* password = new wxBoxSizer(wxHORIZONTAL);
    password->Add(passwordKind_, 0, wxRIGHT, 6);
    password->Add(passwordSource_, 1, wxEXPAND);
    auto* passwordLabel = new wxStaticText(box, wxID_ANY, U("Kennwort aus:"));
    fields->Add(passwordLabel, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(password, 1, wxEXPAND);
    auto* timestampLabel = new wxStaticText(box, wxID_ANY, U("Zeitstempel-Adresse (optional):"));
    fields->Add(timestampLabel, 0, wxALIGN_CENTER_VERTICAL);
    // Fields read as their labels.
    certificate_->NameFor(certificateLabel, certificateLabel->GetLabel(), U("Zertifikat auswählen"));
    layout_wx::NameControl(passwordKind_, passwordLabel->GetLabel(), passwordLabel);
    layout_wx::NameControl(passwordSource_, U("Kennwort: Datei oder Umgebungsvariable"), passwordLabel);
    layout_wx::NameControl(timestamp_, timestampLabel->GetLabel(), timestampLabel);
    fields->Add(timestamp_, 1, wxEXPAND);
    signing->Add(sign_, 0, wxALL, 6);
    signing->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    sign_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableSigningFields(); });
    EnableSigningFields();

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Abbrechen"));
    buttons->Realize();
    // Signing needs a certificate and the password's source; the dialog stays until both are there.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (sign_->GetValue() &&
            (certificate_->GetValue().empty() || passwordSource_->GetValue().empty())) {
            (void)document::BuilderMessage("Zum Signieren fehlen das Zertifikat oder die Herkunft des Kennworts!",
                                      platform::BoxIcon::Warning);
            return;
        }
        event.Skip();
    });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(loadLast_, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(packLzma_, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(selfTest_, 0, wxALL, 12);
    column->Add(signing, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    CentreOnParent();
}

void CSettingsDialog::EnableSigningFields() {
    const bool on = sign_->GetValue();
    for (wxWindow* field : {static_cast<wxWindow*>(certificate_), static_cast<wxWindow*>(passwordKind_),
                            static_cast<wxWindow*>(passwordSource_), static_cast<wxWindow*>(timestamp_)})
        field->Enable(on);
}

// Both getters read the check boxes directly, so they work only while the dialog object exists,
// and they return changed ticks even after a cancel.
bool CSettingsDialog::LoadLastProject() const { return loadLast_->GetValue(); }
bool CSettingsDialog::PackWithLzma() const { return packLzma_->GetValue(); }

app::ProfileOptions CSettingsDialog::Options() const {
    app::ProfileOptions options;
    options.selfTest = selfTest_->GetValue();
    options.sign = sign_->GetValue();
    options.signing.certificate = Utf8(certificate_->GetValue());
    const std::string source = Utf8(passwordSource_->GetValue());
    if (!source.empty())
        options.signing.passwordSource =
            (passwordKind_->GetSelection() == kFromEnvironment ? pipeline::kPasswordFromEnvironment
                                                               : pipeline::kPasswordFromFile) +
            source;
    options.signing.timestampUrl = Utf8(timestamp_->GetValue());
    return options;
}
