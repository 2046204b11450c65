// The about box.
#include "builder/app/about_box.h"

#include "builder/app/program_icon.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Puts the program icon, a static text and an OK button into a fixed dialog; AboutVersionLabel
// joins name and version in UTF-8, which the constructor converts for wx.
std::string AboutVersionLabel() { return std::string("QzPatch Standard Version") + " V" + kProgramVersion; }

CAboutBox::CAboutBox(wxWindow* parent) : wxDialog(parent, 100, wxString::FromUTF8("Info über QzPatchStd")) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, app::ProgramIcon()), 0,
             wxALL, 12);
    row->Add(new wxStaticText(this, 1000, wxString::FromUTF8(AboutVersionLabel())), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_RIGHT, 8);
    // The dialog takes over column and, through it, row, and shrinks to fit them; this has to come
    // before the centring, which works from the final size.
    SetSizerAndFit(column);
    CentreOnParent();
}
