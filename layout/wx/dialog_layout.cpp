// The layout dialog.
#include "layout/wx/dialog_layout.h"

// Creates a wxDialog that carries a layout: the window itself comes first, then the section, flags
// and grip wish are set, and AttachLayout last hooks into its events.
CDialogLayout::CDialogLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& section,
                             std::uint32_t flags, bool sizeGrip, const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, title, section, flags, sizeGrip, pos, size, style);
}

bool CDialogLayout::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& section,
                           std::uint32_t flags, bool sizeGrip, const wxPoint& pos, const wxSize& size, long style) {
    // A non-empty section doubles as the window name; an empty one leaves wx's standard dialog
    // name.
    if (!wxDialog::Create(parent, id, title, pos, size, style | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE,
                          section.empty() ? wxString(wxDialogNameStr) : section))
        return false;
    SetSectionName(section);
    SetWindowFlags(flags);
    SetSizeGrip(sizeGrip);
    AttachLayout(this);
    return true;
}
