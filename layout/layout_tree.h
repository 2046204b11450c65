// The layout tree: nested rows and columns of items, their minimum sizes and where each item goes.
//
// A window describes its items once while it initialises (Begin.../Add.../EndGroup), then
// calls Finish(); from then on Layout() places every item for a given client size. The tree
// knows windows only through ItemWindow, so it runs without any window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "layout/profile_store.h"

namespace layout {

// The numbers follow the item records of the original component; Line has no number of its
// own there and gets one that no other kind uses.
enum class ItemKind { Group = 1, Window = 2, Space = 3, FramedGroup = 5, FormView = 6, Splitter = 7, Line = 8 };
enum class Orientation { Column = 1, Row = 2 };
enum class Align { Start, Center, End };

// Item bits.
constexpr std::uint32_t kItemSpanClient = 0x20;       // span the owner's whole client extent across the direction
constexpr std::uint32_t kItemNoRepaint = 0x400;       // do not force a repaint after moving
constexpr std::uint32_t kItemTopOfClient = 0x1000;    // start at the top of the owner's client area
constexpr std::uint32_t kItemTopKeepBottom = 0x4000;  // the same, keeping the bottom edge

// Sizing flags of AddWindow and AddControl: the low byte is the mode, the high bits add item bits.
constexpr int kSizeStretch = 0;
constexpr int kSizeFixedWidth = 1;
constexpr int kSizeFixedHeight = 2;
constexpr int kSizeFixed = 3;
constexpr int kSizeToText = 0x19;
constexpr int kSizeSpanMask = 0x100 | 0x200;  // sets kItemSpanClient
constexpr int kSizeTopOfClient = 0x400;       // sets kItemTopOfClient
constexpr int kSizeMoveByObject = 0x2000;     // move through the window object rather than its handle
constexpr int kSizeTopKeepBottom = 0x4000;    // sets kItemTopKeepBottom

// Width added to a measured text; check boxes and radio buttons add their box on top.
constexpr int kTextMeasureMargin = 5;
constexpr int kCheckBoxExtra = 21;

// Splitter start shares outside this range are taken as 0; stored shares above the upper
// end are read as 50 (a pane squeezed to nothing cannot be grabbed again).
constexpr int kSplitterMinShare = 5;
constexpr int kSplitterMaxShare = 95;

// Windows about to be shown are parked here until the layout has placed them.
constexpr Point kParkPosition{2000, 2000};

// What the layout needs to know of a control to apply its sizing flags.
struct ControlTraits {
    bool comboBox = false;      // always fixed in height
    bool iconStatic = false;    // a static control showing an icon: one pixel wider
    bool checkOrRadio = false;  // text sizing adds the box
    int textWidth = 0;          // single-line width of its text in the layout font, tabs expanded
};

// The result of applying sizing flags to a control of a given size.
struct Sizing {
    bool stretchX = true;
    bool stretchY = true;
    std::uint32_t itemBits = 0;
    bool moveByObject = false;
    Size size;  // the control's size after the adjustments
};

Sizing ApplySizingFlags(int sizingFlags, const ControlTraits& traits, Size current);

// One control or child window as the tree sees it.
class ItemWindow {
public:
    virtual ~ItemWindow() = default;
    virtual Size CurrentSize() const = 0;
    virtual void Move(const Rect& rect, bool repaint) = 0;
    virtual void Show(bool show) = 0;
    virtual void Refresh() = 0;
    virtual void BringToTop() {}
    // Identifies the native window, for FindItem.
    virtual const void* Key() const = 0;
};

struct Item {
    ItemKind kind = ItemKind::Group;
    Orientation orientation = Orientation::Column;  // groups only
    std::unique_ptr<ItemWindow> window;             // kinds 2, 5, 6, 7 and lines
    Size minSize;
    Margins margins;
    bool stretchX = true;
    bool stretchY = true;
    double weight = 0;         // percent of the group's free length along its direction
    bool weightGiven = false;  // false: derived from the initial sizes
    bool deriveWeights = true; // groups: derive the weights not given to the children
    Align alignAlong = Align::Start;
    Align alignAcross = Align::Start;
    std::uint32_t bits = 0;
    bool visible = true;
    std::string name;
    std::vector<Item*> children;
    Item* parent = nullptr;
    int number = 0;  // creation order

    Rect rect;            // where the item lies, in the owner's client coordinates
    Rect applied;         // the rectangle last given to its window
    bool placed = false;  // applied is valid

    int spaceLength = 0;   // spaces made by AddSpace: 0 stretches
    int startShare = 0;    // splitters: 5..95, else 0
    double share = 0;      // splitters: the previous item's share in percent
    int splitterFlag = 0;

