// CBalloonTip: the rounded hint bubble with a stem, bold title, icon and dotted rules.
#pragma once

#include <string>

#include <wx/popupwin.h>
#include <wx/timer.h>

#include "viewer/ui/balloon_geometry.h"

class CBalloonTip : public wxPopupWindow {
public:
    // Created and shown at once; deletes itself when it closes (option bit 4 is always set).
    static CBalloonTip* Show(const wxString& title, const wxString& content, const wxPoint& anchor,
                             unsigned options, wxWindow* owner, unsigned timeoutMs, int tolerance);
    // The start-up hint: shows it with the start-up settings and waits until it has gone,
    // handling the thread's events every 50 ms meanwhile.
    static void ShowAndWait(const wxString& title, const wxString& content, const wxPoint& anchor, wxWindow* owner);
    // True while ShowAndWait runs.
    static bool HintShowing();
    // The balloon shown now, or null.
    static CBalloonTip* Current();

    void Close(const char* reason);
    const viewer::BalloonShape& Shape() const { return shape_; }
    // Where the mouse was when the balloon last looked (at its start, then every check).
    const wxPoint& PointerSeen() const { return pointerSeen_; }
    // Why the last balloon closed ("key", "click", "mouse", "timeout", "close"), for the tests.
    static const std::string& LastCloseReason();

private:
    CBalloonTip(wxWindow* owner, unsigned options, unsigned timeoutMs, int tolerance);
    ~CBalloonTip() override;
    void Build(const wxString& title, const wxString& content, const wxPoint& anchor);
    void ApplyShape();
    void OnPaint(wxPaintEvent&);
    void OnMouseUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    int FilterKey(wxEvent& event);

    unsigned options_;
    unsigned timeoutMs_;
    int tolerance_;
    wxString title_;
    std::vector<viewer::BalloonLine> lines_;
    viewer::BalloonShape shape_;
    wxPoint mouseStart_;
    wxPoint pointerSeen_;
    wxTimer timeout_;
    wxTimer mouse_;
    wxFont font_, bold_;
    int headerHeight_ = 0;
    bool closing_ = false;
    friend class BalloonKeyFilter;
};
