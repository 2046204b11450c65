// The two small windows the layout makes itself: the splitter bar and the size grip.
#pragma once

#include <wx/window.h>

#include "layout/layout_tree.h"
#include "layout/window_rules.h"

class CLayoutWindow;

// A bar between two items of a group; dragging it moves length from one to the other.
class CLayoutSplitter : public wxWindow {
public:
    CLayoutSplitter(wxWindow* owner, wxWindowID id, CLayoutWindow* layout, layout::Orientation groupOrientation);
    void SetItem(layout::Item* item) { item_ = item; }
    layout::Item* GetItem() const { return item_; }

private:
    int Coordinate(const wxMouseEvent& event) const;
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    CLayoutWindow* layout_;
    layout::Orientation orientation_;
    layout::Item* item_ = nullptr;
    int dragFrom_ = 0;
};

// The size grip's control id. Windows gives it 0xE801 (layout::kSizeGripId); wx ids must stay
// below 32767, so here it is that id with the top bit cleared.
constexpr int kWxSizeGripId = layout::kSizeGripId & 0x7FFF;

// The size grip in the bottom-right corner of a resizable window.
class CSizeGrip : public wxWindow {
public:
    CSizeGrip() = default;
    bool Create(wxWindow* owner);
    // Keeps the grip in the owner's bottom-right corner.
    void Reposition();
    static wxSize GripSize(const wxWindow* owner);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxPoint dragFrom_;
    wxSize sizeFrom_;
};
