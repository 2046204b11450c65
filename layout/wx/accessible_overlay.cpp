// The overlay window and control names.
#include "layout/wx/accessible_overlay.h"

#include <wx/nativewin.h>

namespace layout_wx {

namespace {

// The overlay takes no focus: keyboard navigation passes it by.
class OverlayWindow : public wxNativeWindow {
public:
    OverlayWindow(wxWindow* parent, wxNativeWindowHandle handle) : wxNativeWindow(parent, wxID_ANY, handle) {}
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

// What changes a list's rows, and where they lie.
const wxEventTypeTag<wxListEvent> kListEvents[] = {
    wxEVT_LIST_INSERT_ITEM,    wxEVT_LIST_DELETE_ITEM, wxEVT_LIST_DELETE_ALL_ITEMS, wxEVT_LIST_ITEM_SELECTED,
    wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_CHECKED, wxEVT_LIST_ITEM_UNCHECKED};

}  // namespace

// A null control is ignored, so callers may pass a lookup result unchecked. The link is made only
// when there is a label window; the name is set either way.
void NameControl(wxWindow* control, const wxString& name, wxWindow* label) {
    if (!control) return;
    platform::NameAccessible(control->GetHandle(), name.utf8_string());
    if (label) platform::LinkAccessibleLabel(control->GetHandle(), label->GetHandle());
}

// The platform gets this model before the derived part is built, so Count() or Entry() must not be
// called until construction ends. With a null handle window_ stays empty, and Place() and
// Changed() do nothing.
AccessibleOverlay::AccessibleOverlay(wxWindow* host, platform::AccessibleRole role) : host_(host) {
    if (void* handle = platform::CreateAccessibleOverlay(role, this))
        window_ = new OverlayWindow(host, static_cast<wxNativeWindowHandle>(handle));
}

// The queued call holds its own share of the flag, so it can still read it once this object is
// gone. If the host destroyed the window first, the weak reference is null and nothing is
// released.
AccessibleOverlay::~AccessibleOverlay() {
    *alive_ = false;
    if (wxWindow* window = window_.get()) platform::ReleaseAccessibleOverlay(window->GetHandle());
}

void AccessibleOverlay::Place(const wxRect& rect) {
    if (wxWindow* window = window_.get()) {
        window->SetSize(rect);
        Changed();
    }
}

void AccessibleOverlay::Changed() {
    if (!window_.get() || pending_) return;
    pending_ = true;
    // Pending calls of a destroyed host are dropped with it; those of a destroyed overlay do nothing.
    host_->CallAfter([this, alive = alive_] {
        // This test must come before any member is touched, since "this" may already be destroyed.
        if (!*alive) return;
        // Reset before telling the platform, so a change made meanwhile queues a new call.
        pending_ = false;
        if (wxWindow* window = window_.get()) platform::AccessibleOverlayChanged(window->GetHandle());
    });
}

// The overlay is a sibling of the list, not its child, so the list's GetRect() is already in the
// host coordinates that Place() expects.
ListOverlay::ListOverlay(wxListCtrl* list, const wxString& name)
    : AccessibleOverlay(list->GetParent(), platform::AccessibleRole::List), list_(list), name_(name.utf8_string()) {
    if (!Window()) return;
    for (const auto type : kListEvents) list->Bind(type, &ListOverlay::Follow, this);
    list->Bind(wxEVT_SIZE, &ListOverlay::Follow, this);
    list->Bind(wxEVT_MOVE, &ListOverlay::Follow, this);
    list->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &ListOverlay::Follow, this);
    Place(list->GetRect());
}

ListOverlay::~ListOverlay() {
    if (!Window()) return;
    for (const auto type : kListEvents) list_->Unbind(type, &ListOverlay::Follow, this);
    list_->Unbind(wxEVT_SIZE, &ListOverlay::Follow, this);
    list_->Unbind(wxEVT_MOVE, &ListOverlay::Follow, this);
    list_->Unbind(wxEVT_SCROLLWIN_THUMBRELEASE, &ListOverlay::Follow, this);
}

// Size and move events shift the overlay, and Place() reports the change itself; the others leave
// the rectangle alone and only report.
void ListOverlay::Follow(wxEvent& event) {
    if (event.GetEventType() == wxEVT_SIZE || event.GetEventType() == wxEVT_MOVE)
        Place(list_->GetRect());
    else
        Changed();
    // Lets the list and other handlers still see the event.
    event.Skip();
}

int ListOverlay::Count() const { return list_->GetItemCount(); }

// Columns "Name" and "Size" holding "a.txt" and "12" give "Name: a.txt, Size: 12"; a single column
// gives its bare text. The index is not checked here.
platform::AccessibleEntry ListOverlay::Entry(int index) const {
    platform::AccessibleEntry entry;
    const int columns = list_->GetColumnCount();
    wxString name;
    for (int column = 0; column < columns; ++column) {
        if (columns > 1) {
            wxListItem header;
            header.SetMask(wxLIST_MASK_TEXT);
            list_->GetColumn(column, header);
            if (column > 0) name += ", ";
            name += header.GetText() + ": ";
        }
        name += list_->GetItemText(index, column);
    }
    entry.name = name.utf8_string();
    entry.selected = list_->GetItemState(index, wxLIST_STATE_SELECTED) != 0;
    entry.checkable = list_->HasCheckBoxes();
    entry.checked = entry.checkable && list_->IsItemChecked(index);
    // Rows scrolled out of the list's view have no place.
    wxRect row;
    // A partly visible row keeps its full rectangle: in a client area 200 high, a row at y 190
    // counts, one at y 200 does not.
    if (list_->GetItemRect(index, row) && wxRect(list_->GetClientSize()).Intersects(row)) {
        // Turns client coordinates into those of the whole list window, which the overlay covers:
        // origin y 24 and row y 10 give 34.
        const wxPoint offset = list_->GetClientAreaOrigin();
        entry.x = row.x + offset.x;
        entry.y = row.y + offset.y;
        entry.width = row.width;
        entry.height = row.height;
    }
    return entry;
}

void ListOverlay::Select(int index) {
    if (index < 0 || index >= list_->GetItemCount()) return;
    list_->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(index);
}

}  // namespace layout_wx
