// The settings dialog "Einstellungen" (dialog 133): whether the last project opens at start.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;

class CSettingsDialog : public wxDialog {
public:
    enum { IDC_LOAD_LAST = 1024 };
    CSettingsDialog(wxWindow* parent, bool loadLastProject);
    bool LoadLastProject() const;

private:
    wxCheckBox* loadLast_ = nullptr;
};
