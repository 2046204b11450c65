// wx implementations of the layout core's windows, profile, monitors and placement.
#include "layout/wx/wx_adapters.h"

#include <set>

#include <wx/display.h>

namespace layout_wx {

namespace {

// Connects the layout core to wx: it moves and shows child windows, keeps integers in wxConfig,
// and reads and sets the placement of top-level windows. Restoring collects the window's state,
// minimum size and monitors, lets the core decide, and applies the answer; saving hands the
// current placement to the core. Both use the caller's profile or, without one, the application's
// configuration. Profile paths start with a slash, so they don't depend on the configuration's
// current group: section "MainWnd" and key "x" give "/MainWnd/x".
wxString ProfilePath(const std::string& section, const std::string& key) {
    return "/" + wxString::FromUTF8(section) + "/" + wxString::FromUTF8(key);
}

}  // namespace

// A window that has been destroyed reports the default size; the other methods here then do
// nothing.
layout::Size WxItemWindow::CurrentSize() const {
    return window_ ? FromWx(window_->GetSize()) : layout::Size{};
}

void WxItemWindow::Move(const layout::Rect& rect, bool repaint) {
    if (!window_) return;
    const wxPoint at = origin_ ? origin_->LayoutToClient({rect.x, rect.y}) : wxPoint(rect.x, rect.y);
    // The flag makes -1 a real coordinate instead of "keep the current value". A scrolled origin
    // can produce it: y = 19 scrolled by 20 is -1.
    window_->SetSize(at.x, at.y, rect.width, rect.height, wxSIZE_ALLOW_MINUS_ONE);
    // Update paints what is pending at once instead of waiting for the next paint event.
    if (repaint) window_->Update();
}

void WxItemWindow::Show(bool show) {
    if (window_) window_->Show(show);
}

void WxItemWindow::Refresh() {
    if (window_) window_->Refresh();
}

void WxItemWindow::BringToTop() {
    if (window_) window_->Raise();
}

// Looked up on each call, so a configuration set later with wxConfigBase::Set is picked up. Get()
// creates one on demand if none is set.
wxConfigBase* WxConfigProfile::Config() const { return config_ ? config_ : wxConfigBase::Get(); }

// On failure *value is left as it was, so a caller can preset a default.
bool WxConfigProfile::ReadInt(const std::string& section, const std::string& key, std::int32_t* value) const {
    wxConfigBase* config = Config();
    long read = 0;
    if (!config || !config->Read(ProfilePath(section, key), &read)) return false;
    *value = static_cast<std::int32_t>(read);
    return true;
}

void WxConfigProfile::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
    if (wxConfigBase* config = Config()) config->Write(ProfilePath(section, key), static_cast<long>(value));
}

// Queried afresh on each call, so monitors that were added, removed or rearranged are taken into
// account.
std::vector<layout::Monitor> CurrentMonitors() {
    std::vector<layout::Monitor> monitors;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const wxDisplay display(i);
        monitors.push_back({FromWx(display.GetGeometry()), FromWx(display.GetClientArea()), display.IsPrimary()});
    }
    return monitors;
}

layout::WindowPlacement GetPlacement(const wxTopLevelWindow* window, const wxRect& normal) {
    layout::WindowPlacement p;
    // Minimised is tested first, so a window that is both minimised and maximised is recorded as
    // minimised.
    p.showCmd = window->IsIconized()   ? layout::kShowMinimized
                : window->IsMaximized() ? layout::kShowMaximized
                                        : layout::kShowNormal;
    p.normal = FromWx(normal);
    return p;
}

void ApplyPlacement(wxTopLevelWindow* window, const layout::RestoredPlacement& restored) {
    if (!restored.apply) return;
    const layout::WindowPlacement& p = restored.placement;
    // Leaves the maximised state first, so that the rectangle set next becomes the normal one, to
    // which the window returns after being maximised again below.
    if (window->IsMaximized()) window->Maximize(false);
    window->SetSize(ToWx(p.normal));
    switch (p.showCmd) {
    case layout::kShowMaximized: window->Maximize(true); break;
    case layout::kShowMinimized:
    case layout::kShowMinimize:
    case 7:  // shown minimised without activation
        window->Iconize(true);
        break;
    default: break;
    }
    if (!restored.sizeRestored) {
        // The size stayed: change it by one pixel and back so the layout runs.
        const wxSize size = window->GetSize();
        window->SetSize(size.x + 1, size.y);
        window->SetSize(size);
    }
}

bool RestoreWindowPlacement(wxTopLevelWindow* window, const wxString& section, std::uint32_t flags,
                            bool mainWindow, layout::ProfileStore* profile) {
    WxConfigProfile config;
    layout::PlacementContext context;
    context.windowFlags = layout::EffectiveWindowFlags(flags, window->HasFlag(wxRESIZE_BORDER));
    context.mainWindow = mainWindow;
    context.minimisedNow = window->IsIconized();
    context.maximisedNow = window->IsMaximized();
    // wx reports an unset minimum as -1, which becomes 0 for the core: (-1, 300) is passed as (0,
    // 300).
    const wxSize min = window->GetMinSize();
    context.minimumSize = {min.x > 0 ? min.x : 0, min.y > 0 ? min.y : 0};
    const layout::RestoredPlacement restored =
        layout::RestorePlacement(profile ? *profile : config, section.ToStdString(wxConvUTF8),
                                 GetPlacement(window, window->GetRect()), CurrentMonitors(), context);
    ApplyPlacement(window, restored);
    return restored.apply;
}

// An empty section means nothing is kept.
void SaveWindowPlacement(const wxTopLevelWindow* window, const wxString& section, layout::ProfileStore* profile) {
    if (section.empty()) return;
    WxConfigProfile config;
    layout::ProfileStore& store = profile ? *profile : config;
    layout::SavePlacement(store, section.ToStdString(wxConvUTF8), GetPlacement(window, window->GetRect()));
    // Only the application's configuration is flushed here; a profile passed in is left to its
    // owner. Get(false) avoids creating a configuration just to flush it.
    if (!profile && wxConfigBase::Get(false)) wxConfigBase::Get(false)->Flush();
}

// Looks at direct children only. With 0x7FFE and 0x7FFD taken it returns 0x7FFC, and wxID_ANY if
// no positive id is free. Nothing is reserved: a second call returns the same id until a child
// uses it.
int HighestFreeControlId(const wxWindow* owner) {
    std::set<int> used;
    for (const wxWindow* child : owner->GetChildren()) used.insert(child->GetId());
    for (int id = 0x7FFE; id > 0; --id)
        if (!used.count(id)) return id;
    return wxID_ANY;
}

}  // namespace layout_wx
