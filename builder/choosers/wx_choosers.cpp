// The window's own choosers: the toolkit's file and folder dialogs and the registry value dialog.
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "builder/choosers/choosers.h"
#include "builder/choosers/filter.h"
#include "builder/choosers/registry_value_dialog.h"
#include "platform/file.h"
#include "platform/startup.h"

namespace choosers {

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The dialogs are modal and take the application's top window as parent, or none while there is no
// application object. The caller's string is written after wxID_OK and at no other point, so a
// cancelled dialog returns false and leaves it as it was.
class WxChoosers : public Choosers {
public:
    bool ChooseFile(const FileChoice& choice, std::string* path) override {
        const wxString wildcard = U(ToolkitWildcard(choice.filter));
        std::string folder;
        std::string name;
        // The path is made native before the split, because the split goes by the separator at its
        // end.
        SplitInitialPath(platform::NativePath(choice.initialPath), &folder, &name);
        const wxString title =
            !choice.title.empty() ? U(choice.title) : U(choice.openMode ? "Öffnen" : "Speichern unter");
        const long style = choice.openMode ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, title, U(folder), U(name), wildcard,
                            style);
        if (dialog.ShowModal() != wxID_OK) return false;
        *path = dialog.GetPath().utf8_string();
        return true;
    }

    bool ChooseFolder(const std::string& title, std::string* folder) override {
        // The string is input and output: its old content picks the start folder, and an empty one
        // falls back to the default.
        const std::string start = folder->empty() ? platform::DefaultBrowseFolder() : *folder;
        wxDirDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, U(title), U(start),
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return false;
        *folder = dialog.GetPath().utf8_string();
        return true;
    }

    bool ChooseRegistryValue(std::string* value) override {
        CRegistryValueDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, *value);
        if (dialog.ShowModal() != wxID_OK) return false;
        *value = dialog.Value();
        return true;
    }
};

WxChoosers& Own() {
    // Built on first use, so no choosers object exists before one is asked for.
    static WxChoosers own;
    return own;
}

// Not owned. Null selects the window's own choosers.
Choosers* installed = nullptr;

}  // namespace

Choosers& Current() { return installed ? *installed : Own(); }
// Whoever installs choosers must keep them alive until they are replaced; passing null brings the
// own ones back.
void SetCurrent(Choosers* choosers) { installed = choosers; }

}  // namespace choosers
