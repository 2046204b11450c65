// CDialogLayout: a dialog whose controls the layout arranges, with size grip and stored placement.
#pragma once

#include <cstdint>

#include <wx/dialog.h>

#include "layout/wx/layout_window.h"

class CDialogLayout : public wxDialog, public CLayoutWindow {
public:
    static constexpr long kDefaultStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    CDialogLayout() = default;
    // section: profile section of placement and splitters (empty: nothing kept); flags: the
    // window flags (layout::kWindow...); sizeGrip: show a grip when the window is resizable.
    CDialogLayout(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& section,
                  std::uint32_t flags, bool sizeGrip, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = kDefaultStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& section,
                std::uint32_t flags, bool sizeGrip, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = kDefaultStyle);
};
