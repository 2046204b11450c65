// CProjektEinstellungen: the page "Datei-Einstellung" with the file to patch, how the patcher finds it, and the two versions.
#pragma once

#include <string>

#include "builder/document/qzpatchstd_doc.h"
#include "layout/wx/property_sheet_layout.h"

class CFileEdit;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CProjektEinstellungen : public CPropertyPageLayout {
public:
    enum {
        IDC_FILENAME_LABEL = 1000,
        IDC_FILENAME = 1001,
        IDC_TARGET_GROUP = 1002,
        IDC_PATH_FIXED = 1003,
        IDC_PATH_REGISTRY = 1004,
        IDC_PATH_COMMAND_LINE = 1005,
        IDC_FIXPATH = 1006,
        IDC_REGPATH = 1008,
        IDC_LOCAL_GROUP = 1010,
        IDC_OLD_LABEL = 1011,
        IDC_OLDFILE = 1012,
        IDC_NEW_LABEL = 1014,
        IDC_NEWFILE = 1015,
        IDC_OLD_INFO = 1017,
        IDC_NEW_INFO = 1018,
        IDC_INSTALLDIR_TEXT = 1019,
        IDC_INSTALLDIR = 1020,
        IDC_PATH_USER_CHOICE = 1022,
    };

    explicit CProjektEinstellungen(wxWindow* parent);

    // Takes the document and shows its project (reset and load).
    void SetDocument(CQzPatchStdDoc* document);
    void RefreshFromProject();

private:
    // Reads the controls and sets the seven fields of the project.
    void CopyPageToProject();
    FileSettings ReadControls() const;
    void ShowValues();
    void ApplyPathType();
    void OnPathType(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void ChooseFileFor(CFileEdit* field, const std::string& start, bool nameOnly);

    CQzPatchStdDoc* document_ = nullptr;
    FileSettings values_;
    std::string oldInfo_;
    std::string newInfo_;
    bool initialised_ = false;
    // 0 before the first project, 1 while the first one is held back, 2 from the next one on.
    int firstHeld_ = 0;
    bool showing_ = false;  // the page fills its own controls: no change reports

    CFileEdit* fileName_ = nullptr;
    CFileEdit* fixPath_ = nullptr;
    CFileEdit* regPath_ = nullptr;
    CFileEdit* oldFile_ = nullptr;
    CFileEdit* newFile_ = nullptr;
    wxTextCtrl* installDir_ = nullptr;
    wxRadioButton* pathTypes_[4] = {};
    wxStaticText* oldInfoLabel_ = nullptr;
    wxStaticText* newInfoLabel_ = nullptr;
};
