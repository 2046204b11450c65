// CFormViewLayout: a scrolling view laid out like a dialog; CFormViewBox embeds one in
// another layout.
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "layout/wx/layout_window.h"

class CFormViewLayout : public wxScrolledWindow, public CLayoutWindow {
public:
    CFormViewLayout() = default;
    CFormViewLayout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& section = {},
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& section = {},
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    wxPoint LayoutToClient(const wxPoint& p) const override { return CalcScrolledPosition(p); }

protected:
    // Below its minimum size the view scrolls instead of squeezing its items.
    void OnLayoutDone() override;
};

// A child window of a layout that holds one form view and keeps it filling the box.
class CFormViewBox : public wxPanel {
public:
    CFormViewBox() = default;
    CFormViewBox(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    // The view must be a child of the box.
    void SetView(CFormViewLayout* view);
    CFormViewLayout* GetView() const { return view_; }

private:
    void OnSize(wxSizeEvent& event);
    CFormViewLayout* view_ = nullptr;
};
