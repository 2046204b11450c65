// CSonstiges: the page "Sonstiges" with the eleven texts of the patcher, the patch program's name and where it goes.
#pragma once

#include <string>

#include <memory>

#include "builder/document/qzpatchstd_doc.h"
#include "builder/pipeline/program_places.h"
#include "layout/wx/property_sheet_layout.h"

class CFileEdit;
namespace layout_wx {
class ListOverlay;
}
class wxListCtrl;
class wxKeyEvent;
class wxListEvent;
class wxTextCtrl;

class CSonstiges : public CPropertyPageLayout {
public:
    // The layout and some event bindings find the controls by these ids, so they must stay
    // distinct within the page.
    enum {
        IDC_STANDARD_LABEL = 1000,
        IDC_STANDARD = 1001,
        IDC_OWN = 1006,
        IDC_OWN_LABEL = 1011,
        IDC_PATCHNAME = 1012,
        IDC_SAVEPATH = 1013,
        IDC_TEXTS_LABEL = 1014,
        IDC_TEXTS = 1020,
        IDC_PATCHNAME_LABEL = 1030,
        IDC_SAVEPATH_LABEL = 1031,
    };

    // places: where the build folders lie (the save path's hint and its folder dialog).
    CSonstiges(wxWindow* parent, pipeline::ProgramPlaces places);
    ~CSonstiges() override;

    void SetDocument(CQzPatchStdDoc* document);
    void RefreshFromProject();
    wxListCtrl* TextList() const { return list_; }

private:
    void FillList();
    int SelectedRow() const;
    void OnSelected(wxListEvent& event);
    void OnChecked(wxListEvent& event);
    void OnListKey(wxKeyEvent& event);
    void OnOwnText(wxCommandEvent& event);
    void OnNameOrPath(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    const pipeline::ProgramPlaces places_;
    CQzPatchStdDoc* document_ = nullptr;
    bool listFilled_ = false;
    bool showing_ = false;
    wxListCtrl* list_ = nullptr;
    wxTextCtrl* standard_ = nullptr;
    wxTextCtrl* own_ = nullptr;
    wxTextCtrl* patchName_ = nullptr;
    CFileEdit* savePath_ = nullptr;
    // The list's rows for assistive programs.
    std::unique_ptr<layout_wx::ListOverlay> listAccess_;
};
