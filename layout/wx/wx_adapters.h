// What the layout core needs from wx: windows, the profile, the monitors and window placement.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/config.h>
#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "layout/layout_tree.h"
#include "layout/profile_store.h"
#include "layout/window_rules.h"

namespace layout_wx {

inline wxRect ToWx(const layout::Rect& r) { return {r.x, r.y, r.width, r.height}; }
inline wxSize ToWx(const layout::Size& s) { return {s.width, s.height}; }
inline layout::Rect FromWx(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }
inline layout::Size FromWx(const wxSize& s) { return {s.x, s.y}; }

// Where a layout window's client coordinates start (scrolled form views move it).
class ClientOrigin {
public:
    virtual ~ClientOrigin() = default;
    virtual wxPoint LayoutToClient(const wxPoint& p) const { return p; }
};

// A child window as a layout item. The window may be destroyed before the layout; the weak
// reference notices.
class WxItemWindow : public layout::ItemWindow {
public:
    WxItemWindow(wxWindow* window, const ClientOrigin* origin) : window_(window), origin_(origin) {}
    layout::Size CurrentSize() const override;
    void Move(const layout::Rect& rect, bool repaint) override;
    void Show(bool show) override;
    void Refresh() override;
    void BringToTop() override;
    const void* Key() const override { return window_.get(); }
    wxWindow* Window() const { return window_.get(); }

private:
    wxWeakRef<wxWindow> window_;
    const ClientOrigin* origin_;
};

// The application's wxConfig (or a given one), one group per section.
class WxConfigProfile : public layout::ProfileStore {
public:
    explicit WxConfigProfile(wxConfigBase* config = nullptr) : config_(config) {}
    bool ReadInt(const std::string& section, const std::string& key, std::int32_t* value) const override;
    void WriteInt(const std::string& section, const std::string& key, std::int32_t value) override;
    using ProfileStore::ReadInt;

private:
    wxConfigBase* Config() const;
    wxConfigBase* config_;
};

// Every display with its work area.
std::vector<layout::Monitor> CurrentMonitors();

// The placement record of a top-level window; normal is the rectangle to restore to.
layout::WindowPlacement GetPlacement(const wxTopLevelWindow* window, const wxRect& normal);
void ApplyPlacement(wxTopLevelWindow* window, const layout::RestoredPlacement& restored);

// Placement restore and save for any top-level window (the builder's main frame uses these
// with its section "MainWnd"). profile null: the application's wxConfig.
bool RestoreWindowPlacement(wxTopLevelWindow* window, const wxString& section, std::uint32_t flags,
                            bool mainWindow, layout::ProfileStore* profile = nullptr);
void SaveWindowPlacement(const wxTopLevelWindow* window, const wxString& section,
                         layout::ProfileStore* profile = nullptr);

// The highest control id at or below 0x7FFF that no child of the owner uses; wx takes ids up
// to 0x7FFE only, so the search starts there.
int HighestFreeControlId(const wxWindow* owner);

}  // namespace layout_wx
