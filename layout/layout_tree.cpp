// Building, measuring, distributing and positioning the items of a layout tree.
#include "layout/layout_tree.h"

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

// The gap a row leaves after every visible child but the last.
constexpr int kRowGap = 1;

// These helpers let one piece of code serve both directions: along is the direction in which a
// group lines up its children, across the other one. For a row, along means width and x; for a
// column, height and y.
int& AlongRef(Size& s, Orientation o) { return o == Orientation::Row ? s.width : s.height; }
int& AcrossRef(Size& s, Orientation o) { return o == Orientation::Row ? s.height : s.width; }
bool StretchAlong(const Item& item, Orientation o) { return o == Orientation::Row ? item.stretchX : item.stretchY; }
bool StretchAcross(const Item& item, Orientation o) { return o == Orientation::Row ? item.stretchY : item.stretchX; }
int MarginsAlong(const Margins& m, Orientation o) {
    return o == Orientation::Row ? m.left + m.right : m.top + m.bottom;
}
int MarginsAcross(const Margins& m, Orientation o) {
    return o == Orientation::Row ? m.top + m.bottom : m.left + m.right;
}

// Looks only at each child's own flag, not at the group's or its ancestors', and keeps the order
// of the children.
std::vector<Item*> VisibleChildren(const Item* group) {
    std::vector<Item*> visible;
    for (Item* child : group->children)
        if (child->visible) visible.push_back(child);
    return visible;
}

// Three visible children in a row give 2 pixels; columns have no gaps. The test for fewer than two
// also keeps the unsigned subtraction from wrapping when no child is visible.
int GapsOf(const Item* group, std::size_t visibleCount) {
    if (group->orientation != Orientation::Row || visibleCount < 2) return 0;
    return static_cast<int>(visibleCount - 1) * kRowGap;
}

// Without spare room the shift is 0, so content that is too long starts at the leading edge and
// runs over at the far end. Centering rounds down: a room of 5 gives 2.
int AlignShift(Align align, int room) {
    if (room <= 0) return 0;
    switch (align) {
    case Align::Center: return room / 2;
    case Align::End: return room;
    case Align::Start: break;
    }
    return 0;
}

}  // namespace

// The low byte of the flags is a mode and the higher bits are independent options. The order
// matters: the mode sets size and stretching first, then the traits of the control override parts
// of that.
Sizing ApplySizingFlags(int sizingFlags, const ControlTraits& traits, Size current) {
    Sizing sizing;
    sizing.size = current;
    const int mode = sizingFlags & 0xFF;
    if (mode == kSizeToText) {
        // Only the width is taken from the text; the height stays as it came in.
        sizing.size.width = traits.textWidth + kTextMeasureMargin + (traits.checkOrRadio ? kCheckBoxExtra : 0);
        sizing.stretchX = false;
        sizing.stretchY = false;
    } else {
        sizing.stretchX = (mode & kSizeFixedWidth) == 0;
        sizing.stretchY = (mode & kSizeFixedHeight) == 0;
    }
    // Has to follow the mode choice, which would otherwise switch vertical stretching on again.
    if (traits.comboBox) sizing.stretchY = false;
    if (traits.iconStatic) sizing.size.width += 1;
    if (sizingFlags & kSizeSpanMask) sizing.itemBits |= kItemSpanClient;
    if (sizingFlags & kSizeTopOfClient) sizing.itemBits |= kItemTopOfClient;
    if (sizingFlags & kSizeTopKeepBottom) sizing.itemBits |= kItemTopKeepBottom;
    sizing.moveByObject = (sizingFlags & kSizeMoveByObject) != 0;
    return sizing;
}

LayoutTree::LayoutTree(MessageSink sink) : sink_(std::move(sink)) {}

// Outside any open group the answer is Column.
Orientation LayoutTree::CurrentOrientation() const {
    return stack_.empty() ? Orientation::Column : stack_.back()->orientation;
}

