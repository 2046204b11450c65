// The layout tree: sizing flags, minimum sizes, distribution of free length, positioning,
// hidden groups and splitters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/layout_tree.h"
#include "layout/window_rules.h"
#include "tests/layout/fake_window.h"

namespace {

using namespace layout;
using layout_test::Fake;
using layout_test::FakeWindow;

// Builds layout trees from fake windows and checks the rectangles, visibility and minimum sizes
// that come out. A tree is built with nested BeginGroup and EndGroup calls, then finished once,
// which also does a first layout at the given client size; later Layout calls place the windows
// again. Children of a row stand 1 pixel apart, children of a column touch, and the expected
// numbers depend on that. The fakes belong to the tree, so the pointers kept by a test are good
// only while the tree lives.
const Margins kNoMargins{0, 0, 0, 0};

// This and the next two helpers pass no traits and a size of zero; the expected minimums show that
// an item still takes its size from its window.
Sizing Stretch() { return ApplySizingFlags(kSizeStretch, {}, {}); }
Sizing Fixed() { return ApplySizingFlags(kSizeFixed, {}, {}); }
Sizing FixedHeight() { return ApplySizingFlags(kSizeFixedHeight, {}, {}); }

// Call it after the outermost EndGroup. The section is the one under which the splitter tests
// store and look up their shares, so both places must use the same name.
void FinishAt(LayoutTree& tree, Size client, const ProfileStore* profile = nullptr) {
    LayoutTree::FinishParams params;
    params.client = client;
    params.profile = profile;
    params.section = "Wnd";
    tree.Finish(params);
}

struct SizingCase {
    const char* what;
    int flags;
    ControlTraits traits;
    bool stretchX, stretchY;
    std::uint32_t bits;
    Size size;
};

TEST(LayoutSizing, SizingFlagsSetStretchBitsAndTextWidth) {
    const Size current{80, 20};
    // The rows show what each flag adds. 1 fixes the width, 2 the height and 3 both. Fitting to a
    // text of 42 pixels gives 42 + 5 = 47, for a check box 42 + 26 = 68, and an icon grows from 80
    // to 81. The traits stand in the order combo box, icon, check box, text width.
    const SizingCase cases[] = {
        {"stretch both", 0, {}, true, true, 0, {80, 20}},
        {"fixed width", 1, {}, false, true, 0, {80, 20}},
        {"fixed height", 2, {}, true, false, 0, {80, 20}},
        {"fixed size", 3, {}, false, false, 0, {80, 20}},
        {"to text", 0x19, {false, false, false, 42}, false, false, 0, {47, 20}},
        {"check box to text", 0x19, {false, false, true, 42}, false, false, 0, {68, 20}},
        {"combo box never stretches in height", 0, {true, false, false, 0}, true, false, 0, {80, 20}},
        {"icon one pixel wider", 3, {false, true, false, 0}, false, false, 0, {81, 20}},
        {"0x100 spans the client", 0x100, {}, true, true, kItemSpanClient, {80, 20}},
        {"0x200 spans the client", 0x202, {}, true, false, kItemSpanClient, {80, 20}},
        {"0x400 starts at the top", 0x400, {}, true, true, kItemTopOfClient, {80, 20}},
        {"0x4000 keeps the bottom", 0x4000, {}, true, true, kItemTopKeepBottom, {80, 20}},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Sizing s = ApplySizingFlags(c.flags, c.traits, current);
        EXPECT_EQ(s.stretchX, c.stretchX);
        EXPECT_EQ(s.stretchY, c.stretchY);
        EXPECT_EQ(s.itemBits, c.bits);
        EXPECT_EQ(s.size, c.size);
    }
    // This flag shows up in a field of its own and not in the item bits, so the table does not
    // cover it.
    EXPECT_TRUE(ApplySizingFlags(kSizeMoveByObject, {}, current).moveByObject);
}

TEST(LayoutDistribution, TwoStretchableItemsKeepTheirRatioWhileGrowing) {
    LayoutTree tree;
    FakeWindow* a = nullptr;
    FakeWindow* b = nullptr;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    tree.AddWindow(Fake(100, 20, &a), ItemKind::Window, Stretch(), 0);
    tree.AddWindow(Fake(300, 20, &b), ItemKind::Window, Stretch(), 0);
    ASSERT_TRUE(tree.EndGroup());
    FinishAt(tree, {401, 20});
    EXPECT_EQ(tree.Minimum(), (Size{401, 20}));  // 1 pixel of gap between the two
    for (int width : {401, 402, 500, 801, 1234, 4001}) {
        SCOPED_TRACE(width);
        tree.Layout({width, 50});
        // Lengths are whole pixels, and one pixel more or less on a shifts 3 * a by three, hence
        // the tolerance. At 801 the division is exact: 800 free pixels give 200 and 600.
        EXPECT_NEAR(b->rect.width, 3.0 * a->rect.width, 3.0);
        EXPECT_EQ(a->rect.x, 0);
        EXPECT_EQ(b->rect.x, a->rect.width + 1);
        EXPECT_EQ(b->rect.right(), width);  // the row is filled exactly
        EXPECT_EQ(a->rect.height, 50);
    }
}

TEST(LayoutDistribution, RoundingRemainderGoesToTheFirstChildOnlyWhenItStretches) {
    // Three stretchable children share the free length of a column; a fixed one of height 10
    // stands first or last.
    struct Case {
        // The fixed child takes 10 and a column has no gaps, so a height of 113 leaves 103 for
        // three: 34 each and 1 over. A first child that stretches gets the rest, so 114 gives 36,
        // 34 and 34; a fixed first child leaves it unused and the column ends at 112.
        const char* what;
        bool fixedFirst;
        int height;
        int first, second, third;  // the stretchable children's heights
        int end;                   // where the last child ends
    } cases[] = {
        {"a third each, nothing left", true, 112, 34, 34, 34, 112},
        {"fixed first child: the pixel stays unused", true, 113, 34, 34, 34, 112},
        {"stretchable first child takes the pixel", false, 113, 35, 34, 34, 113},
        {"stretchable first child takes two pixels", false, 114, 36, 34, 34, 114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutTree tree;
        FakeWindow* fixed = nullptr;
        FakeWindow* stretching[3] = {};
        tree.BeginGroup(Orientation::Column, &kNoMargins);
        if (c.fixedFirst) tree.AddWindow(Fake(50, 10, &fixed), ItemKind::Window, Fixed(), 0);
        // The loop variable is a reference, so each window's address lands in the array.
        for (FakeWindow*& w : stretching) tree.AddWindow(Fake(50, 10, &w), ItemKind::Window, Stretch(), 0);
        if (!c.fixedFirst) tree.AddWindow(Fake(50, 10, &fixed), ItemKind::Window, Fixed(), 0);
        tree.EndGroup();
        FinishAt(tree, {50, 40});
        tree.Layout({50, c.height});
        EXPECT_EQ(fixed->rect.height, 10);
        EXPECT_EQ(fixed->rect.width, 50);  // fixed across the column too
        EXPECT_EQ(stretching[0]->rect.height, c.first);
        EXPECT_EQ(stretching[1]->rect.height, c.second);
        EXPECT_EQ(stretching[2]->rect.height, c.third);
        // The last child closes the column: the third stretching one if the fixed one came first,
        // otherwise the fixed one.
        EXPECT_EQ((c.fixedFirst ? stretching[2] : fixed)->rect.bottom(), c.end);
    }
}

TEST(LayoutDistribution, OversubscribedWeightsShrinkOnePixelAtATimeButNotBelowMinimum) {
    LayoutTree tree;
    FakeWindow* a = nullptr;
    FakeWindow* b = nullptr;
    FakeWindow* c = nullptr;
    tree.BeginGroup(Orientation::Column, &kNoMargins);
    // Weights are percentages of the free length, and 80 + 80 + 40 makes 200, twice what there is.
    // The shrinking has to bring the sum down to the column's length without pushing b under its
    // 60 pixels.
    tree.AddWindow(Fake(10, 10, &a), ItemKind::Window, Stretch(), 80);
    tree.AddWindow(Fake(10, 60, &b), ItemKind::Window, Stretch(), 80);
    tree.AddWindow(Fake(10, 10, &c), ItemKind::Window, Stretch(), 40);
    tree.EndGroup();
    FinishAt(tree, {10, 80});
    tree.Layout({10, 200});  // asks for 160 + 160 + 80 of 200
    EXPECT_EQ(a->rect.height + b->rect.height + c->rect.height, 200);
    EXPECT_GE(b->rect.height, 60);
    EXPECT_EQ(c->rect.bottom(), 200);
    // 10 + 60 + 10 is all of the 80 pixels, so the weights have no say left.
    tree.Layout({10, 80});  // at the minimum everything is at its minimum
    EXPECT_EQ(a->rect.height, 10);
    EXPECT_EQ(b->rect.height, 60);
    EXPECT_EQ(c->rect.height, 10);
}

TEST(LayoutDistribution, HugeWeightsShrinkEvenlyWithoutTakingLong) {
    LayoutTree tree;
    FakeWindow* a = nullptr;
    FakeWindow* b = nullptr;
    FakeWindow* c = nullptr;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    // A weight of 1e9 percent asks for 9.98e9 pixels out of 998, more than a 32-bit int can hold.
    // Taking off single pixels from there would need billions of steps, so a slow method shows up
    // as a test that does not come back.
    tree.AddWindow(Fake(10, 10, &a), ItemKind::Window, Stretch(), 1e9);
    tree.AddWindow(Fake(340, 10, &b), ItemKind::Window, Stretch(), 1e9);
    tree.AddWindow(Fake(10, 10, &c), ItemKind::Window, Stretch(), 1e9);
    tree.EndGroup();
    FinishAt(tree, {1000, 10});
    // 998 pixels: all shrink alike until b is at its minimum of 340, then a and c share the rest.
    EXPECT_EQ(a->rect.width, 329);
    // The two gaps leave 998 of the 1000 pixels. With b at 340 there are 658 for the others, 329
    // each, and no pixel is left over.
    EXPECT_EQ(b->rect.width, 340);
    EXPECT_EQ(c->rect.width, 329);
    EXPECT_EQ(c->rect.right(), 1000);
}

TEST(LayoutDistribution, StretchableSpacePushesFollowingItemsToTheEnd) {
    LayoutTree tree;
    FakeWindow* toolbar = nullptr;
    FakeWindow* check = nullptr;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    tree.AddWindow(Fake(120, 32, &toolbar), ItemKind::Window, Fixed(), 0);
    // A space of length 0 adds nothing to the minimum but stretches, so it soaks up what the two
    // fixed windows cannot use.
    tree.AddSpace(0);
    tree.AddWindow(Fake(90, 16, &check), ItemKind::Window, Fixed(), 0);
    tree.EndGroup();
    FinishAt(tree, {300, 32});
    // 120 + 1 + 0 + 1 + 90: the empty space still has a gap on each side. The height is that of
    // the tallest child.
    EXPECT_EQ(tree.Minimum(), (Size{212, 32}));
    tree.Layout({600, 40});
    EXPECT_EQ(toolbar->rect, (Rect{0, 0, 120, 32}));
    // At a width of 600 the space takes the 388 pixels above the minimum, and the check box ends
    // at the right edge.
    EXPECT_EQ(check->rect.right(), 600);
    EXPECT_EQ(check->rect.height, 16);
}

TEST(LayoutMinimum, NestedGroupsAddMarginsGapsAndIgnoreHiddenGroups) {
    LayoutTree tree;
    const Margins outer{2, 3, 6, 6};
    const Margins inner{5, 5, 5, 5};
    FakeWindow* hiddenWindow = nullptr;
    tree.BeginGroup(Orientation::Column, &outer);
    tree.BeginGroup(Orientation::Row, &inner);
    tree.AddWindow(Fake(40, 20, nullptr), ItemKind::Window, FixedHeight(), 0);
    tree.AddWindow(Fake(60, 25, nullptr), ItemKind::Window, Fixed(), 0);
    tree.EndGroup();
    tree.AddSpace(7);
    // false starts the group hidden: its window of 500 by 300 must not count until the group is
    // shown.
    Item* hidden = tree.BeginHideableGroup(Orientation::Column, false);
    tree.AddWindow(Fake(500, 300, &hiddenWindow), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    tree.EndGroup();
    FinishAt(tree, {0, 0});
    // Row: 40 + 1 + 60 wide, 25 high, plus its margins; column: row + 7, plus the outer margins.
    EXPECT_EQ(tree.Minimum(), (Size{2 + 5 + 101 + 5 + 6, 3 + 5 + 25 + 5 + 7 + 6}));
    EXPECT_FALSE(hiddenWindow->shown);
    EXPECT_EQ(hiddenWindow->moves, 0);  // hidden items are not placed

    // Showing takes effect on visibility and minimum at once, while the window's place waits for
    // the next Layout.
    tree.ShowGroup(hidden, true);
    EXPECT_TRUE(hiddenWindow->shown);
    // Across a column the widest child decides, so 500 replaces the row's 111, while along the
    // column the 300 is added to the rest.
    EXPECT_EQ(tree.Minimum(), (Size{2 + 500 + 6, 3 + 35 + 7 + 300 + 6}));
    EXPECT_EQ(hiddenWindow->rect.x, kParkPosition.x);  // parked until the next pass
    tree.Layout(tree.Minimum());
    EXPECT_EQ(hiddenWindow->rect, (Rect{2, 3 + 35 + 7, 500, 300}));
}

TEST(LayoutMinimum, ShowingAGroupInsideAHiddenGroupKeepsItsWindowsHidden) {
    LayoutTree tree;
    FakeWindow* deep = nullptr;
    tree.BeginGroup(Orientation::Column, &kNoMargins);
    tree.AddWindow(Fake(10, 10, nullptr), ItemKind::Window, Stretch(), 0);
    Item* outer = tree.BeginHideableGroup(Orientation::Column, false);
    tree.AddWindow(Fake(10, 10, nullptr), ItemKind::Window, Stretch(), 0);
    // Both groups start hidden, and each keeps its own state; a window is visible only if its
    // group and the groups around it are shown.
    Item* inner = tree.BeginHideableGroup(Orientation::Column, false);
    tree.AddWindow(Fake(10, 10, &deep), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    tree.EndGroup();
    tree.EndGroup();
    FinishAt(tree, {10, 10});
    tree.ShowGroup(outer, true);
    EXPECT_FALSE(deep->shown);
    // The outer group adds its direct window, 10 + 10; the inner one still counts for nothing.
    EXPECT_EQ(tree.Minimum().height, 20);
    tree.ShowGroup(inner, true);
    EXPECT_TRUE(deep->shown);
    EXPECT_EQ(tree.Minimum().height, 30);
    // The inner group is not hidden itself, yet its window disappears and its length leaves the
    // minimum together with the outer group.
    tree.ShowGroup(outer, false);
    EXPECT_FALSE(deep->shown);
    EXPECT_EQ(tree.Minimum().height, 10);
}

TEST(LayoutMinimum, FixedSpacesKeepTheirSizeAndFormViewsDoNotStretchTheirGroup) {
    // A column: a row with an empty item of a label's size beside a field, then a row holding
    // only an embedded form view, then a named group.
    LayoutTree tree;
    FakeWindow* field = nullptr;
    FakeWindow* view = nullptr;
    tree.BeginGroup(Orientation::Column, &kNoMargins);
    // Without margins given, a nested group has none, as the minimum of 81 = 30 + 1 + 50 shows;
    // the root group gets defaults instead.
    tree.BeginGroup(Orientation::Row);
    Item* gap = tree.AddFixedSpace({30, 12}, kSizeFixed);
    tree.AddWindow(Fake(50, 20, &field), ItemKind::Window, FixedHeight(), 0);
    tree.EndGroup();
    Item* viewRow = tree.BeginGroup(Orientation::Row);
    // The view itself is marked as stretching, but an embedded form view does not pass that on to
    // its row, so the row stays at 80 by 40.
    tree.AddWindow(Fake(80, 40, &view), ItemKind::FormView, Stretch(), 0);
    tree.EndGroup();
    Item* named = tree.BeginGroup(Orientation::Row, nullptr, "Dateien");
    // A fixed height leaves the width free, so this empty item stretches across the row.
    Item* wide = tree.AddFixedSpace({10, 5}, kSizeFixedHeight);
    tree.EndGroup();
    tree.EndGroup();
    FinishAt(tree, {0, 0});
    EXPECT_EQ(tree.Minimum(), (Size{81, 20 + 40 + 5}));
    EXPECT_FALSE(viewRow->stretchX);
    EXPECT_FALSE(viewRow->stretchY);
    EXPECT_EQ(tree.FindItem("Dateien"), named);
    // FindItem also accepts a window pointer, and a string literal is a pointer too; both the
    // literal and the std::string have to be looked up by name. An unknown name gives null.
    EXPECT_EQ(tree.FindItem(std::string("Dateien")), named);
    EXPECT_EQ(tree.FindItem("Fehlt"), nullptr);

    tree.Layout({300, 200});
    EXPECT_EQ(gap->rect, (Rect{0, 0, 30, 12}));
    // The gap's 30 pixels and 1 pixel between them put the field at 31, which leaves 300 - 31 =
    // 269.
    EXPECT_EQ(field->rect, (Rect{31, 0, 269, 20}));
    EXPECT_EQ(viewRow->rect.height, 40);  // the stretching height went elsewhere, not to the view
    EXPECT_EQ(view->rect, (Rect{0, 20, 80, 40}));  // its row does not stretch either way
    EXPECT_GE(view->raised, 1);  // embedded form views are brought to the top
    EXPECT_EQ(wide->rect.width, 300);
    EXPECT_EQ(wide->rect.height, 5);
}

TEST(LayoutPositioning, AlignmentSpanAndTopBits) {
    LayoutTree tree;
    FakeWindow* centred = nullptr;
    FakeWindow* spanning = nullptr;
    FakeWindow* top = nullptr;
    FakeWindow* topKeep = nullptr;
    const Margins m{10, 10, 10, 10};
    Item* root = tree.BeginGroup(Orientation::Column, &m);
    // Alignment is set on the returned item and must be in place before the tree is finished,
    // since that call already places the windows.
    root->alignAlong = Align::End;
    root->alignAcross = Align::Center;
    tree.AddWindow(Fake(20, 10, &centred), ItemKind::Window, Fixed(), 0);
    tree.AddWindow(Fake(20, 10, &spanning), ItemKind::Window, ApplySizingFlags(kSizeFixed | 0x100, {}, {}), 0);
    tree.AddWindow(Fake(20, 10, &top), ItemKind::Window, ApplySizingFlags(kSizeFixed | 0x400, {}, {}), 0);
    tree.AddWindow(Fake(20, 10, &topKeep), ItemKind::Window, ApplySizingFlags(kSizeFixed | 0x4000, {}, {}), 0);
    tree.EndGroup();
    FinishAt(tree, {100, 80});
    // 40 pixels of children at the end of 60, centred across 80.
    EXPECT_EQ(centred->rect, (Rect{40, 30, 20, 10}));
    // The span bit ignores the margins across the column: x is 0 and the width the full 100, while
    // y stays where the second child belongs, at 30 + 10.
    EXPECT_EQ(spanning->rect, (Rect{0, 40, 100, 10}));
    // Without its bit the third child would stand at 50; it moves to the client's top edge and
    // keeps its height.
    EXPECT_EQ(top->rect, (Rect{40, 0, 20, 10}));
    // The fourth child would reach from 60 to 70. It keeps the bottom at 70 and gets its top at 0,
    // so it grows to 70.
    EXPECT_EQ(topKeep->rect, (Rect{40, 0, 20, 70}));
}

TEST(LayoutPositioning, OnlyChangedWindowsMoveAndNoRepaintBitIsHonoured) {
    LayoutTree tree;
    FakeWindow* moving = nullptr;
    FakeWindow* still = nullptr;
    tree.BeginGroup(Orientation::Column, &kNoMargins);
    tree.AddWindow(Fake(10, 10, &still), ItemKind::Window, Fixed(), 0);
    Sizing quiet = Stretch();
    // The bit is put on by hand, as a caller may do after the flags have been applied.
    quiet.itemBits = kItemNoRepaint;
    tree.AddWindow(Fake(10, 10, &moving), ItemKind::Window, quiet, 0);
    tree.EndGroup();
    FinishAt(tree, {10, 20});
    EXPECT_EQ(still->moves, 1);
    EXPECT_EQ(still->refreshes, 1);
    tree.Layout({30, 40});
    // The fixed window keeps its rectangle at the top of the column, so the second pass leaves it
    // alone; the stretching one changes size and is moved again.
    EXPECT_EQ(still->moves, 1);
    EXPECT_EQ(moving->moves, 2);
    // Moved twice and never refreshed: the bit stops the refresh, not the move.
    EXPECT_EQ(moving->refreshes, 0);
}

TEST(LayoutBuilding, EmptyGroupIsReportedAndTheLayoutGoesOn) {
    std::vector<std::string> messages;
    LayoutTree tree([&](const std::string& text) { messages.push_back(text); });
    tree.BeginGroup(Orientation::Column, &kNoMargins);
    tree.BeginGroup(Orientation::Row);
    // The call reports failure but closes the group all the same: the next window goes into the
    // column, and the EndGroup after it closes that.
    EXPECT_FALSE(tree.EndGroup());
    tree.AddWindow(Fake(10, 10, nullptr), ItemKind::Window, Stretch(), 0);
    EXPECT_TRUE(tree.EndGroup());
    ASSERT_EQ(messages, std::vector<std::string>{"Group is empty!"});
    FinishAt(tree, {10, 10});
    EXPECT_EQ(tree.Minimum(), (Size{10, 10}));
    // Nothing can be added after the outermost group is closed.
    EXPECT_EQ(tree.AddSpace(5), nullptr);
    EXPECT_EQ(tree.BeginGroup(Orientation::Row), nullptr);
}

TEST(LayoutBuilding, RootMarginsDefaultToTheFrameAndGripAddsToTheBottom) {
    LayoutTree tree;
    FakeWindow* w = nullptr;
    tree.BeginGroup(Orientation::Column);
    tree.AddWindow(Fake(100, 50, &w), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    LayoutTree::FinishParams params;
    // Used because the root group was opened without margins. For a frame of 3 by 3 the result is
    // 2 left, 3 at the top and 6 on the other two sides, as the minimum below shows.
    params.rootMargins = DefaultRootMargins(3, 3);
    params.gripExtraBottom = GripExtraBottom(17, false, false);
    tree.Finish(params);
    EXPECT_EQ(params.gripExtraBottom, 8);
    // The grip's 8 pixels come on top of the bottom margin. They enlarge the minimum but not the
    // window, which keeps its height of 50.
    EXPECT_EQ(tree.Minimum(), (Size{2 + 100 + 6, 3 + 50 + 6 + 8}));
    EXPECT_EQ(w->rect, (Rect{2, 3, 100, 50}));
    // Looks the item up by the window's key, which for a fake window is its own address.
    EXPECT_NE(tree.FindItem(w), nullptr);
}

struct ShareCase {
    const char* what;
    int startShare;
    bool stored;
    int storedValue;
    double share;
};

TEST(LayoutSplitter, StartAndStoredSharesAreCheckedAndSetTheNeighboursWeights) {
    // A start share outside 5 to 95 turns into 0, meaning no share. A stored value replaces the
    // start share and has other limits: 0 and 95 are kept, 99 and -20 become 50.
    const ShareCase cases[] = {
        {"start share", 15, false, 0, 15},
        {"start share below 5", 3, false, 0, 0},
        {"start share above 95", 96, false, 0, 0},
        {"stored share", 15, true, 40, 40},
        {"stored share 95", 15, true, 95, 95},
        {"stored share 99 is read as 50", 15, true, 99, 50},
        {"stored negative share is read as 50", 15, true, -20, 50},
        {"stored share 0 stays", 15, true, 0, 0},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryProfile profile;
        // Section and name have to match what FinishAt and AddSplitter pass, or the stored value
        // is not found.
        if (c.stored) profile.WriteInt("Wnd", "Splitter", c.storedValue);
        LayoutTree tree;
        tree.BeginGroup(Orientation::Row, &kNoMargins);
        Item* left = tree.AddWindow(Fake(50, 50, nullptr), ItemKind::Window, Stretch(), 0);
        Item* splitter = tree.AddSplitter(Fake(8, 7, nullptr), c.startShare, 0, "Splitter");
        Item* right = tree.AddWindow(Fake(50, 50, nullptr), ItemKind::Window, Stretch(), 0);
        tree.EndGroup();
        FinishAt(tree, {200, 50}, &profile);
        EXPECT_DOUBLE_EQ(splitter->share, c.share);
        EXPECT_DOUBLE_EQ(left->weight, c.share);
        // The two weights add up to 100, so a share of 0 leaves the left pane without weight and
        // the right one with all of it.
        EXPECT_DOUBLE_EQ(right->weight, 100 - c.share);
    }
}

TEST(LayoutSplitter, DraggingMovesLengthStopsAtMinimumAndIsSaved) {
    MemoryProfile profile;
    LayoutTree tree;
    FakeWindow* left = nullptr;
    FakeWindow* bar = nullptr;
    FakeWindow* right = nullptr;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    tree.AddWindow(Fake(40, 50, &left), ItemKind::Window, Stretch(), 0);
    Item* splitter = tree.AddSplitter(Fake(8, 7, &bar), 25, 0, "Splitter");
    tree.AddWindow(Fake(40, 50, &right), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    FinishAt(tree, {410, 100}, &profile);
    // 400 free pixels at 25 : 75.
    EXPECT_EQ(left->rect.width, 100);
    // 410 less two gaps and the 8 pixels of the bar leaves 400. The bar starts one gap after the
    // left pane's 100 and fills the height of the row, whatever the height of its window was.
    EXPECT_EQ(bar->rect, (Rect{101, 0, 8, 100}));
    EXPECT_EQ(right->rect.width, 300);

    // 100 pixels are a quarter of the 400 free ones, so the share goes from 25 to 50.
    ASSERT_TRUE(tree.DragSplitter(splitter, 100));
    tree.Layout({410, 100});
    EXPECT_EQ(left->rect.width, 200);
    EXPECT_EQ(right->rect.width, 200);
    EXPECT_DOUBLE_EQ(splitter->share, 50);

    ASSERT_TRUE(tree.DragSplitter(splitter, 1000));  // stops at the right pane's minimum
    tree.Layout({410, 100});
    EXPECT_EQ(right->rect.width, 40);
    EXPECT_EQ(left->rect.width, 360);
    // A drag that cannot move anything returns false, so a caller can spare itself the new layout.
    EXPECT_FALSE(tree.DragSplitter(splitter, 5));  // nothing left to give

    tree.SaveSplitters(profile, "Wnd");
    // The stopped drag left 360 of 400 pixels on the left, which is stored as 90. The default of
    // -1 would show a missing entry.
    EXPECT_EQ(profile.ReadInt("Wnd", "Splitter", -1), 90);
}

TEST(LayoutSplitter, PressGivesBothNeighboursHalfWhenOneHasNoWeight) {
    LayoutTree tree;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    Item* left = tree.AddWindow(Fake(40, 50, nullptr), ItemKind::Window, Stretch(), 0);
    Item* splitter = tree.AddSplitter(Fake(8, 7, nullptr), 30, 0, {});
    Item* right = tree.AddWindow(Fake(40, 50, nullptr), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    FinishAt(tree, {200, 50});
    tree.PressSplitter(splitter);
    EXPECT_DOUBLE_EQ(left->weight, 30);  // both have weight: nothing changes
    // Produces the state in which one pane holds everything; pressing the splitter then splits the
    // weights evenly, so both sides have length to trade.
    tree.SetWeight(left, 0);
    tree.SetWeight(right, 100);
    tree.PressSplitter(splitter);
    EXPECT_DOUBLE_EQ(left->weight, 50);
    EXPECT_DOUBLE_EQ(right->weight, 50);
    MemoryProfile profile;
    tree.SaveSplitters(profile, "Wnd");  // unnamed splitters are not kept
    EXPECT_FALSE(profile.Has("Wnd", ""));
}

TEST(LayoutSplitter, HidingThePaneBesideTheSplitterGivesTheOtherPaneEverything) {
    // The viewer's search pane: a hideable column, a splitter, the topic pane.
    LayoutTree tree;
    FakeWindow* list = nullptr;
    FakeWindow* bar = nullptr;
    FakeWindow* pane = nullptr;
    tree.BeginGroup(Orientation::Row, &kNoMargins);
    Item* search = tree.BeginHideableGroup(Orientation::Column, true);
    tree.AddWindow(Fake(60, 100, &list), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    Item* splitter = tree.AddSplitter(Fake(8, 7, &bar), 15, 0, "Splitter");
    Item* main = tree.AddWindow(Fake(200, 100, &pane), ItemKind::Window, Stretch(), 0);
    tree.EndGroup();
    FinishAt(tree, {600, 300});
    EXPECT_EQ(tree.Minimum().width, 60 + 1 + 8 + 1 + 200);

    // Kept because the weights are about to be changed by hand and the share is what brings them
    // back.
    const double remembered = splitter->share;
    tree.SetWeight(search, 0);
    tree.SetWeight(main, 100);
    // ShowGroup also takes a single item such as the splitter. Bar and pane are both hidden, so
    // their gaps go too and the minimum falls from 270 to 200.
    tree.ShowGroup(splitter, false);
    tree.ShowGroup(search, false);
    EXPECT_EQ(tree.Minimum().width, 200);
    tree.Layout({600, 300});
    EXPECT_FALSE(list->shown);
    EXPECT_FALSE(bar->shown);
    EXPECT_EQ(pane->rect, (Rect{0, 0, 600, 300}));
    EXPECT_DOUBLE_EQ(splitter->share, remembered);  // what is saved is the share, not the weight

    // Sets the neighbours' weights from the share again; without it the search pane would come
    // back with weight 0 and get no more than its minimum width.
    tree.SetSplitterShare(splitter, remembered);
    tree.ShowGroup(splitter, true);
    tree.ShowGroup(search, true);
    tree.Layout({600, 300});
    EXPECT_TRUE(list->shown);
    // 600 less 8 and two gaps is 590. 15 percent is 88.5 and 85 percent 501.5, cut to 88 and 501;
    // the pixel left over goes to the first pane.
    EXPECT_EQ(list->rect.width, 89);  // 15 % of 590 free pixels, plus the rounding remainder
    EXPECT_EQ(pane->rect.right(), 600);
}

}  // namespace
