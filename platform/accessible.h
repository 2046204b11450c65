// What assistive programs (screen readers) read of the windows: names of native controls, the roles of
// dialogs and message boxes, and entries of controls that the program or the toolkit draws itself.
// Implemented by qz_platform_gui: on GTK through ATK; on Windows the native controls carry their own.
#pragma once

#include <string>

namespace platform {

// Names a native control (a wx window's GetHandle()) as its label reads.
void NameAccessible(void* nativeControl, const std::string& name);
// Links a control to the label that names it (labelled-by, label-for).
void LinkAccessibleLabel(void* nativeControl, void* nativeLabel);

// From now on the program's dialogs that are plain toolkit windows take the role "dialog", and
// message boxes are named by their captions instead of their kind ("Warning", "Question").
void UseAccessibleWindowRoles();

// What a drawn control shows as a list of entries.
enum class AccessibleRole {
    PageTabList,  // entries are page tabs; the selected one is the page shown
    List,         // entries are list items (rows), with a check box where checkable
};

struct AccessibleEntry {
    std::string name;
    bool selected = false;
    bool checkable = false;
    bool checked = false;
    // Where the entry lies, relative to the control; empty when it is not in view.
    int x = 0, y = 0, width = 0, height = 0;
};

class AccessibleModel {
public:
    virtual ~AccessibleModel() = default;
    virtual std::string Name() const = 0;
    virtual int Count() const = 0;
    virtual AccessibleEntry Entry(int index) const = 0;
    // An assistive program selects an entry (a page tab: its page is shown).
    virtual void Select(int index) = 0;
};

// A native widget that draws nothing and takes no input, laid over a drawn control, whose
// accessible object shows the model's entries. Null where the toolkit needs none. The model
// outlives the widget.
void* CreateAccessibleOverlay(AccessibleRole role, AccessibleModel* model);
// Tells assistive programs what changed in the model since the last call (entries added or
// removed, names, selection, check boxes).
void AccessibleOverlayChanged(void* overlay);
// Parts the overlay from its model before the model goes (the widget may live on a little).
void ReleaseAccessibleOverlay(void* overlay);

}  // namespace platform