// items_ owns the item and the tree links are plain pointers. They stay valid when items_ grows,
// because only the unique_ptrs move. The number is the position in creation order, counted from 1.
// An item made while a group is open becomes the last child of the innermost one.
Item* LayoutTree::NewItem(ItemKind kind) {
    items_.push_back(std::make_unique<Item>());
    Item* item = items_.back().get();
    item->kind = kind;
    item->number = static_cast<int>(items_.size());
    if (!stack_.empty()) {
        item->parent = stack_.back();
        stack_.back()->children.push_back(item);
    }
    return item;
}

// Pushing the group makes it the parent of whatever is added until the matching EndGroup. The
// first group becomes the root.
Item* LayoutTree::BeginGroupItem(ItemKind kind, Orientation orientation, const Margins* margins,
                                 const std::string& name) {
    // Decided before NewItem and the push, since afterwards the stack is no longer empty.
    const bool isRoot = stack_.empty() && root_ == nullptr;
    if (stack_.empty() && !isRoot) return nullptr;  // a second outermost group: the tree is closed
    Item* group = NewItem(kind);
    group->orientation = orientation;
    group->name = name;
    if (margins) group->margins = *margins;
    if (isRoot) {
        root_ = group;
        // Tells Finish whether to put its own root margins in place.
        rootMarginsGiven_ = margins != nullptr;
    }
    stack_.push_back(group);
    return group;
}

Item* LayoutTree::BeginGroup(Orientation orientation, const Margins* margins, const std::string& name) {
    return BeginGroupItem(ItemKind::Group, orientation, margins, name);
}

// The visible flag is only stored here; Finish hides the windows below. With deriveWeights,
// ComputeMinimumOf recalculates the weights of the children from their minimum sizes.
Item* LayoutTree::BeginHideableGroup(Orientation orientation, bool visible, const Margins* margins,
                                     bool deriveWeights) {
    Item* group = BeginGroupItem(ItemKind::Group, orientation, margins, {});
    if (group) {
        group->visible = visible;
        group->deriveWeights = deriveWeights;
    }
    return group;
}

Item* LayoutTree::BeginFramedGroup(std::unique_ptr<ItemWindow> frame, Orientation orientation,
                                   const Margins& margins, const std::string& name) {
    Item* group = BeginGroupItem(ItemKind::FramedGroup, orientation, &margins, name);
    // If no group could be opened, the frame is still owned by the parameter and is destroyed on
    // return.
    if (group) group->window = std::move(frame);
    return group;
}

// Needs an open group; without one the window is destroyed on return. Any kind other than FormView
// is stored as Window.
Item* LayoutTree::AddWindow(std::unique_ptr<ItemWindow> window, ItemKind kind, const Sizing& sizing, double weight) {
    if (stack_.empty()) return nullptr;
    Item* item = NewItem(kind == ItemKind::FormView ? ItemKind::FormView : ItemKind::Window);
    item->window = std::move(window);
    item->stretchX = sizing.stretchX;
    item->stretchY = sizing.stretchY;
    item->bits = sizing.itemBits;
    item->minSize = sizing.size;
    // A weight of 0 or less means that none was given, which leaves the item open to
    // DeriveWeights.
    if (weight > 0) {
        item->weight = weight;
        item->weightGiven = true;
    }
    return item;
}

// A positive length makes a fixed space; 0 or a negative length makes a stretchable one. Across
// the group it has no size and does not stretch.
Item* LayoutTree::AddSpace(int length, double weight) {
    if (stack_.empty()) return nullptr;
    const Orientation o = stack_.back()->orientation;
    Item* item = NewItem(ItemKind::Space);
    item->spaceLength = std::max(0, length);
    AlongRef(item->minSize, o) = item->spaceLength;
    // A stored length of 0 is also the mark by which Finish recognises stretchable spaces.
    const bool stretch = item->spaceLength == 0;
    item->stretchX = o == Orientation::Row ? stretch : false;
    item->stretchY = o == Orientation::Column ? stretch : false;
    if (weight > 0) {
        item->weight = weight;
        item->weightGiven = true;
    }
    return item;
}

