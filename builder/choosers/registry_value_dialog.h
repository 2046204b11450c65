// CRegistryValueDialog: picks a registry value (hive, key path, value name), browsing what the registry store holds.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/registry.h"

class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class CRegistryValueDialog : public wxDialog {
public:
    CRegistryValueDialog(wxWindow* parent, const std::string& start);
    // The chosen path, joined as the patcher resolves it.
    std::string Value() const;

private:
    void OnPick(wxListEvent& event);
    void ShowCurrent();

    wxChoice* hive_ = nullptr;
    wxTextCtrl* key_ = nullptr;
    wxTextCtrl* value_ = nullptr;
    wxStaticText* current_ = nullptr;
    wxListCtrl* list_ = nullptr;
    std::vector<platform::RegistryValuePath> stored_;
};
