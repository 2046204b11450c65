// The texts page.
#include "builder/pages/texts_page.h"

#include <utility>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "builder/choosers/choosers.h"
#include "builder/pages/file_edit.h"
#include "builder/pages/page_rules.h"
#include "layout/wx/accessible_overlay.h"

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

constexpr int kColumnWidth = 300;

}  // namespace

CSonstiges::CSonstiges(wxWindow* parent, pipeline::ProgramPlaces places)
    : CPropertyPageLayout(parent, 105), places_(std::move(places)) {
    new wxStaticText(this, IDC_PATCHNAME_LABEL, U("Patchname:"));
    new wxStaticText(this, IDC_SAVEPATH_LABEL, U("Speicher-Pfad:"));
    patchName_ = new wxTextCtrl(this, IDC_PATCHNAME, U(project::kDefaultPatchName));
    savePath_ = new CFileEdit(this, IDC_SAVEPATH);
    savePath_->ChangeValue(U(project::kDefaultPlaceholder));
    const std::string defaultHint = pages::DefaultSaveFolderHint(places_);
    if (!defaultHint.empty()) savePath_->SetToolTip(U(defaultHint));
    new wxStaticText(this, IDC_TEXTS_LABEL, U("Texte:"));
    list_ = new wxListCtrl(this, IDC_TEXTS, wxDefaultPosition, wxSize(300, 120),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxLC_NO_SORT_HEADER |
                               wxBORDER_SUNKEN);
    list_->EnableCheckBoxes();
    list_->AppendColumn(U("Standard"), wxLIST_FORMAT_LEFT, kColumnWidth);
    list_->AppendColumn(U("Eigener Text"), wxLIST_FORMAT_LEFT, kColumnWidth);
    new wxStaticText(this, IDC_STANDARD_LABEL, U("Standard"));
    standard_ = new wxTextCtrl(this, IDC_STANDARD, {}, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    new wxStaticText(this, IDC_OWN_LABEL, U("Eigener Text:"));
    own_ = new wxTextCtrl(this, IDC_OWN);

    // Labels beside fields stand level with the fields' text.
    const int fieldHeight = savePath_->GetSize().y;
    const int nameHeight = patchName_->GetSize().y;
    const int labelHeight = FindWindow(IDC_PATCHNAME_LABEL)->GetSize().y;
    const int level = nameHeight > labelHeight ? (nameHeight - labelHeight) / 2 : 0;
    const int pathLevel = fieldHeight > labelHeight ? (fieldHeight - labelHeight) / 2 : 0;

    const layout::Margins margins{5, 5, 5, 5};
    BeginGroup(layout::Orientation::Column, &margins);
      BeginGroup(layout::Orientation::Row);
        BeginGroup(layout::Orientation::Column);
          AddSpace(level);
          AddControl(IDC_PATCHNAME_LABEL, layout::kSizeToText);
          AddSpace(nameHeight - level - labelHeight + pathLevel);
          AddControl(IDC_SAVEPATH_LABEL, layout::kSizeToText);
        EndGroup();
        AddSpace(2);
        BeginGroup(layout::Orientation::Column);
          AddControl(IDC_PATCHNAME, layout::kSizeFixedHeight);
          AddControl(IDC_SAVEPATH, layout::kSizeFixedHeight);
        EndGroup();
      EndGroup();
      AddLine();
      AddControl(IDC_TEXTS_LABEL, layout::kSizeToText);
      AddControl(IDC_TEXTS);
      AddSpace(3);
      AddControl(IDC_STANDARD_LABEL, layout::kSizeToText);
      AddControl(IDC_STANDARD, layout::kSizeFixedHeight);
      AddControl(IDC_OWN_LABEL, layout::kSizeToText);
      AddControl(IDC_OWN, layout::kSizeFixedHeight);
    EndGroup(&margins);

    layout_wx::NameControl(patchName_, U("Patchname:"), FindWindow(IDC_PATCHNAME_LABEL));
    savePath_->NameFor(FindWindow(IDC_SAVEPATH_LABEL), U("Speicher-Pfad:"), U("Speicher-Pfad auswählen"));
    layout_wx::NameControl(standard_, U("Standard"), FindWindow(IDC_STANDARD_LABEL));
    layout_wx::NameControl(own_, U("Eigener Text:"), FindWindow(IDC_OWN_LABEL));
    layout_wx::NameControl(list_, U("Texte:"), FindWindow(IDC_TEXTS_LABEL));
    listAccess_ = std::make_unique<layout_wx::ListOverlay>(list_, U("Texte:"));

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CSonstiges::OnSelected, this);
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, &CSonstiges::OnChecked, this);
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CSonstiges::OnChecked, this);
    list_->Bind(wxEVT_KEY_DOWN, &CSonstiges::OnListKey, this);
    // The space character belongs to the check box, not to the list's search by typing.
    list_->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers()) event.Skip();
    });
    own_->Bind(wxEVT_TEXT, &CSonstiges::OnOwnText, this);
    patchName_->Bind(wxEVT_TEXT, &CSonstiges::OnNameOrPath, this);
    Bind(wxEVT_TEXT, &CSonstiges::OnNameOrPath, this, IDC_SAVEPATH);
    Bind(QZ_EVT_FILE_EDIT_BROWSE, &CSonstiges::OnBrowse, this, IDC_SAVEPATH);
}

