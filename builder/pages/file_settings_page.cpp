// The file settings page.
#include "builder/pages/file_settings_page.h"

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "builder/choosers/choosers.h"
#include "builder/pages/file_edit.h"
#include "delta/delta.h"
#include "layout/wx/accessible_overlay.h"
#include "platform/file.h"

namespace {

// Edits the file settings of one project. Data passes through values_ in both directions:
// ShowValues writes it into the controls, ReadControls builds a fresh copy from them, and
// CopyPageToProject hands that copy to the document. Typing and drops end in OnTextChanged; browse
// requests go to OnBrowse, which changes values_, shows it and copies the page back. While
// showing_ is set text reports are ignored, initialised_ decides whether applying the path type
// marks the document modified, and firstHeld_ holds back the first project.
wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The info labels' text until a file is chosen or a project shown.
constexpr const char* kInfoPlaceholder = "Version X.Y, Checksumme: xxx";

constexpr const char* kInstallDirHint =
    "Die Auswahl bildet <INSTALLDIR>, möchten Sie eine Datei in einem tieferen Verzeichnis ändern, müssen Sie den "
    "Pfad anhängen. Z. B. <INSTALLDIR>\\Tools";

}  // namespace

CProjektEinstellungen::CProjektEinstellungen(wxWindow* parent) : CPropertyPageLayout(parent, 103) {
    values_.installDir = "<INSTALLDIR>\\";
    new wxStaticText(this, IDC_FILENAME_LABEL, U("Dateiname:"));
    fileName_ = new CFileEdit(this, IDC_FILENAME);
    new wxStaticBox(this, IDC_TARGET_GROUP, U("Ziel-Pfad ermitteln aus"));
    pathTypes_[0] = new wxRadioButton(this, IDC_PATH_FIXED, U("festem Pfad"), wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP);
    fixPath_ = new CFileEdit(this, IDC_FIXPATH);
    pathTypes_[1] = new wxRadioButton(this, IDC_PATH_REGISTRY, U("Registry"));
    regPath_ = new CFileEdit(this, IDC_REGPATH);
    pathTypes_[2] = new wxRadioButton(this, IDC_PATH_COMMAND_LINE, U("per Shell-Übergabe"));
    pathTypes_[3] = new wxRadioButton(this, IDC_PATH_USER_CHOICE, U("per Benutzerauswahl"));
    // The long hint wraps to the field's width in two lines.
    auto* hint = new wxStaticText(this, IDC_INSTALLDIR_TEXT, {}, wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE);
    const wxString hintText = U(kInstallDirHint);
    hint->SetLabel(hintText);
    hint->SetInitialSize(wxSize(300, 2 * hint->GetCharHeight() + 4));
    hint->Bind(wxEVT_SIZE, [hint, hintText](wxSizeEvent& event) {
        hint->SetLabel(hintText);
        hint->Wrap(event.GetSize().x - 2);
        event.Skip();
    });
    installDir_ = new wxTextCtrl(this, IDC_INSTALLDIR);
    new wxStaticBox(this, IDC_LOCAL_GROUP, U("Lokale Datei"));
    new wxStaticText(this, IDC_OLD_LABEL, U("Alte Datei:"));
    oldFile_ = new CFileEdit(this, IDC_OLDFILE, true, true);
    oldInfoLabel_ = new wxStaticText(this, IDC_OLD_INFO, U(kInfoPlaceholder));
    new wxStaticText(this, IDC_NEW_LABEL, U("Neue Datei:"));
    newFile_ = new CFileEdit(this, IDC_NEWFILE, true, true);
    newInfoLabel_ = new wxStaticText(this, IDC_NEW_INFO, U(kInfoPlaceholder));

    ShowValues();

    // Fields read as their labels, browse buttons as what they choose.
    fileName_->NameFor(FindWindow(IDC_FILENAME_LABEL), U("Dateiname:"), U("Dateiname auswählen"));
    fixPath_->NameFor(pathTypes_[0], U("festem Pfad"), U("Festen Pfad auswählen"));
    regPath_->NameFor(pathTypes_[1], U("Registry"), U("Registry-Wert auswählen"));
    layout_wx::NameControl(installDir_, hintText, hint);
    oldFile_->NameFor(FindWindow(IDC_OLD_LABEL), U("Alte Datei:"), U("Alte Datei auswählen"));
    newFile_->NameFor(FindWindow(IDC_NEW_LABEL), U("Neue Datei:"), U("Neue Datei auswählen"));

    // Labels beside fields stand level with the fields' text.
    const int fieldHeight = fileName_->GetSize().y;
    const int labelHeight = FindWindow(IDC_OLD_LABEL)->GetSize().y;
    const int level = fieldHeight > labelHeight ? (fieldHeight - labelHeight) / 2 : 0;
    const int infoHeight = oldInfoLabel_->GetSize().y;

    const layout::Margins margins{5, 5, 5, 0};
    BeginGroup(layout::Orientation::Column, &margins);
      BeginGroup(layout::Orientation::Row);
        BeginGroup(layout::Orientation::Column);
          AddSpace(level);
          AddControl(IDC_FILENAME_LABEL, layout::kSizeToText);
        EndGroup();
        AddControl(IDC_FILENAME, layout::kSizeFixedHeight);
      EndGroup();
      AddSpace(5);
      BeginFramedGroup(IDC_TARGET_GROUP, layout::Orientation::Column);
        AddControl(IDC_PATH_FIXED, layout::kSizeToText);
        BeginGroup(layout::Orientation::Row);
          AddSpace(20);
          AddControl(IDC_FIXPATH, layout::kSizeFixedHeight);
        EndGroup();
        AddControl(IDC_PATH_REGISTRY, layout::kSizeToText);
        BeginGroup(layout::Orientation::Row);
          AddSpace(20);
          AddControl(IDC_REGPATH, layout::kSizeFixedHeight);
        EndGroup();
        AddControl(IDC_PATH_COMMAND_LINE, layout::kSizeToText);
        AddControl(IDC_PATH_USER_CHOICE, layout::kSizeToText);
        AddLine();
        AddControl(IDC_INSTALLDIR_TEXT, layout::kSizeFixedHeight);
        AddControl(IDC_INSTALLDIR, layout::kSizeFixedHeight);
      EndGroup();
      AddSpace(5);
      BeginFramedGroup(IDC_LOCAL_GROUP, layout::Orientation::Row);
        BeginGroup(layout::Orientation::Column);
          AddSpace(level);
          AddControl(IDC_OLD_LABEL, layout::kSizeToText);
          // Under the old file's label: the rest of its field, its info label and the gap.
          AddSpace(fieldHeight - level - labelHeight + infoHeight + 2 + level);
          AddControl(IDC_NEW_LABEL, layout::kSizeToText);
        EndGroup();
        BeginGroup(layout::Orientation::Column);
          AddControl(IDC_OLDFILE, layout::kSizeFixedHeight);
          AddControl(IDC_OLD_INFO, layout::kSizeFixedHeight);
          AddSpace(2);
          AddControl(IDC_NEWFILE, layout::kSizeFixedHeight);
          AddControl(IDC_NEW_INFO, layout::kSizeFixedHeight);
        EndGroup();
      EndGroup();
      AddSpace(2);
    EndGroup(&margins);

    for (wxRadioButton* button : pathTypes_) button->Bind(wxEVT_RADIOBUTTON, &CProjektEinstellungen::OnPathType, this);
    Bind(wxEVT_TEXT, &CProjektEinstellungen::OnTextChanged, this);
    Bind(QZ_EVT_FILE_EDIT_BROWSE, &CProjektEinstellungen::OnBrowse, this);
    ApplyPathType();
    initialised_ = true;
}

