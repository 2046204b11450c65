// The splitter bar and the size grip.
#include "layout/wx/layout_controls.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "layout/window_rules.h"
#include "layout/wx/layout_window.h"

namespace {

// A splitter starts as the static control of the original component: 10,10 - 18,17.
const wxRect kSplitterStart(10, 10, 8, 7);
// Used where the platform reports no scroll bar size.
constexpr int kDefaultGripSize = 17;

}  // namespace

CLayoutSplitter::CLayoutSplitter(wxWindow* owner, wxWindowID id, CLayoutWindow* layout,
                                 layout::Orientation groupOrientation)
    : wxWindow(owner, id, kSplitterStart.GetPosition(), kSplitterStart.GetSize(), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      layout_(layout),
      orientation_(groupOrientation) {
    // The items of a Row lie side by side, so the bar between them stands upright and is dragged
    // sideways.
    SetCursor(wxCursor(orientation_ == layout::Orientation::Row ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    // The system erases nothing with this style, which avoids flicker but obliges OnPaint to fill
    // the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CLayoutSplitter::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CLayoutSplitter::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CLayoutSplitter::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CLayoutSplitter::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CLayoutSplitter::OnCaptureLost, this);
}

// The pointer in screen coordinates, asked of the system: the bar itself moves while it is
// dragged, so positions relative to it would lag behind.
int CLayoutSplitter::Coordinate(const wxMouseEvent&) const {
    const wxPoint screen = wxGetMousePosition();
    // Movement across the drag direction has no effect, since one axis is read.
    return orientation_ == layout::Orientation::Row ? screen.x : screen.y;
}

void CLayoutSplitter::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(layout_->LayoutBackground()));
    dc.Clear();
    // Two etched lines along the bar, so it can be seen and grabbed.
    const wxSize size = GetClientSize();
    // The lines sit on both sides of the middle: a bar 8 wide gets shadow at x 3 and highlight at
    // x 4.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    if (orientation_ == layout::Orientation::Row) {
        dc.DrawLine(size.x / 2 - 1, 0, size.x / 2 - 1, size.y);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(size.x / 2, 0, size.x / 2, size.y);
    } else {
        dc.DrawLine(0, size.y / 2 - 1, size.x, size.y / 2 - 1);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(0, size.y / 2, size.x, size.y / 2);
    }
}

void CLayoutSplitter::OnLeftDown(wxMouseEvent& event) {
    // The item is set after construction, because the tree creates it from the finished bar. Until
    // then a press does nothing.
    if (!item_) return;
    layout_->Tree().PressSplitter(item_);
    layout_->RelayoutNow();
    // Taken after the layout pass, as the starting point for the first OnMotion.
    dragFrom_ = Coordinate(event);
    if (!HasCapture()) CaptureMouse();
}

void CLayoutSplitter::OnMotion(wxMouseEvent& event) {
    // Motion events also arrive with no button down; holding the capture is what marks a drag.
    if (!HasCapture() || !item_) return;
    const int at = Coordinate(event);
    // The starting point advances only when the tree accepts the step. From 300, a refused move to
    // 310 followed by 315 asks for 15, not 5, so the bar keeps its relation to the pointer.
    if (layout_->Tree().DragSplitter(item_, at - dragFrom_)) {
        dragFrom_ = at;
        layout_->RelayoutNow();
    }
}

void CLayoutSplitter::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
}

// wx expects a window that captures the mouse to handle this event. Nothing has to be undone, as
// OnMotion checks the capture itself.
void CLayoutSplitter::OnCaptureLost(wxMouseCaptureLostEvent&) {}

// An unsupported metric comes back as -1, which falls under the limit of 8 and yields the default
// of 17.
wxSize CSizeGrip::GripSize(const wxWindow* owner) {
    int w = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, owner);
    int h = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, owner);
    if (w < 8) w = kDefaultGripSize;
    if (h < 8) h = kDefaultGripSize;
    return {w, h};
}

// On false no child window exists, and the caller still has to delete the object, as FinishLayout
// does.
bool CSizeGrip::Create(wxWindow* owner) {
    const wxSize size = GripSize(owner);
    const wxSize client = owner->GetClientSize();
    // Bottom-right corner of the client area: 400 x 300 with a grip of 17 x 17 puts it at 383,283.
    if (!wxWindow::Create(owner, kWxSizeGripId, wxPoint(client.x - size.x, client.y - size.y), size,
                          wxBORDER_NONE))
        return false;
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSizeGrip::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSizeGrip::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSizeGrip::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSizeGrip::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSizeGrip::OnCaptureLost, this);
    return true;
}

void CSizeGrip::Reposition() {
    const wxSize client = GetParent()->GetClientSize();
    const wxSize size = GetSize();
    Move(client.x - size.x, client.y - size.y);
    // Keeps the grip above sibling controls that reach into the corner.
    Raise();
}

void CSizeGrip::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The parent need not be a layout window; without one the system's face colour is used.
    const CLayoutWindow* layout = dynamic_cast<const CLayoutWindow*>(GetParent());
    dc.SetBackground(wxBrush(layout ? layout->LayoutBackground()
                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // Three diagonal ridges towards the corner, as a status bar's grip has them.
    const wxSize size = GetClientSize();
    const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW).ChangeLightness(70));
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    for (int step = 1; step <= 3; ++step) {
        // A grip 17 wide gives distances of 4, 8 and 12 from the corner. A ridge is one light line
        // with two dark ones on its corner side.
        const int d = step * size.x / 4;
        dc.SetPen(light);
        dc.DrawLine(size.x - d - 1, size.y, size.x, size.y - d - 1);
        dc.SetPen(shadow);
        dc.DrawLine(size.x - d, size.y, size.x, size.y - d);
        dc.DrawLine(size.x - d + 1, size.y, size.x, size.y - d + 1);
    }
}

void CSizeGrip::OnLeftDown(wxMouseEvent&) {
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) return;
    // Pointer and window size are both kept from the press. OnMotion computes from this pair
    // rather than from the last step, so clamped steps do not add up to a drift.
    dragFrom_ = wxGetMousePosition();
    sizeFrom_ = top->GetSize();
    if (!HasCapture()) CaptureMouse();
}

void CSizeGrip::OnMotion(wxMouseEvent&) {
    if (!HasCapture()) return;
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) return;
    const wxPoint at = wxGetMousePosition();  // the grip moves with the window
    // A window 600 wide, pressed at x 1000 and dragged to 1050, becomes 650 wide.
    wxSize size(sizeFrom_.x + at.x - dragFrom_.x, sizeFrom_.y + at.y - dragFrom_.y);
    // The tracking limits hold for dragging too.
    const wxSize min = top->GetMinSize();
    const wxSize max = top->GetMaxSize();
    // An unset limit is -1 and is passed over. The maximum is applied after the minimum and so
    // wins if the two conflict.
    if (min.x > 0) size.x = std::max(size.x, min.x);
    if (min.y > 0) size.y = std::max(size.y, min.y);
    if (max.x > 0) size.x = std::min(size.x, max.x);
    if (max.y > 0) size.y = std::min(size.y, max.y);
    // At a limit the size stays the same while the pointer moves on; the test saves the resize and
    // the layout pass it would cause.
    if (size != top->GetSize()) top->SetSize(size);
}

void CSizeGrip::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
}

// Present because the grip captures the mouse; the drag ends by itself, since OnMotion returns
// without the capture.
void CSizeGrip::OnCaptureLost(wxMouseCaptureLostEvent&) {}
