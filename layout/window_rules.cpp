// Window flags, tracking limits, grip and group margins, and the stored window placement.
#include "layout/window_rules.h"

#include <algorithm>

namespace layout {

namespace {

// Profile value names: the fields of the window placement record.
constexpr const char* kShowCmd = "ShowCmd";
// Save and restore share these names, so a renamed key orphans the values already stored under the
// old one, and the restore then treats them as absent.
constexpr const char* kFlags = "Flags";
constexpr const char* kMinX = "MinPositionX";
constexpr const char* kMinY = "MinPositionY";
constexpr const char* kMaxX = "MaxPositionX";
constexpr const char* kMaxY = "MaxPositionY";
constexpr const char* kLeft = "Left";
constexpr const char* kTop = "Top";
constexpr const char* kRight = "Right";
constexpr const char* kBottom = "Bottom";

// No desktop reaches this far from the origin; stored edges beyond it come from a damaged
// profile. The bound also keeps every sum of an edge and a size far inside the int range.
constexpr std::int32_t kMaxStoredCoordinate = 1 << 20;

// Both ends are accepted. Two edges that pass differ by at most 2097152, so right minus left
// cannot overflow later.
bool Plausible(std::int32_t coordinate) {
    return coordinate >= -kMaxStoredCoordinate && coordinate <= kMaxStoredCoordinate;
}

// Moves the rectangle into the work area; what is wider or taller is cut at the left and top.
Rect FitInto(Rect r, const Rect& work) {
    // A rectangle narrower than the work area needs only one shift: with a work area from 0 to
    // 1920, x 1800 and width 400 end at 2200, so x becomes 1520. Aligning to the right edge cannot
    // push it past the left one, because the wider case is handled first.
    if (r.width >= work.width) {
        r.x = work.x;
        r.width = work.width;
    } else if (r.right() > work.right()) {
        r.x = work.right() - r.width;
    } else if (r.x < work.x) {
        r.x = work.x;
    }
    if (r.height >= work.height) {
        r.y = work.y;
        r.height = work.height;
    } else if (r.bottom() > work.bottom()) {
        r.y = work.bottom() - r.height;
    } else if (r.y < work.y) {
        r.y = work.y;
    }
    return r;
}

}  // namespace

std::uint32_t EffectiveWindowFlags(std::uint32_t flags, bool resizable) {
    // Only the size bit is dropped; restoring the position stays possible for a window that cannot
    // be resized.
    return resizable ? flags : flags & ~kWindowRestoreSize;
}

bool WantsSizeGrip(bool requested, std::uint32_t flags, bool resizable) {
    const std::uint32_t fixedBoth = kWindowFixedWidth | kWindowFixedHeight;
    // One fixed direction still leaves the other to drag, so the grip is refused only when both
    // bits are set.
    return requested && resizable && (flags & fixedBoth) != fixedBoth;
}

int GripExtraBottom(int gripHeight, bool toolWindow, bool themed) {
    if (toolWindow && !themed) return 4;
    // Grip heights up to 16 all give 7, through the lower bound of 10 and the integer division; 17
    // gives 12 / 2 + 2 = 8.
    return std::max(gripHeight - 5, 10) / 2 + 2;
}

TrackingLimits ComputeTrackingLimits(Size minimumWindow, std::uint32_t flags, int menuHeight) {
    TrackingLimits limits;
    limits.min = minimumWindow;
    // The menu height must be added before the maximum is copied from the minimum. With a fixed
    // height, 300 plus a menu of 20 gives 320 for both; in the other order the maximum would fall
    // below the minimum.
    if ((flags & kWindowMenuHeight) && menuHeight > 0) limits.min.height += menuHeight;
    if (flags & kWindowFixedWidth) limits.max.width = limits.min.width;
    if (flags & kWindowFixedHeight) limits.max.height = limits.min.height;
    return limits;
}

Margins DefaultRootMargins(int frameWidth, int frameHeight) {
    return {frameWidth - 1, frameHeight, 2 * frameWidth, 2 * frameHeight};
}

Margins FramedGroupMargins(int fontHeight, bool hasCaption, int onFrameHeight) {
    Margins m{10, fontHeight + 6, 10, 8};
    // A control on the frame takes precedence over a missing caption. With a font height of 13 the
    // top is 19 for a plain caption, max(22, 25) = 25 for a control 20 high, and 8 with neither.
    if (onFrameHeight > 0)
        m.top = std::max(fontHeight + 6 + 3, onFrameHeight + 5);
    else if (!hasCaption)
        m.top = 8;
    return m;
}

Margins TabGroupMargins(const Margins& displayArea) {
    Margins m = displayArea;
    m.right += 2;
    m.bottom += 2;
    return m;
}

int HorizontalLineHeight(int fontHeight, bool hasCaption) {
    return 10 + (hasCaption ? fontHeight / 2 + 4 : 0);
}

Size SizeAfterShowGroup(ShowGroupMode mode, Size current, Size newMinimum) {
    // For a current size of 400 x 300 and a new minimum of 350 x 250: Minimum gives 350 x 250,
    // MinimumHeight 400 x 250, MinimumWidth 350 x 300, and EnlargeOnly leaves 400 x 300.
    switch (mode) {
    case ShowGroupMode::Minimum: return newMinimum;
    case ShowGroupMode::MinimumHeight: return {std::max(current.width, newMinimum.width), newMinimum.height};
    case ShowGroupMode::MinimumWidth: return {newMinimum.width, std::max(current.height, newMinimum.height)};
    case ShowGroupMode::EnlargeOnly: break;
    }
    return {std::max(current.width, newMinimum.width), std::max(current.height, newMinimum.height)};
}

const Monitor* MonitorOfRect(const Rect& rect, const std::vector<Monitor>& monitors) {
    const Monitor* best = nullptr;
    long long bestArea = 0;
    for (const Monitor& m : monitors) {
        const long long area = OverlapArea(rect, m.area);
        // The strict comparison keeps null for a rectangle without overlap and lets the earlier
        // monitor win a tie. The result points into the caller's vector and lasts only as long as
        // its elements stay in place.
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    return best;
}

const Monitor* PrimaryMonitor(const std::vector<Monitor>& monitors) {
    for (const Monitor& m : monitors)
        if (m.primary) return &m;
    // With no monitor marked primary the first one stands in, so null means the list is empty.
    return monitors.empty() ? nullptr : &monitors.front();
}

RestoredPlacement RestorePlacement(const ProfileStore& profile, const std::string& section,
                                   const WindowPlacement& current, const std::vector<Monitor>& monitors,
                                   const PlacementContext& context) {
    RestoredPlacement result;
    // The result starts as the current placement with apply false, so every early return below
    // leaves the window as it is.
    result.placement = current;
    const std::uint32_t flags = context.windowFlags;
    if (section.empty() || !(flags & (kWindowRestorePosition | kWindowRestoreSize))) return result;

    WindowPlacement p = current;
    p.showCmd = profile.ReadInt(section, kShowCmd, current.showCmd);
    p.flags = profile.ReadInt(section, kFlags, current.flags);
    p.minPosition = {profile.ReadInt(section, kMinX, current.minPosition.x),
                     profile.ReadInt(section, kMinY, current.minPosition.y)};
    p.maxPosition = {profile.ReadInt(section, kMaxX, current.maxPosition.x),
                     profile.ReadInt(section, kMaxY, current.maxPosition.y)};
    // Left, Right and Bottom are read with a found flag because 0 is a valid edge and their
    // absence changes the outcome: no Left means centring, and any of the three missing means no
    // stored size. Top simply falls back to the current one.
    std::int32_t left = 0;
    const bool hasLeft = profile.ReadInt(section, kLeft, &left);
    const std::int32_t top = profile.ReadInt(section, kTop, current.normal.y);
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    const bool hasRight = profile.ReadInt(section, kRight, &right);
    const bool hasBottom = profile.ReadInt(section, kBottom, &bottom);

    // Edges beyond any desktop: the stored rectangle is unusable, keep what is.
    if ((hasLeft && !Plausible(left)) || !Plausible(top) || (hasRight && !Plausible(right)) ||
        (hasBottom && !Plausible(bottom)))
        return result;

    Rect r = current.normal;
    // The size is settled before the position because centring below uses it: a width of 800 on a
    // monitor 1920 wide starts at 560. Empty or inverted rectangles keep the current size.
    if ((flags & kWindowRestoreSize) && hasLeft && hasRight && hasBottom && right > left && bottom > top) {
        r.width = std::max(right - left, context.minimumSize.width);
        r.height = std::max(bottom - top, context.minimumSize.height);
        result.sizeRestored = true;
    }
    if (flags & kWindowRestorePosition) {
        if (hasLeft) {
            r.x = left;
            r.y = top;
        } else if (const Monitor* screen = PrimaryMonitor(monitors)) {
            r.x = screen->area.x + (screen->area.width - r.width) / 2;
            r.y = screen->area.y + (screen->area.height - r.height) / 2;
        }
    }

    // The work area of the monitor that holds the rectangle; none at all: keep what is.
    const Monitor* monitor = MonitorOfRect(r, monitors);
    if (!monitor) monitor = PrimaryMonitor(monitors);
    // The test uses the work area, so a rectangle lying only over a task bar is refused too. The
    // size flag is cleared because the returned placement is still the current one.
    if (!monitor || !Intersects(r, monitor->work)) {
        result.sizeRestored = false;
        return result;
    }
    // Fitting comes after the enlargement to the minimum size, so a work area smaller than that
    // minimum still cuts the window down.
    r = FitInto(r, monitor->work);
    p.normal = r;

    // A placement never restores a window to hidden or to a state Windows does not know.
    if (p.showCmd <= kShowHide || p.showCmd > kShowLast) p.showCmd = kShowNormal;
    // A stored 6 becomes 9 unless the window is minimised at this moment; a window that is
    // maximised now ends as 3 whatever was stored.
    if (p.showCmd == kShowMinimize && !context.minimisedNow) p.showCmd = kShowRestore;
    if (context.maximisedNow) p.showCmd = kShowMaximized;
    if (p.showCmd == kShowMinimized && context.mainWindow) p.showCmd = kShowNormal;

    result.placement = p;
    // apply can be true while sizeRestored is false, namely when only the position came from the
    // profile.
    result.apply = true;
    return result;
}

void SavePlacement(ProfileStore& profile, const std::string& section, const WindowPlacement& placement) {
    if (section.empty()) return;
    profile.WriteInt(section, kShowCmd, placement.showCmd);
    profile.WriteInt(section, kFlags, placement.flags);
    profile.WriteInt(section, kMinX, placement.minPosition.x);
    profile.WriteInt(section, kMinY, placement.minPosition.y);
    profile.WriteInt(section, kMaxX, placement.maxPosition.x);
    profile.WriteInt(section, kMaxY, placement.maxPosition.y);
    profile.WriteInt(section, kLeft, placement.normal.x);
    profile.WriteInt(section, kTop, placement.normal.y);
    // Right and Bottom are stored as edges, not as a size: x 100 with width 400 writes 500, and
    // RestorePlacement subtracts Left again to get 400.
    profile.WriteInt(section, kRight, placement.normal.right());
    profile.WriteInt(section, kBottom, placement.normal.bottom());
}

}  // namespace layout
