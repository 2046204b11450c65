// CBalloonTip on wx: a shaped popup, closed by a click, a key, a mouse move or its time-out.
#include "viewer/ui/balloon.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "platform/window_shape.h"
#include "viewer/ui/web_native.h"

namespace {

// True only while ShowAndWait is looping; that loop dispatches events, so other code can run
// meanwhile and ask.
bool g_hintShowing = false;
// Kept outside the balloon so that the reason can still be read after the balloon is gone.
std::string g_lastReason;
// The balloon shown last, not owned. Close and the destructor clear it, but only if it still
// points to the balloon in question.
CBalloonTip* g_current = nullptr;
std::vector<CBalloonTip*> g_keyBalloons;  // balloons that close on any key

constexpr int kFadeStepMs = 25;
constexpr int kMouseCheckMs = 100;
constexpr int kIconSize = 16;

// Asks every window of the owner's top-level window that lay under a screen rectangle to paint
// it again. An X server without compositing keeps no picture of what a popup covered; GTK repaints
// its own widgets on the exposure, but the web view's page (drawn by another process) would stay
// the background colour until something else touched it.
void RepaintBelow(wxWindow* window, const wxRect& screen) {
    if (!window || !window->IsShown()) return;
    const wxRect mine(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    const wxRect both = mine.Intersect(screen);
    if (both.IsEmpty()) return;
    window->RefreshRect(wxRect(window->ScreenToClient(both.GetTopLeft()), both.GetSize()), false);
    RedrawNativeView(window->GetHandle());
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) RepaintBelow(child, screen);
}

}  // namespace

// Any key pressed anywhere in the program closes every balloon registered for keys.
class BalloonKeyFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        if ((t == wxEVT_KEY_DOWN || t == wxEVT_CHAR_HOOK) && !g_keyBalloons.empty()) {
            // Close removes the balloon from g_keyBalloons, which would invalidate the iterators
            // of a loop over that vector, so the loop runs over a copy.
            const std::vector<CBalloonTip*> all = g_keyBalloons;
            for (CBalloonTip* b : all) b->Close("key");
            // The key is used up by closing the balloons and does not reach the focused window.
            return Event_Processed;
        }
        return Event_Skip;
    }
};

namespace {
// One filter serves all key balloons: Show installs it with the first, and the destructor removes
// it when none is left.
BalloonKeyFilter* g_keyFilter = nullptr;
}

bool CBalloonTip::HintShowing() { return g_hintShowing; }
CBalloonTip* CBalloonTip::Current() { return g_current; }
const std::string& CBalloonTip::LastCloseReason() { return g_lastReason; }

CBalloonTip::CBalloonTip(wxWindow* owner, unsigned options, unsigned timeoutMs, int tolerance)
    : wxPopupWindow(owner, wxBORDER_NONE), options_(options | viewer::kBalloonDeleteOnDestroy),
      timeoutMs_(timeoutMs), tolerance_(tolerance), timeout_(this), mouse_(this) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    font_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold_ = font_.Bold();
    Bind(wxEVT_PAINT, &CBalloonTip::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &CBalloonTip::OnMouseUp, this);
    Bind(wxEVT_RIGHT_UP, &CBalloonTip::OnMouseUp, this);
    Bind(wxEVT_TIMER, &CBalloonTip::OnTimer, this);
    // wxWidgets expects a window that captures the mouse to handle the loss of capture, so an
    // empty handler is bound.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

// Repeats the list clean-up of Close for a balloon destroyed without it, for instance together
// with its owner.
CBalloonTip::~CBalloonTip() {
    if (g_current == this) g_current = nullptr;
    g_keyBalloons.erase(std::remove(g_keyBalloons.begin(), g_keyBalloons.end(), this), g_keyBalloons.end());
    if (g_keyBalloons.empty() && g_keyFilter) {
        // wxWidgets keeps the raw pointer of a filter, so it must be unregistered before it is
        // deleted.
        wxEvtHandler::RemoveFilter(g_keyFilter);
        delete g_keyFilter;
        g_keyFilter = nullptr;
    }
}

