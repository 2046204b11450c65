// The settings dialog "Einstellungen" (dialog 133): whether the last project opens at start,
// whether the delta of a patch program is packed with LZMA (XZ) instead of Deflate, whether the
// patch program is tested before it is stored, and whether and how it is signed.
#pragma once

#include <wx/dialog.h>

#include "builder/app/profile_options.h"

class CFileEdit;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CSettingsDialog : public wxDialog {
public:
    enum {
        IDC_LOAD_LAST = 1024,
        IDC_PACK_LZMA = 1025,
        IDC_SELF_TEST = 1026,
        IDC_SIGN = 1027,
        IDC_CERTIFICATE = 1028,
        IDC_PASSWORD_KIND = 1029,  // "Datei" or "Umgebungsvariable"
        IDC_PASSWORD_SOURCE = 1030,
        IDC_TIMESTAMP = 1031,
    };
    CSettingsDialog(wxWindow* parent, bool loadLastProject, bool packWithLzma,
                    const app::ProfileOptions& options = app::ProfileOptions());
    bool LoadLastProject() const;
    bool PackWithLzma() const;
    app::ProfileOptions Options() const;

private:
    void EnableSigningFields();

    wxCheckBox* loadLast_ = nullptr;
    wxCheckBox* packLzma_ = nullptr;
    wxCheckBox* selfTest_ = nullptr;
    wxCheckBox* sign_ = nullptr;
    CFileEdit* certificate_ = nullptr;
    wxChoice* passwordKind_ = nullptr;
    wxTextCtrl* passwordSource_ = nullptr;
    wxTextCtrl* timestamp_ = nullptr;
};