void CProjektEinstellungen::SetDocument(CQzPatchStdDoc* document) {
    document_ = document;
    // A null document detaches the page and does not count as the first project.
    if (!document) return;
    // The program's first project is made before the page shows anything: the page keeps its
    // start values until the first change copies them in. Every later project is shown.
    if (firstHeld_ == 0) {
        firstHeld_ = 1;
        return;
    }
    // Has to be set before the refresh, which does nothing while the value is below 2.
    firstHeld_ = 2;
    RefreshFromProject();
}

FileSettings CProjektEinstellungen::ReadControls() const {
    FileSettings values;
    values.fileName = fileName_->GetValue().utf8_string();
    values.fixPath = fixPath_->GetValue().utf8_string();
    values.regPath = regPath_->GetValue().utf8_string();
    values.installDir = installDir_->GetValue().utf8_string();
    values.oldFileName = oldFile_->GetValue().utf8_string();
    values.newFileName = newFile_->GetValue().utf8_string();
    // Stands if no radio button is selected; otherwise the index of the selected one replaces it.
    values.installPathType = project::kPathRegistry;
    for (int i = 0; i < 4; ++i)
        if (pathTypes_[i]->GetValue()) values.installPathType = i;
    return values;
}

void CProjektEinstellungen::ShowValues() {
    showing_ = true;
    fileName_->ChangeValue(U(values_.fileName));
    fixPath_->ChangeValue(U(values_.fixPath));
    regPath_->ChangeValue(U(values_.regPath));
    installDir_->ChangeValue(U(values_.installDir));
    oldFile_->ChangeValue(U(values_.oldFileName));
    newFile_->ChangeValue(U(values_.newFileName));
    // A type outside 0 to 3 becomes -1, which matches no index, so every button is set to false.
    const int type = values_.installPathType >= 0 && values_.installPathType < 4 ? values_.installPathType : -1;
    for (int i = 0; i < 4; ++i) pathTypes_[i]->SetValue(i == type);
    oldInfoLabel_->SetLabel(U(oldInfo_.empty() ? kInfoPlaceholder : oldInfo_));
    newInfoLabel_->SetLabel(U(newInfo_.empty() ? kInfoPlaceholder : newInfo_));
    showing_ = false;
}