// Measures the text, has PlaceBalloon choose the position and stem, then sizes and shapes the
// window. The gaps added here are the ones OnPaint steps through, so the two must change together.
void CBalloonTip::Build(const wxString& title, const wxString& content, const wxPoint& anchor) {
    title_ = title;
    lines_ = viewer::SplitBalloonContent(content.utf8_string());
    wxClientDC dc(this);
    // Header: icon, a gap, the title in bold.
    int headerW = kIconSize, headerH = kIconSize;
    if (!title_.empty()) {
        dc.SetFont(bold_);
        const wxSize t = dc.GetTextExtent(title_);
        // A title 100 pixels wide gives 16 + 12 + 100 = 128.
        headerW += 6 + 6 + t.x;
        headerH = std::max(headerH, t.y);
    }
    headerHeight_ = headerH;
    dc.SetFont(font_);
    int contentW = 0, contentH = 0;
    for (const auto& line : lines_) {
        if (line.separator) {
            contentH += 5;
            continue;
        }
        // An empty line is measured as a blank so that it keeps its height.
        const wxSize t = dc.GetTextExtent(line.text.empty() ? wxString(" ") : wxString::FromUTF8(line.text));
        contentW = std::max(contentW, t.x);
        contentH += t.y;
    }
    contentW += 5;
    if (!title_.empty()) contentH += 5 + 1;  // the gap and the dotted rule below the header
    const int w = std::max(headerW, contentW) + 2 * viewer::kBalloonFrame;
    const int h = headerH + contentH + viewer::kBalloonFrame + 2 * viewer::kBalloonFrame + viewer::kBalloonStem;
    // The work area of the monitor nearest to the anchor, taken once.
    int display = wxDisplay::GetFromPoint(anchor);
    // An anchor outside every monitor falls back to the first one.
    if (display == wxNOT_FOUND) display = 0;
    const wxRect work = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    shape_ = viewer::PlaceBalloon(w, h, {anchor.x, anchor.y}, {work.x, work.y, work.width, work.height});
    // Only shape_.window is in screen coordinates; the body and stem points are relative to the
    // window, as ApplyShape and OnPaint draw them.
    SetSize(shape_.window.x, shape_.window.y, w, h);
    ApplyShape();
}

void CBalloonTip::ApplyShape() {
    // The window's shape: the stem triangle and the rounded body, drawn into a mask.
    const wxSize size = GetSize();
    wxBitmap mask(size.x, size.y, 24);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRoundedRectangle(shape_.body.x, shape_.body.y, shape_.body.width, shape_.body.height,
                                viewer::kBalloonCorner / 2.0);
        const wxPoint stem[3] = {{shape_.base1.x, shape_.base1.y}, {shape_.tip.x, shape_.tip.y},
                                 {shape_.base2.x, shape_.base2.y}};
        dc.DrawPolygon(3, stem);
    }
    // One rectangle per run of shape pixels in each row.
    const wxImage image = mask.ConvertToImage();
    std::vector<platform::ShapeRect> rects;
    for (int y = 0; y < size.y; ++y) {
        int x = 0;
        while (x < size.x) {
            while (x < size.x && image.GetRed(x, y) < 128) ++x;
            const int from = x;
            while (x < size.x && image.GetRed(x, y) >= 128) ++x;
            if (x > from) rects.push_back({from, y, x - from, 1});
        }
    }
    platform::SetWindowShape(GetHandle(), rects);
}

void CBalloonTip::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> g(wxGraphicsContext::Create(dc));
    if (g) {
        g->SetPen(wxPen(ink, 1));
        g->SetBrush(*wxTRANSPARENT_BRUSH);
        wxGraphicsPath outline = g->CreatePath();
        // The half-pixel offset puts the one-pixel line on pixel centres: a body 100 wide at 0 is
        // outlined from 0.5 to 99.5.
        outline.AddRoundedRectangle(shape_.body.x + 0.5, shape_.body.y + 0.5, shape_.body.width - 1,
                                    shape_.body.height - 1, viewer::kBalloonCorner / 2.0);
        g->StrokePath(outline);
        // The stem over the body's edge, in the background colour, outlined on its two sides.
        wxGraphicsPath stem = g->CreatePath();
        stem.MoveToPoint(shape_.base1.x, shape_.base1.y);
        stem.AddLineToPoint(shape_.tip.x, shape_.tip.y);
        stem.AddLineToPoint(shape_.base2.x, shape_.base2.y);
        g->SetBrush(wxBrush(back));
        g->SetPen(wxPen(back, 1));
        // Filling first wipes out the body's edge between the two base points. The path is left
        // open, so the stroke below draws the two sides but no line across the base.
        g->FillPath(stem);
        g->SetPen(wxPen(ink, 1));
        g->StrokePath(stem);
    }
    const int left = viewer::kBalloonFrame;
    // With the stem on top the body begins lower, so the text moves down by the stem's height.
    int y = (shape_.stemAtTop ? viewer::kBalloonStem : 0) + viewer::kBalloonFrame;
    const int right = GetClientSize().x - viewer::kBalloonFrame;
    dc.SetTextForeground(ink);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxBitmap icon = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(kIconSize, kIconSize));
    if (icon.IsOk()) dc.DrawBitmap(icon, left, y, true);
    if (!title_.empty()) {
        dc.SetFont(bold_);
        // Centres the title in the header: a header 20 high and characters 16 high give an offset
        // of 2.
        dc.DrawText(title_, left + kIconSize + 6 + 6, y + (headerHeight_ - dc.GetCharHeight()) / 2);
        y += headerHeight_ + 5;
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_DOT));
        dc.DrawLine(left, y, right, y);
        y += 1;
    }
    dc.SetFont(font_);
    for (const auto& line : lines_) {
        if (line.separator) {
            // Black, unless the theme's tip background is dark itself.
            dc.SetPen(wxPen(back.GetLuminance() < 0.5 ? ink : *wxBLACK, 1, wxPENSTYLE_DOT));
            dc.DrawLine(left, y + 2, right, y + 2);
            y += 5;
            continue;
        }
        dc.DrawText(wxString::FromUTF8(line.text), left, y);
        y += dc.GetCharHeight();
    }
}