    bool IsGroup() const { return kind == ItemKind::Group || kind == ItemKind::FramedGroup; }
};

// The number of pixels along a direction, and across it.
inline int Along(const Size& s, Orientation o) { return o == Orientation::Row ? s.width : s.height; }
inline int Across(const Size& s, Orientation o) { return o == Orientation::Row ? s.height : s.width; }

class LayoutTree {
public:
    using MessageSink = std::function<void(const std::string& text)>;

    // Developer messages ("Group is empty!") go to the sink.
    explicit LayoutTree(MessageSink sink = {});

    // --- building, in the order the window describes its items ---
    Item* BeginGroup(Orientation orientation, const Margins* margins = nullptr, const std::string& name = {});
    Item* BeginHideableGroup(Orientation orientation, bool visible, const Margins* margins = nullptr,
                             bool deriveWeights = true);
    // A group drawn inside a frame window; frame may be null.
    Item* BeginFramedGroup(std::unique_ptr<ItemWindow> frame, Orientation orientation, const Margins& margins,
                           const std::string& name);
    // kind is Window or FormView; sizing comes from ApplySizingFlags. A weight above 0 is kept
    // as given, 0 lets the tree derive it.
    Item* AddWindow(std::unique_ptr<ItemWindow> window, ItemKind kind, const Sizing& sizing, double weight);
    Item* AddSpace(int length, double weight = 0);
    Item* AddSplitter(std::unique_ptr<ItemWindow> window, int startShare, int flag, const std::string& name);
    // A separator line: in a column a horizontal line that stretches in width only, in a row a
    // vertical line that stretches in height only.
    Item* AddLine(std::unique_ptr<ItemWindow> window, std::uint32_t itemBits);
    Item* AddFixedSpace(Size size, int sizingFlags);
    // Closes the current group; true when it was the outermost one (then call Finish).
    bool EndGroup(const Margins* margins = nullptr);

    bool Building() const { return !stack_.empty(); }
    bool Finished() const { return finished_; }
    // The direction of the group being built (Column before the first group).
    Orientation CurrentOrientation() const;

    // --- finishing ---
    struct FinishParams {
        Margins rootMargins;        // used unless margins were given to the root group
        int gripExtraBottom = 0;    // added to the root's bottom margin
        const ProfileStore* profile = nullptr;
        std::string section;        // profile section of the splitters
        Size client;                // the owner's client size now
        bool repaintWhileMoving = false;
    };
    void Finish(const FinishParams& params);

    // The root's minimum size, margins included.
    Size Minimum() const;
    // Distributes the client size (never less than the minimum) and moves what changed.
    void Layout(Size client, bool repaintWhileMoving = false);
    // Recomputes minimum sizes, stretch flags and derived weights.
    void ComputeMinimum();

    // --- using the finished tree ---
    Item* Root() const { return root_; }
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
    Item* FindItem(const void* windowKey) const;
    Item* FindItem(const std::string& name) const;
    // A name given as a literal; without this it would be taken for a window key.
    Item* FindItem(const char* name) const { return FindItem(std::string(name ? name : "")); }
    // True when the item and all its groups are visible.
    static bool EffectivelyVisible(const Item* item);

    // Shows or hides a group (or any item) and its windows, then recomputes the minimum.
    // The caller lays out again.
    void ShowGroup(Item* item, bool show);
    void SetWeight(Item* item, double weight);

    // Splitters. Press: both neighbours get 50 percent if either has none. Drag: moves
    // deltaPixels from the next neighbour to the previous one (negative the other way), no
    // further than either neighbour's minimum; false when nothing changed.
    void PressSplitter(Item* splitter);
    bool DragSplitter(Item* splitter, int deltaPixels);
    void SetSplitterShare(Item* splitter, double share);
    Item* SplitterNeighbour(const Item* splitter, bool next) const;
    // Writes every named splitter's share as a whole number.
    void SaveSplitters(ProfileStore& profile, const std::string& section) const;
    // A stored share as the tree reads it: above 95 (or below 0) becomes 50.
    static double StoredShare(std::int32_t stored);

private:
    Item* NewItem(ItemKind kind);
    Item* BeginGroupItem(ItemKind kind, Orientation orientation, const Margins* margins, const std::string& name);
    void InitialiseItem(Item* item, const ProfileStore* profile, const std::string& section);
    void ComputeStretch(Item* item);
    void ComputeMinimumOf(Item* item);
    void DeriveWeights(Item* group);
    void Distribute(Item* group);
    void Position(Item* item, bool repaintWhileMoving);
    void ApplyVisibility(Item* item, bool parentVisible);

    MessageSink sink_;
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<Item*> stack_;
    Item* root_ = nullptr;
    bool rootMarginsGiven_ = false;
    bool finished_ = false;
    Size client_;
};

}  // namespace layout