Item* LayoutTree::AddSplitter(std::unique_ptr<ItemWindow> window, int startShare, int flag, const std::string& name) {
    if (stack_.empty()) return nullptr;
    const Orientation o = stack_.back()->orientation;
    Item* item = NewItem(ItemKind::Splitter);
    item->window = std::move(window);
    item->name = name;
    // A start share out of range becomes 0, which gives the child before the splitter a weight of
    // 0 unless Finish finds a stored share.
    item->startShare = startShare >= kSplitterMinShare && startShare <= kSplitterMaxShare ? startShare : 0;
    item->share = item->startShare;
    item->splitterFlag = flag;
    // A splitter is a bar across the group: fixed along the direction.
    item->stretchX = o == Orientation::Column;
    // In a row the splitter fills the height and keeps the width of its window; in a column it is
    // the other way round.
    item->stretchY = o == Orientation::Row;
    if (item->window) item->minSize = item->window->CurrentSize();
    return item;
}

Item* LayoutTree::AddLine(std::unique_ptr<ItemWindow> window, std::uint32_t itemBits) {
    if (stack_.empty()) return nullptr;
    const Orientation o = stack_.back()->orientation;
    Item* item = NewItem(ItemKind::Line);
    item->window = std::move(window);
    item->bits = itemBits;
    // Like a splitter, a line stretches only across its group, so its thickness stays that of its
    // window.
    item->stretchX = o == Orientation::Column;
    item->stretchY = o == Orientation::Row;
    if (item->window) item->minSize = item->window->CurrentSize();
    return item;
}

Item* LayoutTree::AddFixedSpace(Size size, int sizingFlags) {
    if (stack_.empty()) return nullptr;
    const Sizing sizing = ApplySizingFlags(sizingFlags, {}, size);
    Item* item = NewItem(ItemKind::Space);
    item->minSize = sizing.size;
    item->spaceLength = -1;  // not a space along the direction: an empty item of its own size
    item->stretchX = sizing.stretchX;
    item->stretchY = sizing.stretchY;
    item->bits = sizing.itemBits;
    return item;
}

// True only when this call closes the outermost group; false while groups remain open and also
// when none was open. Margins given here replace those given at the start of the group.
bool LayoutTree::EndGroup(const Margins* margins) {
    if (stack_.empty()) return false;
    Item* group = stack_.back();
    stack_.pop_back();
    if (margins) {
        group->margins = *margins;
        if (group == root_) rootMarginsGiven_ = true;
    }
    if (group->children.empty() && sink_) sink_("Group is empty!");
    return stack_.empty();
}

// Turns the built tree into a laid out one, and does nothing while a group is still open. Margins
// and window sizes have to be settled before the minimum is computed, and the weights before the
// first layout.
void LayoutTree::Finish(const FinishParams& params) {
    if (!root_ || Building()) return;
    if (!rootMarginsGiven_) root_->margins = params.rootMargins;
    root_->margins.bottom += params.gripExtraBottom;
    InitialiseItem(root_, params.profile, params.section);
    // The count of stretching siblings below needs this, because a group gets its own stretching
    // from its children.
    ComputeStretch(root_);
    // Stretchable spaces start with an equal part of their group's free length.
    for (const auto& owned : items_) {
        Item* item = owned.get();
        // Skips fixed spaces, those of AddFixedSpace (length -1) and spaces whose weight the
        // caller chose.
        if (item->kind != ItemKind::Space || item->spaceLength != 0 || item->weightGiven || !item->parent) continue;
        const Orientation o = item->parent->orientation;
        int stretching = 0;
        for (const Item* sibling : item->parent->children)
            if (StretchAlong(*sibling, o)) ++stretching;
        // A space beside two stretching windows gets 100 / 3, about 33.3. The count includes
        // hidden siblings.
        item->weight = 100.0 / std::max(1, stretching);
        item->weightGiven = true;
    }
    ComputeMinimum();
    ApplyVisibility(root_, true);
    // Must be set before the call below, since Layout returns at once without it.
    finished_ = true;
    Layout(params.client, params.repaintWhileMoving);
}

