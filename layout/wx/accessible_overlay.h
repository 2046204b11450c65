// What assistive programs read of a window's controls, on the wx side: names of controls by their
// labels, and an invisible window over a control the window or the toolkit draws itself (an own tab
// strip, a list drawn by wx) that shows its entries. Where the toolkit exposes such controls itself
// (Windows), no overlay window is made.
#pragma once

#include <memory>

#include <wx/listctrl.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/accessible.h"

namespace layout_wx {

// Names a control as its label reads and, where the label is a window, links the two.
void NameControl(wxWindow* control, const wxString& name, wxWindow* label = nullptr);

// The overlay: a child of host laid over a rectangle of it; the derived class is the model.
class AccessibleOverlay : public platform::AccessibleModel {
public:
    AccessibleOverlay(wxWindow* host, platform::AccessibleRole role);
    ~AccessibleOverlay() override;
    AccessibleOverlay(const AccessibleOverlay&) = delete;
    AccessibleOverlay& operator=(const AccessibleOverlay&) = delete;

    // Where it lies, in the host's client coordinates.
    void Place(const wxRect& rect);
    // Tells assistive programs the model changed; soon rather than at once, so that a run of
    // changes (a list being filled) is told once.
    void Changed();
    // The overlay's window, or null where none is made.
    wxWindow* Window() const { return window_.get(); }

private:
    wxWindow* host_;
    wxWeakRef<wxWindow> window_;
    bool pending_ = false;
    // Cleared when the overlay goes, for a call still waiting in the host's queue.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rows of a list control: one list item per row, its columns joined with their headers, with a
// check box where the list has them.
class ListOverlay : public AccessibleOverlay {
public:
    ListOverlay(wxListCtrl* list, const wxString& name);
    // The list may outlive the overlay (its owner goes first): it forgets the overlay's handlers.
    ~ListOverlay() override;
    std::string Name() const override { return name_; }
    int Count() const override;
    platform::AccessibleEntry Entry(int index) const override;
    void Select(int index) override;

private:
    void Follow(wxEvent& event);

    wxListCtrl* list_;
    std::string name_;
};

}  // namespace layout_wx