void CBalloonTip::OnMouseUp(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_LEFT_UP && (options_ & viewer::kBalloonCloseOnLeftUp)) Close("click");
    else if (event.GetEventType() == wxEVT_RIGHT_UP && (options_ & viewer::kBalloonCloseOnRightUp)) Close("click");
}

void CBalloonTip::OnTimer(wxTimerEvent& event) {
    if (event.GetTimer().GetId() == timeout_.GetId()) {
        Close("timeout");
        return;
    }
    const wxPoint now = wxGetMousePosition();
    pointerSeen_ = now;
    if (std::abs(now.x - mouseStart_.x) > tolerance_ || std::abs(now.y - mouseStart_.y) > tolerance_) Close("mouse");
}

void CBalloonTip::Close(const char* reason) {
    if (closing_) return;
    closing_ = true;
    g_lastReason = reason;
    timeout_.Stop();
    mouse_.Stop();
    g_keyBalloons.erase(std::remove(g_keyBalloons.begin(), g_keyBalloons.end(), this), g_keyBalloons.end());
    if (g_current == this) g_current = nullptr;
    if (HasCapture()) ReleaseMouse();
    const wxRect covered = GetScreenRect();
    Hide();
    if (wxWindow* owner = GetParent()) {
        wxWindow* top = wxGetTopLevelParent(owner);
        RepaintBelow(top, covered);
        top->Update();
    }
    // The owner hears of it (WM_USER + 80); the viewer's window ignores it.
    Destroy();
}

CBalloonTip* CBalloonTip::Show(const wxString& title, const wxString& content, const wxPoint& anchor, unsigned options,
                               wxWindow* owner, unsigned timeoutMs, int tolerance) {
    if (!owner) owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* tip = new CBalloonTip(owner, options, timeoutMs, tolerance);
    tip->Build(title, content, anchor);
    // Fading is left out: the options the viewer uses ask for none, and a popup under X has no
    // reliable opacity without a compositor.
    if (tip->timeoutMs_ > 0) tip->timeout_.StartOnce(static_cast<int>(tip->timeoutMs_));
    if (options & viewer::kBalloonCloseOnMouseMove) {
        tip->mouseStart_ = wxGetMousePosition();
        tip->pointerSeen_ = tip->mouseStart_;
        tip->mouse_.Start(kMouseCheckMs);
    }
    if (options & viewer::kBalloonCloseOnKey) {
        if (!g_keyFilter) {
            g_keyFilter = new BalloonKeyFilter;
            wxEvtHandler::AddFilter(g_keyFilter);
        }
        g_keyBalloons.push_back(tip);
    }
    // Shown without taking the focus; with the mouse captured a click anywhere reaches it.
    tip->wxPopupWindow::Show(true);
    tip->ApplyShape();
    if (options & (viewer::kBalloonCloseOnLeftUp | viewer::kBalloonCloseOnRightUp)) tip->CaptureMouse();
    g_current = tip;
    return tip;
}

void CBalloonTip::ShowAndWait(const wxString& title, const wxString& content, const wxPoint& anchor, wxWindow* owner) {
    // The weak reference becomes null when the balloon is destroyed, which ends the loop below; a
    // plain pointer would dangle.
    wxWeakRef<CBalloonTip> tip(Show(title, content, anchor, viewer::kStartupBalloonOptions, owner,
                                    viewer::kStartupBalloonTimeoutMs, viewer::kStartupBalloonTolerance));
    g_hintShowing = true;
    while (tip) {
        // Yield delivers the clicks, keys and timer events that close the balloon; without it the
        // loop would never end. The sleep keeps the wait from using a full processor core.
        wxTheApp->Yield(true);
        wxMilliSleep(50);
    }
    g_hintShowing = false;
}