// Goes through the tree from the top, takes the present window sizes as minimum sizes and sets the
// splitters. For an item with a window this replaces the size given when it was added.
void LayoutTree::InitialiseItem(Item* item, const ProfileStore* profile, const std::string& section) {
    switch (item->kind) {
    case ItemKind::Window:
    case ItemKind::FormView:
    case ItemKind::Splitter:
    case ItemKind::Line:
        if (item->window) item->minSize = item->window->CurrentSize();
        break;
    default: break;
    }
    if (item->kind == ItemKind::Splitter) {
        double share = item->startShare;
        std::int32_t stored = 0;
        // A stored share wins over the start share, but only for a named splitter whose value can
        // be read.
        if (profile && !item->name.empty() && profile->ReadInt(section, item->name, &stored))
            share = StoredShare(stored);
        // Also weights both neighbours and marks those weights as given, so DeriveWeights leaves
        // them alone.
        SetSplitterShare(item, share);
    }
    for (Item* child : item->children) InitialiseItem(child, profile, section);
}

// A value outside 0 to kSplitterMaxShare is not clamped to the nearer end but replaced by an even
// split.
double LayoutTree::StoredShare(std::int32_t stored) {
    if (stored > kSplitterMaxShare || stored < 0) return 50;
    return stored;
}

// Children come first, as a group stretches in a direction when at least one visible child does. A
// group without such a child is fixed. Items that are not groups keep the flags they were given.
void LayoutTree::ComputeStretch(Item* item) {
    if (!item->IsGroup()) return;
    bool x = false;
    bool y = false;
    for (Item* child : item->children) {
        ComputeStretch(child);
        // Comes after the recursion, so the inside of a hidden group is up to date too. A form
        // view does not make its group stretch, though its own flags still count when the group is
        // distributed.
        if (!child->visible || child->kind == ItemKind::FormView) continue;
        x = x || child->stretchX;
        y = y || child->stretchY;
    }
    item->stretchX = x;
    item->stretchY = y;
}

// Has to run after each change of visibility. It updates sizes and flags only; windows move at the
// next Layout.
void LayoutTree::ComputeMinimum() {
    if (!root_) return;
    // DeriveWeights, reached through the next call, reads the stretch flags.
    ComputeStretch(root_);
    ComputeMinimumOf(root_);
}

// Works from the leaves up: lengths along the group add up, across it the largest counts. A row
// with margins of 5 on each side and children of 50x20 and 30x25 needs 50 + 30 + 1 + 10 = 91 by 25
// + 10 = 35.
void LayoutTree::ComputeMinimumOf(Item* item) {
    if (!item->IsGroup()) return;
    for (Item* child : item->children) ComputeMinimumOf(child);
    if (!item->visible) {
        // A hidden group takes no room, whatever it contains.
        item->minSize = {};
        return;
    }
    const Orientation o = item->orientation;
    const std::vector<Item*> visible = VisibleChildren(item);
    int along = GapsOf(item, visible.size());
    int across = 0;
    for (const Item* child : visible) {
        along += Along(child->minSize, o);
        across = std::max(across, Across(child->minSize, o));
    }
    Size min;
    AlongRef(min, o) = along + MarginsAlong(item->margins, o);
    AcrossRef(min, o) = across + MarginsAcross(item->margins, o);
    item->minSize = min;
    if (item->deriveWeights) DeriveWeights(item);
}

// Shares out 100 in proportion to the minimum lengths: 100 and 300 pixels give weights of 25 and
// 75. Children with a given weight count in the total but keep their own. weightGiven stays false,
// so the weights are derived afresh each time.
void LayoutTree::DeriveWeights(Item* group) {
    const Orientation o = group->orientation;
    long long total = 0;
    for (const Item* child : group->children)
        if (child->visible && StretchAlong(*child, o)) total += Along(child->minSize, o);
    for (Item* child : group->children) {
        if (!child->visible || !StretchAlong(*child, o) || child->weightGiven) continue;
        const int length = Along(child->minSize, o);
        // A child without length, such as a stretchable space, gets 100, which also avoids a
        // division by zero.
        child->weight = length == 0 || total == 0 ? 100.0 : length * 100.0 / static_cast<double>(total);
    }
}

Size LayoutTree::Minimum() const { return root_ ? root_->minSize : Size{}; }

// Only works after Finish. Distribute first calculates all rectangles, then Position moves the
// windows.
void LayoutTree::Layout(Size client, bool repaintWhileMoving) {
    if (!root_ || !finished_) return;
    client_ = client;
    // In a client area smaller than the minimum the root keeps its minimum and extends past the
    // edge. client_ keeps the real size for items that span the client.
    root_->rect = {0, 0, std::max(client.width, root_->minSize.width), std::max(client.height, root_->minSize.height)};
    Distribute(root_);
    Position(root_, repaintWhileMoving);
}

