// Drawing of framed-group frames and separator lines.
#include "layout/wx/group_static.h"

#include <wx/settings.h>

#include "layout/wx/layout_events.h"

namespace {

// The caption starts this far in from the frame's left edge.
constexpr int kCaptionIndent = 8;

// DrawLine leaves out its end point, so x2 is exclusive. The groove is two pixels high: shadow at
// y, highlight at y + 1.
void EtchedHorizontal(wxDC& dc, int x1, int x2, int y) {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(x1, y, x2, y);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(x1, y + 1, x2, y + 1);
}

void EtchedVertical(wxDC& dc, int x, int y1, int y2) {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(x, y1, x, y2);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(x + 1, y1, x + 1, y2);
}

}  // namespace

// rect_ starts at 0,0 with the initial size, so CurrentSize has an answer before the first Move.
CGroupStatic::CGroupStatic(wxWindow* owner, Shape shape, const wxString& caption, const wxColour& lineColour,
                           wxWindow* box, wxWindow* onFrame, layout::Size initial,
                           const layout_wx::ClientOrigin* origin)
    : owner_(owner),
      shape_(shape),
      caption_(caption),
      lineColour_(lineColour),
      box_(box),
      onFrame_(onFrame),
      origin_(origin),
      rect_(0, 0, initial.width, initial.height) {}

// A hidden group box still identifies its frame through this key. box_ is a weak reference: once
// the box is destroyed it reads as null and the key becomes this object.
const void* CGroupStatic::Key() const {
    if (box_) return box_.get();
    return this;
}

void CGroupStatic::Move(const layout::Rect& rect, bool) {
    // Refresh works from rect_, so it runs once before the change for the old area and once after
    // it for the new one.
    Refresh();
    rect_ = layout_wx::ToWx(rect);
    if (onFrame_) {
        // rect is in layout coordinates, while a window is moved in client coordinates. In a view
        // scrolled down by 50, layout y 120 is client y 70.
        const wxPoint at = origin_ ? origin_->LayoutToClient({rect.x + kCaptionIndent, rect.y})
                                   : wxPoint(rect.x + kCaptionIndent, rect.y);
        onFrame_->Move(at);
    }
    Refresh();
}

void CGroupStatic::Show(bool show) {
    shown_ = show;
    if (onFrame_) onFrame_->Show(show);
    Refresh();
}

void CGroupStatic::Refresh() {
    const wxPoint at = origin_ ? origin_->LayoutToClient(rect_.GetTopLeft()) : rect_.GetTopLeft();
    // The margin is needed because the frame's highlight is drawn one pixel below the bottom of
    // rect_.
    owner_->RefreshRect(wxRect(at, rect_.GetSize()).Inflate(2));
}

// A valid line colour wins, then the owner's answer, then the background passed in.
wxColour CGroupStatic::BandColour(const wxColour& background) const {
    if (lineColour_.IsOk()) return lineColour_;
    wxCommandEvent ask(QZ_EVT_GET_LINE_BKGCOLOR, owner_->GetId());
    ask.SetInt(1);
    ask.SetClientData(const_cast<CGroupStatic*>(this));
    ask.SetEventObject(owner_);
    // Zero stands for no answer and stays if no handler replies, so black (0x000000) cannot be
    // given as an answer. 0x000000FF gives red.
    ask.SetExtraLong(0);
    owner_->GetEventHandler()->ProcessEvent(ask);
    const long answer = ask.GetExtraLong();
    if (answer <= 0) return background;
    return wxColour(static_cast<unsigned long>(answer));
}

void CGroupStatic::Paint(wxDC& dc, const wxColour& background) const {
    if (!shown_) return;
    const wxRect r = origin_ ? wxRect(origin_->LayoutToClient(rect_.GetTopLeft()), rect_.GetSize()) : rect_;
    dc.SetFont(owner_->GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int fontHeight = dc.GetCharHeight();
    switch (shape_) {
    case Shape::Frame: {
        // The top edge runs through the middle of the caption: with r.y 20 and a font height of 16
        // it lies at 28.
        const int top = r.y + (caption_.empty() ? 0 : fontHeight / 2);
        // The etched box: shadow outside, highlight one pixel in.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawRectangle(r.x, top, r.width - 1, (r.y + r.height) - top);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawRectangle(r.x + 1, top + 1, r.width - 1, (r.y + r.height) - top);
        if (!caption_.empty()) {
            wxCoord w = 0;
            wxCoord h = 0;
            dc.GetTextExtent(caption_, &w, &h);
            // The band interrupts the top edge behind the text, two pixels wider on both sides. A
            // caption 40 wide gets a band from r.x + 6 to r.x + 50, with the text at r.x + 8.
            const wxRect band(r.x + kCaptionIndent - 2, r.y, w + 4, h);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(BandColour(background)));
            dc.DrawRectangle(band);
            dc.DrawText(caption_, r.x + kCaptionIndent, r.y);
        }
        break;
    }
    case Shape::HorizontalLine: {
        int x = r.x;
        if (!caption_.empty()) {
            wxCoord w = 0;
            wxCoord h = 0;
            dc.GetTextExtent(caption_, &w, &h);
            const int textTop = r.y + (r.height - h) / 2;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(BandColour(background)));
            dc.DrawRectangle(r.x, textTop, w + 6, h);
            dc.DrawText(caption_, r.x + 2, textTop);
            // The text starts 2 pixels in, so the line begins 8 pixels after its end.
            x += w + 10;
        }
        // A caption that fills the width leaves no room for a line. The -1 centres the two-pixel
        // groove: at height 8 it takes rows 3 and 4.
        if (x < (r.x + r.width)) EtchedHorizontal(dc, x, (r.x + r.width), r.y + r.height / 2 - 1);
        break;
    }
    case Shape::VerticalLine: EtchedVertical(dc, r.x, r.y, (r.y + r.height)); break;
    }
}
