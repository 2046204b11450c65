// Window rules: tracking limits, resizing after ShowGroup, grip and group margins, and the
// placement restored from and saved to the profile.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "layout/window_rules.h"

namespace {

using namespace layout;

// One 1920 x 1080 monitor with a 40 pixel task bar at the bottom, and one to its right.
const Monitor kLeftMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
// It begins at x 1920, exactly where the left one ends, so a rectangle at x 2000 overlaps no
// monitor unless this one is in the list. Its work area equals its full area.
const Monitor kRightMonitor{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false};

// The placement a window has before anything is restored. Expected values of 100, 100 or 400 x 300
// in the tests below come from here, so changing it changes those rows too.
WindowPlacement Default() {
    WindowPlacement p;
    p.normal = {100, 100, 400, 300};
    return p;
}

// Takes edges, not a size, and turns them into the rectangle SavePlacement expects: edges 50 and
// 550 become x 50 and width 500. The section name must be the one Restore reads.
void Store(MemoryProfile& profile, int left, int top, int right, int bottom, int showCmd = kShowNormal) {
    WindowPlacement p;
    p.showCmd = showCmd;
    p.normal = {left, top, right - left, bottom - top};
    SavePlacement(profile, "HelpWindow", p);
}

// The default flags 0x18 combine 0x08, which restores the position, and 0x10, which restores the
// size. The table further down also tries each bit on its own.
RestoredPlacement Restore(const MemoryProfile& profile, std::vector<Monitor> monitors, std::uint32_t flags = 0x18,
                          PlacementContext context = {}) {
    // The flags argument replaces whatever the caller put into context.windowFlags, so flags have
    // to be passed as the argument.
    context.windowFlags = flags;
    return RestorePlacement(profile, "HelpWindow", Default(), monitors, context);
}

TEST(WindowPlacementRestore, FirstStartWithoutValuesCentresOnTheScreen) {
    MemoryProfile empty;
    const RestoredPlacement r = Restore(empty, {kLeftMonitor, kRightMonitor});
    ASSERT_TRUE(r.apply);
    EXPECT_FALSE(r.sizeRestored);
    // Centring uses the first monitor's full area, not its work area: (1920 - 400) / 2 = 760 and
    // (1080 - 300) / 2 = 390. The work area height of 1040 would give 370.
    EXPECT_EQ(r.placement.normal, (Rect{760, 390, 400, 300}));
    EXPECT_EQ(r.placement.showCmd, kShowNormal);
}

// Both rectangles are x, y, width, height. The expected one is compared even when apply is false,
// and must then equal the default placement.
struct PlaceCase {
    const char* what;
    std::vector<Monitor> monitors;
    Rect stored;
    std::uint32_t flags;
    bool apply;
    Rect expected;
};

TEST(WindowPlacementRestore, StoredRectangleIsFittedIntoTheWorkAreaOfItsMonitor) {
    // A rectangle that sticks out is moved first and keeps its size: 1920 - 500 = 1420 at the
    // right edge, 1040 - 400 = 640 above the task bar. Only one larger than the work area loses
    // size, as 3000 x 2000 becomes 1920 x 1040. With one flag missing, that half comes from the
    // default placement.
    const PlaceCase cases[] = {
        {"inside: unchanged", {kLeftMonitor}, {50, 60, 500, 400}, 0x18, true, {50, 60, 500, 400}},
        {"half off the right edge moves left", {kLeftMonitor}, {1700, 60, 500, 400}, 0x18, true, {1420, 60, 500, 400}},
        {"below the task bar moves up", {kLeftMonitor}, {50, 900, 500, 400}, 0x18, true, {50, 640, 500, 400}},
        {"off the left and top edges moves in", {kLeftMonitor}, {-100, -50, 500, 400}, 0x18, true, {0, 0, 500, 400}},
        {"larger than the work area is cut", {kLeftMonitor}, {-10, -10, 3000, 2000}, 0x18, true, {0, 0, 1920, 1040}},
        {"on the second monitor stays there", {kLeftMonitor, kRightMonitor}, {2000, 100, 500, 400}, 0x18, true,
         {2000, 100, 500, 400}},
        {"monitor no longer attached keeps the default", {kLeftMonitor}, {2000, 100, 500, 400}, 0x18, false,
         {100, 100, 400, 300}},
        {"position only keeps the current size", {kLeftMonitor}, {50, 60, 500, 400}, 0x08, true, {50, 60, 400, 300}},
        {"size only keeps the current position", {kLeftMonitor}, {50, 60, 500, 400}, 0x10, true,
         {100, 100, 500, 400}},
        {"neither flag: nothing is restored", {kLeftMonitor}, {50, 60, 500, 400}, 0x01, false, {100, 100, 400, 300}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        Store(profile, c.stored.x, c.stored.y, c.stored.right(), c.stored.bottom());
        const RestoredPlacement r = Restore(profile, c.monitors, c.flags);
        EXPECT_EQ(r.apply, c.apply);
        EXPECT_EQ(r.placement.normal, c.expected);
        // The size counts as restored only if the placement applies and the size bit is set, so
        // the position-only row expects apply true but sizeRestored false.
        EXPECT_EQ(r.sizeRestored, c.apply && (c.flags & kWindowRestoreSize) != 0);
    }
}

TEST(WindowPlacementRestore, StoredSizeIsNeverBelowTheWindowMinimum) {
    MemoryProfile profile;
    // These edges describe a window of 10 x 10. The minimum of 300 x 200 replaces the size while
    // the stored position stays.
    Store(profile, 50, 60, 60, 70);
    PlacementContext context;
    context.minimumSize = {300, 200};
    const RestoredPlacement r = Restore(profile, {kLeftMonitor}, 0x18, context);
    EXPECT_EQ(r.placement.normal, (Rect{50, 60, 300, 200}));
}

TEST(WindowPlacementRestore, CoordinatesBeyondAnyDesktopKeepTheDefaultPlacement) {
    // A damaged or hand-edited profile: edges so far out that their sums would overflow.
    const int big = 2147483000;
    // Each edge still fits an int, since big + 500 is 2147483500 and the limit is 2147483647. The
    // difference of the edges in the third row, 4294966000, does not.
    struct Case {
        const char* what;
        int left, top, right, bottom;
        std::uint32_t flags;
    } cases[] = {
        {"left near the largest integer", big, 60, big + 500, 460, 0x08},
        {"top near the largest integer", 50, big, 550, big + 400, 0x18},
        {"size wider than any integer", -big, 60, big, 460, 0x18},
        {"bottom far below", 50, 60, 550, big, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        // The values are written directly because Store would compute right - left in int, which
        // overflows for the row from -big to big. Spelling out the first pair's type lets the
        // others be plain braces.
        for (const auto& [key, value] : {std::pair<const char*, int>{"Left", c.left}, {"Top", c.top},
                                         {"Right", c.right}, {"Bottom", c.bottom}})
            profile.WriteInt("HelpWindow", key, value);
        const RestoredPlacement r = Restore(profile, {kLeftMonitor, kRightMonitor}, c.flags);
        EXPECT_FALSE(r.apply);
        EXPECT_FALSE(r.sizeRestored);
        EXPECT_EQ(r.placement.normal, Default().normal);
    }
}

struct ShowCase {
    const char* what;
    int stored;
    bool mainWindow, minimisedNow, maximisedNow;
    int expected;
};

TEST(WindowPlacementRestore, ShowStateRules) {
    // kShowMinimize and kShowMinimized are separate commands with separate rules: the first
    // depends on whether the window is minimised now, the second on whether it is the main window.
    // Being maximised now overrides a stored normal state.
    const ShowCase cases[] = {
        {"normal", kShowNormal, false, false, false, kShowNormal},
        {"stored minimise becomes restore", kShowMinimize, false, false, false, kShowRestore},
        {"stored minimise stays when minimised now", kShowMinimize, false, true, false, kShowMinimize},
        {"stored maximised stays maximised", kShowMaximized, true, false, false, kShowMaximized},
        {"maximised now stays maximised", kShowNormal, false, false, true, kShowMaximized},
        {"shown minimised becomes normal for the main window", kShowMinimized, true, false, false, kShowNormal},
        {"shown minimised stays for other windows", kShowMinimized, false, false, false, kShowMinimized},
        {"a stored hide never hides the window", kShowHide, true, false, false, kShowNormal},
        {"an unknown command becomes normal", 77, true, false, false, kShowNormal},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        // The rectangle fits the left monitor unchanged, so only the show command and the context
        // vary between rows.
        Store(profile, 50, 60, 550, 460, c.stored);
        PlacementContext context;
        context.mainWindow = c.mainWindow;
        context.minimisedNow = c.minimisedNow;
        context.maximisedNow = c.maximisedNow;
        EXPECT_EQ(Restore(profile, {kLeftMonitor}, 0x18, context).placement.showCmd, c.expected);
    }
}

TEST(WindowPlacementSave, WritesTheTenValuesThatRestoreReadsBack) {
    MemoryProfile profile;
    WindowPlacement p;
    p.showCmd = kShowMaximized;
    p.flags = 2;
    p.minPosition = {-1, -1};
    p.maxPosition = {-8, -8};
    p.normal = {10, 20, 630, 460};
    SavePlacement(profile, "MainWnd", p);
    for (const char* key : {"ShowCmd", "Flags", "MinPositionX", "MinPositionY", "MaxPositionX", "MaxPositionY", "Left",
                            "Top", "Right", "Bottom"})
        EXPECT_TRUE(profile.Has("MainWnd", key)) << key;
    // The profile holds edges rather than a size: 10 + 630 = 640 and 20 + 460 = 480.
    EXPECT_EQ(profile.ReadInt("MainWnd", "Right", 0), 640);
    EXPECT_EQ(profile.ReadInt("MainWnd", "Bottom", 0), 480);
    PlacementContext context;
    context.windowFlags = 0x18;
    const RestoredPlacement r = RestorePlacement(profile, "MainWnd", Default(), {kLeftMonitor}, context);
    EXPECT_EQ(r.placement.normal, p.normal);
    EXPECT_EQ(r.placement.showCmd, kShowMaximized);
    EXPECT_EQ(r.placement.flags, 2);
    EXPECT_EQ(r.placement.maxPosition, (Point{-8, -8}));
}

// Flag 0x01 fixes the width and 0x02 the height; a fixed direction gets its minimum as maximum,
// the other keeps -1. The menu height counts only with 0x40, and then in the capped maximum too:
// 200 + 20 = 220 for 0x42.
TEST(WindowTracking, MinimumIsTheLimitAndFixedDirectionsCapTheMaximum) {
    const Size min{300, 200};
    struct Case {
        std::uint32_t flags;
        int menu;
        TrackingLimits expected;
    } cases[] = {
        {0x00, 0, {{300, 200}, {-1, -1}}},
        {0x01, 0, {{300, 200}, {300, -1}}},
        {0x02, 0, {{300, 200}, {-1, 200}}},
        {0x03, 0, {{300, 200}, {300, 200}}},
        {0x40, 20, {{300, 220}, {-1, -1}}},
        {0x42, 20, {{300, 220}, {-1, 220}}},
        {0x40, 0, {{300, 200}, {-1, -1}}},
        {0x00, 20, {{300, 200}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const TrackingLimits limits = ComputeTrackingLimits(min, c.flags, c.menu);
        EXPECT_EQ(limits.min, c.expected.min);
        EXPECT_EQ(limits.max, c.expected.max);
    }
}

// No mode leaves a side below the new minimum. EnlargeOnly takes the larger value per direction,
// so 500 x 250 becomes 500 x 300. MinimumHeight sets the height to the minimum and widens only a
// window that is too narrow, 350 to 400; MinimumWidth does the same with the directions swapped.
TEST(WindowShowGroup, ResizeModes) {
    const Size newMin{400, 300};
    struct Case {
        ShowGroupMode mode;
        Size current, expected;
    } cases[] = {
        {ShowGroupMode::EnlargeOnly, {350, 250}, {400, 300}},  // a window too small grows
        {ShowGroupMode::EnlargeOnly, {500, 250}, {500, 300}},
        {ShowGroupMode::EnlargeOnly, {500, 600}, {500, 600}},  // a larger one stays
        {ShowGroupMode::Minimum, {500, 600}, {400, 300}},
        {ShowGroupMode::MinimumHeight, {500, 600}, {500, 300}},
        {ShowGroupMode::MinimumHeight, {350, 600}, {400, 300}},
        {ShowGroupMode::MinimumWidth, {500, 600}, {400, 600}},
        {ShowGroupMode::MinimumWidth, {500, 250}, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(SizeAfterShowGroup(c.mode, c.current, newMin), c.expected);
    }
}

TEST(WindowRules, GripFlagsAndMargins) {
    EXPECT_TRUE(WantsSizeGrip(true, 0x18, true));
    // With both directions fixed (0x03) there is nothing to drag, so no grip is wanted; one fixed
    // direction (0x01) still leaves the other.
    EXPECT_FALSE(WantsSizeGrip(true, 0x03, true));
    EXPECT_TRUE(WantsSizeGrip(true, 0x01, true));
    EXPECT_FALSE(WantsSizeGrip(true, 0x18, false));
    EXPECT_FALSE(WantsSizeGrip(false, 0x18, true));
    // A false second argument removes the size bit 0x10 and leaves the position bit 0x08.
    EXPECT_EQ(EffectiveWindowFlags(0x18, false), 0x08u);
    EXPECT_EQ(EffectiveWindowFlags(0x18, true), 0x18u);

    EXPECT_EQ(GripExtraBottom(17, false, true), 8);
    EXPECT_EQ(GripExtraBottom(12, false, true), 7);  // at least 10 before halving
    EXPECT_EQ(GripExtraBottom(17, true, false), 4);
    EXPECT_EQ(GripExtraBottom(17, true, true), 8);

    const Margins captioned = FramedGroupMargins(13, true, 0);
    EXPECT_EQ(captioned.left, 10);
    EXPECT_EQ(captioned.top, 19);
    EXPECT_EQ(captioned.right, 10);
    EXPECT_EQ(captioned.bottom, 8);
    EXPECT_EQ(FramedGroupMargins(13, false, 0).top, 8);
    // The last argument changes the top margin of a captioned group: 19 at 0, 22 at 10 and 25 at
    // 20.
    EXPECT_EQ(FramedGroupMargins(13, true, 20).top, 25);
    EXPECT_EQ(FramedGroupMargins(13, true, 10).top, 22);
    // Right and bottom gain 2 pixels, 4 + 2 = 6, while the top passes through unchanged. The tab
    // group test on the demo dialog expects the same extra 2.
    const Margins tab = TabGroupMargins({4, 24, 4, 4});
    EXPECT_EQ(tab.right, 6);
    EXPECT_EQ(tab.bottom, 6);
    EXPECT_EQ(tab.top, 24);
    EXPECT_EQ(HorizontalLineHeight(13, false), 10);
    EXPECT_EQ(HorizontalLineHeight(13, true), 20);
    // Right and bottom are twice the frame of 3, the same 6 that the demo dialog tests subtract
    // from the client width.
    const Margins root = DefaultRootMargins(3, 3);
    EXPECT_EQ(root.left, 2);
    EXPECT_EQ(root.top, 3);
    EXPECT_EQ(root.right, 6);
    EXPECT_EQ(root.bottom, 6);
}

}  // namespace