// Gives every visible child of the group its rectangle, then does the same inside child groups.
void LayoutTree::Distribute(Item* group) {
    const Orientation o = group->orientation;
    const std::vector<Item*> visible = VisibleChildren(group);
    const Size groupSize = group->rect.size();
    const int available = Along(groupSize, o) - MarginsAlong(group->margins, o) - GapsOf(group, visible.size());
    const int extent = Across(groupSize, o) - MarginsAcross(group->margins, o);

    int fixedLength = 0;
    for (const Item* child : visible)
        if (!StretchAlong(*child, o)) fixedLength += Along(child->minSize, o);
    // Negative when the fixed children alone are too long; the stretchable ones then fall back to
    // their minimum.
    const int freeLength = available - fixedLength;

    std::vector<int> lengths(visible.size());
    int total = 0;
    int stretched = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const Item* child = visible[i];
        const int min = Along(child->minSize, o);
        if (StretchAlong(*child, o)) {
            // No child can use more than the whole group; the cap also keeps huge weights
            // from overflowing.
            const double share = static_cast<double>(freeLength) * child->weight / 100.0;
            const double capped = std::min(share, static_cast<double>(std::max(available, 0)));
            // Rounding down keeps weights that add up to 100 from using more than the free length:
            // 101 pixels at 50 each give 50 and 50, with one left over. A minimum can still push
            // the total past the available length.
            lengths[i] = std::max(min, static_cast<int>(std::floor(capped)));
            stretched += lengths[i];
        } else {
            lengths[i] = min;
        }
        total += lengths[i];
    }
    // Too long: take one pixel from each stretchable child in turn, never below its minimum.
    // Whole rounds are taken at once (as many as the excess and the nearest minimum allow), so
    // the work does not grow with the number of pixels.
    while (total > available) {
        // Lengths of 80 and 60 with minimums of 50 and 100 pixels available: the excess is 40 and
        // the smaller spare 10, so both lose 10. Then only the first can shrink, and it loses the
        // remaining 20, ending at 50 and 50.
        int shrinkable = 0;
        int room = 0;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const int spare = lengths[i] - Along(visible[i]->minSize, o);
            if (!StretchAlong(*visible[i], o) || spare <= 0) continue;
            room = shrinkable == 0 ? spare : std::min(room, spare);
            ++shrinkable;
        }
        // Everything is at its minimum, so the group stays too long; without this exit the loop
        // would not end.
        if (shrinkable == 0) break;
        const int excess = total - available;
        const int rounds = std::min(room, excess / shrinkable);
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (!StretchAlong(*visible[i], o) || lengths[i] <= Along(visible[i]->minSize, o)) continue;
            // With an excess smaller than the number of shrinkable children, rounds is 0 and the
            // first ones lose a pixel each: an excess of 2 among three children shortens two of
            // them.
            const int take = rounds > 0 ? rounds : (total > available ? 1 : 0);
            lengths[i] -= take;
            total -= take;
            stretched -= take;
        }
    }
    // What rounding left of the free length goes to the first child, if that one stretches;
    // otherwise it stays unused at the end of the group.
    if (freeLength - stretched > 0 && !visible.empty() && StretchAlong(*visible.front(), o)) {
        // Three weights of 100 / 3 over 100 pixels give 33 each, and the first child grows to 34.
        // Weights that add up to less than 100 leave a larger rest, which goes the same way.
        lengths.front() += freeLength - stretched;
        total += freeLength - stretched;
    }

    const int used = total + GapsOf(group, visible.size());
    const int startAlong = (o == Orientation::Row ? group->rect.x + group->margins.left
                                                  : group->rect.y + group->margins.top) +
                           AlignShift(group->alignAlong, available + GapsOf(group, visible.size()) - used);
    const int startAcross = o == Orientation::Row ? group->rect.y + group->margins.top
                                                  : group->rect.x + group->margins.left;
    int cursor = startAlong;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        Item* child = visible[i];
        const int min = Across(child->minSize, o);
        // A child is never made smaller than its minimum, even if it then reaches beyond the
        // group.
        int across = StretchAcross(*child, o) ? std::max(extent, min) : min;
        int acrossPos = startAcross + AlignShift(group->alignAcross, extent - across);
        if (child->bits & kItemSpanClient) {
            // Ignores the position and margins of the group: the child starts at the client's edge
            // and takes the client's full extent.
            acrossPos = 0;
            across = std::max(Across(client_, o), min);
        }
        Rect r;
        if (o == Orientation::Row)
            r = {cursor, acrossPos, lengths[i], across};
        else
            r = {acrossPos, cursor, across, lengths[i]};
        if (child->bits & kItemTopKeepBottom) {
            // The top moves to 0 while the bottom stays: y 40 with height 100 becomes y 0 with
            // height 140. The cursor is not affected, so the siblings stay where they were.
            r.height += r.y;
            r.y = 0;
        } else if (child->bits & kItemTopOfClient) {
            r.y = 0;
        }
        child->rect = r;
        cursor += lengths[i] + (o == Orientation::Row ? kRowGap : 0);
        // The child's rectangle must be set by now, as the recursion divides it up.
        if (child->IsGroup()) Distribute(child);
    }
}