void CProjektEinstellungen::CopyPageToProject() {
    values_ = ReadControls();
    // Does not mark the document modified; the callers do that themselves.
    if (document_) document_->SetFileSettings(values_);
}

void CProjektEinstellungen::RefreshFromProject() {
    if (!document_) return;
    // The first project holds the page's start values, whatever the document was reset to.
    if (firstHeld_ < 2) {
        document_->SetFileSettings(ReadControls());
        return;
    }
    values_ = document_->GetFileSettings();
    oldInfo_ = kInfoPlaceholder;
    newInfo_ = kInfoPlaceholder;
    ShowValues();
    const bool initialised = initialised_;
    initialised_ = false;  // showing a project changes nothing in it
    ApplyPathType();
    initialised_ = initialised;
    if (!values_.oldFileName.empty()) delta::FileInfoLabel(document_->Resolved(values_.oldFileName), oldInfo_);
    if (!values_.newFileName.empty()) delta::FileInfoLabel(document_->Resolved(values_.newFileName), newInfo_);
    ShowValues();
}

void CProjektEinstellungen::ApplyPathType() {
    values_.installPathType = ReadControls().installPathType;
    // Only the field belonging to the selected type accepts input; for the shell and user choice
    // types both are disabled.
    fixPath_->Enable(values_.installPathType == project::kPathFixed);
    regPath_->Enable(values_.installPathType == project::kPathRegistry);
    if (!document_) return;
    document_->SetPathType(values_.installPathType);
    // Skipped while the constructor or a refresh applies the type, since then the user has changed
    // nothing.
    if (initialised_) document_->MarkModified();
}

void CProjektEinstellungen::OnPathType(wxCommandEvent&) { ApplyPathType(); }

void CProjektEinstellungen::OnTextChanged(wxCommandEvent& event) {
    // With no document, typed text stays in the controls alone and values_ falls behind; OnBrowse
    // therefore reads the controls again before using it.
    if (showing_ || !document_) return;
    switch (event.GetId()) {
    case IDC_FILENAME:
    case IDC_FIXPATH:
    case IDC_REGPATH:
    case IDC_INSTALLDIR:
    case IDC_OLDFILE:
    case IDC_NEWFILE:
        CopyPageToProject();
        document_->MarkModified();
        break;
    default: event.Skip();
    }
}

void CProjektEinstellungen::ChooseFileFor(CFileEdit* field, const std::string& start, bool nameOnly) {
    choosers::FileChoice choice;
    choice.openMode = true;
    // A path beside the project is taken from the project's folder, in the system's own form,
    // as the dialog needs it to open in the file's folder.
    choice.initialPath = platform::NativePath(document_ ? document_->Resolved(start) : start);
    choice.filter = choosers::kAllFilesFilter;
    std::string path;
    if (!choosers::Current().ChooseFile(choice, &path)) return;
    const std::string value = nameOnly ? platform::FileNamePart(path) : path;
    if (field == oldFile_) {
        values_.oldFileName = value;
        delta::FileInfoLabel(value, oldInfo_);
    } else if (field == newFile_) {
        values_.newFileName = value;
        delta::FileInfoLabel(value, newInfo_);
    } else {
        values_.fileName = value;
    }
    if (document_) document_->MarkModified();
    ShowValues();
    CopyPageToProject();
}

void CProjektEinstellungen::OnBrowse(wxCommandEvent& event) {
    values_ = ReadControls();
    switch (event.GetId()) {
    case IDC_FILENAME: ChooseFileFor(fileName_, values_.oldFileName, true); break;
    case IDC_OLDFILE:
        ChooseFileFor(oldFile_, values_.oldFileName.empty() ? values_.newFileName : values_.oldFileName, false);
        break;
    case IDC_NEWFILE:
        ChooseFileFor(newFile_, values_.newFileName.empty() ? values_.oldFileName : values_.newFileName, false);
        break;
    case IDC_FIXPATH: {
        std::string folder = values_.fixPath;
        if (!choosers::Current().ChooseFolder(choosers::kFolderTitle, &folder)) return;
        values_.fixPath = folder;
        if (document_) document_->MarkModified();
        ShowValues();
        CopyPageToProject();
        break;
    }
    case IDC_REGPATH: {
        std::string value = values_.regPath;
        if (!choosers::Current().ChooseRegistryValue(&value)) return;
        values_.regPath = value;
        if (document_) document_->MarkModified();
        ShowValues();
        CopyPageToProject();
        break;
    }
    default: event.Skip();
    }
}
