// CGroupStatic: the frame of a framed group, or a separator line, drawn by its owner window.
//
// A frame takes over a group box: the box itself is hidden and its caption drawn here, on a
// band in the line colour. Frames and lines are painted on the owner's background rather than
// as windows of their own, so they can never cover the controls they surround.
#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "layout/layout_tree.h"
#include "layout/wx/wx_adapters.h"

class CGroupStatic : public layout::ItemWindow {
public:
    enum class Shape { Frame, HorizontalLine, VerticalLine };

    // owner paints it; box is the group box it stands for (the key for FindItem), or null;
    // onFrame is a control placed on the frame's top edge, or null; lineColour invalid: ask
    // the owner (QZ_EVT_GET_LINE_BKGCOLOR), then the layout's background.
    CGroupStatic(wxWindow* owner, Shape shape, const wxString& caption, const wxColour& lineColour,
                 wxWindow* box, wxWindow* onFrame, layout::Size initial, const layout_wx::ClientOrigin* origin);

    layout::Size CurrentSize() const override { return {rect_.width, rect_.height}; }
    void Move(const layout::Rect& rect, bool repaint) override;
    void Show(bool show) override;
    void Refresh() override;
    const void* Key() const override;

    void Paint(wxDC& dc, const wxColour& background) const;
    bool IsShown() const { return shown_; }
    const wxString& Caption() const { return caption_; }
    Shape GetShape() const { return shape_; }
    wxRect GetRect() const { return rect_; }

private:
    wxColour BandColour(const wxColour& background) const;

    wxWindow* owner_;
    Shape shape_;
    wxString caption_;
    wxColour lineColour_;
    wxWeakRef<wxWindow> box_;
    wxWeakRef<wxWindow> onFrame_;
    const layout_wx::ClientOrigin* origin_;
    wxRect rect_;
    bool shown_ = true;
};