// Moves the windows to the rectangles from Distribute, each parent before its children. A hidden
// child is skipped with all that is below it.
void LayoutTree::Position(Item* item, bool repaintWhileMoving) {
    for (Item* child : item->children) {
        if (!child->visible) continue;
        // A window is moved only if its rectangle has changed or if it has no valid place yet, as
        // after ShowGroup has parked it.
        if (child->window && (!child->placed || child->rect != child->applied)) {
            child->window->Move(child->rect, repaintWhileMoving);
            child->applied = child->rect;
            child->placed = true;
            if (!(child->bits & kItemNoRepaint)) child->window->Refresh();
        }
        // Done on each pass, even when the form view has not moved.
        if (child->kind == ItemKind::FormView && child->window) child->window->BringToTop();
        if (child->IsGroup()) Position(child, repaintWhileMoving);
    }
}

// Only hides: a window is hidden if its item or any ancestor is invisible, and the others are left
// as they are.
void LayoutTree::ApplyVisibility(Item* item, bool parentVisible) {
    const bool visible = parentVisible && item->visible;
    if (item->window && !visible) item->window->Show(false);
    for (Item* child : item->children) ApplyVisibility(child, visible);
}

// A null key matches nothing, so items whose window has no key cannot be found by it.
Item* LayoutTree::FindItem(const void* windowKey) const {
    if (!windowKey) return nullptr;
    for (const auto& item : items_)
        if (item->window && item->window->Key() == windowKey) return item.get();
    return nullptr;
}

// Groups and splitters share one set of names; with duplicates the item created first is found.
Item* LayoutTree::FindItem(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& item : items_)
        if (item->name == name) return item.get();
    return nullptr;
}

// A null item counts as visible, so the parent of the root needs no special case.
bool LayoutTree::EffectivelyVisible(const Item* item) {
    for (; item; item = item->parent)
        if (!item->visible) return false;
    return true;
}

// Changes flags, window visibility and minimum sizes but does not lay out; the caller needs a
// Layout afterwards to bring shown windows into place.
void LayoutTree::ShowGroup(Item* item, bool show) {
    if (!item) return;
    item->visible = show;
    if (!EffectivelyVisible(item->parent) && item->parent) {
        ComputeMinimum();
        return;  // inside a hidden group: its windows stay hidden until that group is shown
    }
    // Walk the subtree; a hidden group inside keeps its windows hidden.
    std::vector<Item*> pending{item};
    while (!pending.empty()) {
        Item* current = pending.back();
        pending.pop_back();
        // When hiding, this is false for the whole subtree, whatever the items' own flags say.
        const bool visible = show && current->visible;
        if (current->window) {
            if (visible) {
                const Size size = current->window->CurrentSize();
                // The window is shown at the parking position with its present size. Clearing
                // placed makes the next Position move it even if its rectangle equals the last
                // applied one; otherwise it would stay parked.
                current->window->Move({kParkPosition.x, kParkPosition.y, size.width, size.height}, false);
                current->placed = false;
            }
            current->window->Show(visible);
        }
        if (!show || current->visible)
            for (Item* child : current->children) pending.push_back(child);
    }
    ComputeMinimum();
}

