// The settings dialog "Einstellungen" (dialog 133): whether the last project opens at start,
// and whether the delta of a patch program is packed with LZMA (XZ) instead of Deflate.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;

class CSettingsDialog : public wxDialog {
public:
    enum { IDC_LOAD_LAST = 1024, IDC_PACK_LZMA = 1025 };
    CSettingsDialog(wxWindow* parent, bool loadLastProject, bool packWithLzma);
    bool LoadLastProject() const;
    bool PackWithLzma() const;

private:
    wxCheckBox* loadLast_ = nullptr;
    wxCheckBox* packLzma_ = nullptr;
};
