// The about box "Info über QzPatchStd" (dialog 100) with the program's version.
#pragma once

#include <string>

#include <wx/dialog.h>

// The program version the about box shows.
inline constexpr const char* kProgramVersion = "1.1.160";

// Label 1000: "QzPatch Standard Version" with " V" and the version appended.
std::string AboutVersionLabel();

class CAboutBox : public wxDialog {
public:
    explicit CAboutBox(wxWindow* parent);
};