// Negative weights become 0. The weight counts as given from here on, so DeriveWeights no longer
// changes it, and it takes effect at the next Layout.
void LayoutTree::SetWeight(Item* item, double weight) {
    if (!item) return;
    item->weight = std::max(0.0, weight);
    item->weightGiven = true;
}

// The direct sibling in creation order, whether visible or not; null at either end of the group.
Item* LayoutTree::SplitterNeighbour(const Item* splitter, bool next) const {
    if (!splitter || !splitter->parent) return nullptr;
    const auto& siblings = splitter->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), splitter);
    if (at == siblings.end()) return nullptr;
    if (next) return at + 1 == siblings.end() ? nullptr : *(at + 1);
    return at == siblings.begin() ? nullptr : *(at - 1);
}

// The share is the percentage of the child before the splitter, and the child after it gets the
// rest: 30 gives weights of 30 and 70. A missing neighbour is passed on as null, which SetWeight
// ignores.
void LayoutTree::SetSplitterShare(Item* splitter, double share) {
    if (!splitter || splitter->kind != ItemKind::Splitter) return;
    splitter->share = std::min(100.0, std::max(0.0, share));
    SetWeight(SplitterNeighbour(splitter, false), splitter->share);
    SetWeight(SplitterNeighbour(splitter, true), 100.0 - splitter->share);
}

// A neighbour with a weight of 0 is brought back by an even split.
void LayoutTree::PressSplitter(Item* splitter) {
    Item* before = SplitterNeighbour(splitter, false);
    Item* after = SplitterNeighbour(splitter, true);
    if (!before || !after) return;
    if (before->weight == 0 || after->weight == 0) SetSplitterShare(splitter, 50);
}

// Turns a movement in pixels into a shift of weight between the two neighbours, based on the
// rectangles of the last Layout. True means that weights have changed and a new Layout is needed
// to show it.
bool LayoutTree::DragSplitter(Item* splitter, int deltaPixels) {
    Item* before = SplitterNeighbour(splitter, false);
    Item* after = SplitterNeighbour(splitter, true);
    if (!before || !after || deltaPixels == 0) return false;
    const Orientation o = splitter->parent->orientation;
    const int lengthBefore = Along(before->rect.size(), o);
    const int lengthAfter = Along(after->rect.size(), o);
    const int combined = lengthBefore + lengthAfter;
    if (combined <= 0) return false;
    // Neither neighbour is dragged below its minimum.
    const int lowest = Along(before->minSize, o) - lengthBefore;
    const int highest = lengthAfter - Along(after->minSize, o);
    // Forcing the limits to either side of 0 keeps the lower bound from exceeding the upper, as
    // std::clamp requires. A neighbour already below its minimum cannot shrink further, but can
    // still grow.
    const int delta = std::clamp(deltaPixels, std::min(lowest, 0), std::max(highest, 0));
    if (delta == 0) return false;
    // Two neighbours of 200 pixels with minimums of 50, dragged by 180: delta is limited to 150,
    // which is 37.5 percent of 400, and weights of 50 and 50 become 87.5 and 12.5.
    const double moved = delta * 100.0 / combined;
    const double sum = before->weight + after->weight;
    // The sum of both weights stays the same, so the other children of the group keep their part.
    const double newBefore = std::min(sum, std::max(0.0, before->weight + moved));
    SetWeight(before, newBefore);
    SetWeight(after, sum - newBefore);
    splitter->share = newBefore;
    return true;
}

// Shares are rounded to whole numbers, so 87.5 is stored as 88. InitialiseItem reads them back by
// the same section and name; splitters without a name are not saved.
void LayoutTree::SaveSplitters(ProfileStore& profile, const std::string& section) const {
    for (const auto& item : items_)
        if (item->kind == ItemKind::Splitter && !item->name.empty())
            profile.WriteInt(section, item->name, static_cast<std::int32_t>(std::lround(item->share)));
}

}  // namespace layout