CSonstiges::~CSonstiges() = default;

// With a null document the controls keep their contents, and the handlers return early until a
// document is set.
void CSonstiges::SetDocument(CQzPatchStdDoc* document) {
    document_ = document;
    RefreshFromProject();
}

void CSonstiges::RefreshFromProject() {
    if (!document_) return;
    const project::Project& project = document_->Project();
    // While showing_ is set, a text event caused by loading the fields is not taken for typing, so
    // it neither writes back to the document nor marks it modified.
    showing_ = true;
    patchName_->ChangeValue(U(project.patchName));
    savePath_->ChangeValue(U(project.patchSavePath));
    showing_ = false;
    FillList();
}

// Rebuilds the rows in text order, so a row's number is also the index of its text; the selection
// and check handlers rely on that. Deleting the rows also drops the selection.
void CSonstiges::FillList() {
    if (!document_) return;
    const project::Project& project = document_->Project();
    list_->Freeze();
    list_->DeleteAllItems();
    // CheckItem can raise check events, and OnChecked stores the state of every text. Were it to
    // run with only rows 0 to 3 present, it would store 0 for all later texts.
    listFilled_ = false;
    for (int n = 0; n < project::kStandardTextCount; ++n) {
        const long row = list_->InsertItem(n, U(project::StandardText(n)));
        list_->SetItem(row, 1, U(project.texts[static_cast<std::size_t>(n)]));
        list_->CheckItem(row, project.IsTextSelected(n));
    }
    listFilled_ = true;
    list_->Thaw();
}

int CSonstiges::SelectedRow() const {
    // Starting at -1 includes row 0 in the search. The result is -1 when nothing is selected, and
    // the list's single-selection style rules out a second match.
    return static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CSonstiges::OnSelected(wxListEvent&) {
    const int row = SelectedRow();
    if (row < 0 || !document_) return;
    // Loading own_ must not reach OnOwnText, or merely selecting a row would mark the document
    // modified.
    showing_ = true;
    standard_->ChangeValue(U(project::StandardText(row)));
    own_->ChangeValue(U(document_->Project().texts[static_cast<std::size_t>(row)]));
    showing_ = false;
}

void CSonstiges::OnListKey(wxKeyEvent& event) {
    // Space switches the check box of the row with the keyboard focus.
    const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers() || row < 0) {
        event.Skip();
        return;
    }
    list_->CheckItem(row, !list_->IsItemChecked(row));
}

void CSonstiges::OnOwnText(wxCommandEvent&) {
    const int row = SelectedRow();
    if (showing_ || row < 0 || !document_) return;
    const std::string text = own_->GetValue().utf8_string();
    document_->SetOwnText(row, text);
    list_->SetItem(row, 1, U(document_->Project().texts[static_cast<std::size_t>(row)]));
    listAccess_->Changed();
    document_->MarkModified();
}

// Serves both ticking and unticking, and reads all boxes instead of the one row named by the
// event.
void CSonstiges::OnChecked(wxListEvent&) {
    if (!listFilled_ || !document_) return;
    // Everything starts unticked, so a text without a row in the list is stored as not selected.
    bool checked[project::kStandardTextCount] = {};
    for (int n = 0; n < project::kStandardTextCount && n < list_->GetItemCount(); ++n)
        checked[n] = list_->IsItemChecked(n);
    // The comparison has to come before the loop below, which overwrites the stored selections;
    // afterwards no difference would be left to find.
    if (pages::SelectionsDiffer(document_->Project(), checked, project::kStandardTextCount))
        document_->MarkModified();
    for (int n = 0; n < project::kStandardTextCount; ++n) document_->SetTextSelection(n, checked[n] ? 1 : 0);
}

// Either field's change stores both values, so one handler serves the two controls.
void CSonstiges::OnNameOrPath(wxCommandEvent&) {
    if (showing_ || !document_) return;
    document_->SetPatchName(patchName_->GetValue().utf8_string());
    document_->SetPatchSavePath(savePath_->GetValue().utf8_string());
    document_->MarkModified();
}

void CSonstiges::OnBrowse(wxCommandEvent&) {
    if (!document_) return;
    if (wxGetKeyState(WXK_CONTROL)) {
        showing_ = true;
        savePath_->ChangeValue(U(project::kDefaultPlaceholder));
        showing_ = false;
        document_->MarkModified();
        document_->SetPatchSavePath(project::kDefaultPlaceholder);
        return;
    }
    std::string folder = pages::SavePathChoiceStart(places_.workFolder, document_->Project(),
                                                    savePath_->GetValue().utf8_string());
    if (!choosers::Current().ChooseFolder(choosers::kFolderTitle, &folder)) return;
    const std::string chosen = pages::ChosenSaveFolder(folder);
    showing_ = true;
    savePath_->ChangeValue(U(chosen));
    showing_ = false;
    document_->MarkModified();
    document_->SetPatchSavePath(chosen);
}
