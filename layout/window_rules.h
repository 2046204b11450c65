// The window-level rules of a layout window: flags, tracking limits, size grip, margins,
// resizing after a group was shown, and the placement kept in the profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "layout/profile_store.h"

namespace layout {

// Window flags (one word per layout window).
constexpr std::uint32_t kWindowFixedWidth = 0x01;         // maximum tracking width = minimum width
constexpr std::uint32_t kWindowFixedHeight = 0x02;        // maximum tracking height = minimum height
constexpr std::uint32_t kWindowRestorePosition = 0x08;    // Left, Top from the profile
constexpr std::uint32_t kWindowRestoreSize = 0x10;        // Right, Bottom from the profile
constexpr std::uint32_t kWindowMenuHeight = 0x40;         // add the menu bar's height to the minimum height
constexpr std::uint32_t kWindowRepaintWhileMoving = 0x80; // repaint windows while a layout pass moves them

// Without a thick frame there is nothing to resize: no size grip, no stored size.
std::uint32_t EffectiveWindowFlags(std::uint32_t flags, bool resizable);
bool WantsSizeGrip(bool requested, std::uint32_t flags, bool resizable);

// The control id of the size grip.
constexpr int kSizeGripId = 0xE801;
// The extra bottom margin that keeps the grip off the lowest items.
int GripExtraBottom(int gripHeight, bool toolWindow, bool themed);

// A width or height of -1 means no limit.
struct TrackingLimits {
    Size min;
    Size max{-1, -1};
};
// menuHeight is 0 when the window has no menu bar.
TrackingLimits ComputeTrackingLimits(Size minimumWindow, std::uint32_t flags, int menuHeight);

// The root margins when the window gives none: from the dialog frame's width and height.
Margins DefaultRootMargins(int frameWidth, int frameHeight);
// A group inside a group box; onFrameHeight is the height of a control placed on the frame, or 0.
Margins FramedGroupMargins(int fontHeight, bool hasCaption, int onFrameHeight);
// A group inside a tab control, from the control's display area margins.
Margins TabGroupMargins(const Margins& displayArea);
// The height of a horizontal separator line (a vertical one is kVerticalLineWidth wide).
int HorizontalLineHeight(int fontHeight, bool hasCaption);
constexpr int kVerticalLineWidth = 2;

// ShowGroup's resize modes.
enum class ShowGroupMode {
    EnlargeOnly = 0,    // grow where the window is smaller than the new minimum
    Minimum = 1,        // the new minimum size
    MinimumHeight = 2,  // keep the width, the height becomes the minimum
    MinimumWidth = 3,   // keep the height, the width becomes the minimum
};
// The window size after a group was shown or hidden; never below the new minimum.
Size SizeAfterShowGroup(ShowGroupMode mode, Size current, Size newMinimum);

// Show commands of a window placement record, as Windows numbers them.
constexpr std::int32_t kShowHide = 0;
constexpr std::int32_t kShowNormal = 1;
constexpr std::int32_t kShowMinimized = 2;
constexpr std::int32_t kShowMaximized = 3;
constexpr std::int32_t kShowMinimize = 6;
constexpr std::int32_t kShowRestore = 9;
constexpr std::int32_t kShowLast = 11;

// The fields of the window placement record.
struct WindowPlacement {
    std::int32_t showCmd = kShowNormal;
    std::int32_t flags = 0;
    Point minPosition{-1, -1};
    Point maxPosition{-1, -1};
    Rect normal;  // the restored (not minimised, not maximised) rectangle
};

struct Monitor {
    Rect area;
    Rect work;  // the area without task bars
    bool primary = false;
};

// The monitor whose area shares most pixels with the rectangle, or null when none does.
const Monitor* MonitorOfRect(const Rect& rect, const std::vector<Monitor>& monitors);
const Monitor* PrimaryMonitor(const std::vector<Monitor>& monitors);

struct PlacementContext {
    std::uint32_t windowFlags = 0;
    bool mainWindow = false;    // the program's main window
    bool minimisedNow = false;
    bool maximisedNow = false;
    Size minimumSize;           // a stored size smaller than this is enlarged
};

struct RestoredPlacement {
    WindowPlacement placement;
    bool apply = false;         // false: keep the current placement
    bool sizeRestored = false;  // false: nudge the width so the layout runs
};

// Reads the placement from the profile section and fits it to the monitors' work areas.
RestoredPlacement RestorePlacement(const ProfileStore& profile, const std::string& section,
                                   const WindowPlacement& current, const std::vector<Monitor>& monitors,
                                   const PlacementContext& context);
// Writes the ten values.
void SavePlacement(ProfileStore& profile, const std::string& section, const WindowPlacement& placement);

}  // namespace layout
