// Accessibility on GTK 3 through ATK: control names and label links, dialog roles and message box
// names, and an invisible overlay widget whose accessible object shows a drawn control's entries.
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/accessible.h"

namespace platform {

namespace {

// ---- The overlay widget: no window of its own, nothing drawn, no input, no focus ----------------

struct QzOverlay {
    GtkWidget parent;
    AccessibleModel* model;
    AccessibleRole role;
};
struct QzOverlayClass {
    GtkWidgetClass parent_class;
};

GType qz_overlay_get_type();
GType qz_overlay_accessible_get_type();
GType qz_entry_accessible_get_type();

G_DEFINE_TYPE(QzOverlay, qz_overlay, GTK_TYPE_WIDGET)

void qz_overlay_init(QzOverlay* overlay) {
    gtk_widget_set_has_window(GTK_WIDGET(overlay), FALSE);
    gtk_widget_set_can_focus(GTK_WIDGET(overlay), FALSE);
}

void qz_overlay_class_init(QzOverlayClass* klass) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), qz_overlay_accessible_get_type());
}

QzOverlay* OverlayOf(GtkWidget* widget) {
    return widget && G_TYPE_CHECK_INSTANCE_TYPE(widget, qz_overlay_get_type()) ? reinterpret_cast<QzOverlay*>(widget)
                                                                                : nullptr;
}

// ---- One entry: a page tab or a list item --------------------------------------------------------

struct QzEntryAccessible {
    AtkObject parent;
    GtkWidget* overlay;  // weak: null once the overlay is gone
    int index;
    AccessibleEntry* entry;
};
struct QzEntryAccessibleClass {
    AtkObjectClass parent_class;
};

void qz_entry_component_init(AtkComponentIface* iface);
void qz_entry_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(QzEntryAccessible, qz_entry_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, qz_entry_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, qz_entry_action_init))

QzEntryAccessible* EntryOf(gpointer object) { return reinterpret_cast<QzEntryAccessible*>(object); }

void qz_entry_accessible_init(QzEntryAccessible* entry) { entry->entry = new AccessibleEntry; }

void qz_entry_finalize(GObject* object) {
    QzEntryAccessible* entry = EntryOf(object);
    if (entry->overlay) g_object_remove_weak_pointer(G_OBJECT(entry->overlay), reinterpret_cast<gpointer*>(&entry->overlay));
    delete entry->entry;
    G_OBJECT_CLASS(qz_entry_accessible_parent_class)->finalize(object);
}

gint qz_entry_index_in_parent(AtkObject* object) { return EntryOf(object)->index; }

AtkStateSet* qz_entry_ref_state_set(AtkObject* object) {
    QzEntryAccessible* entry = EntryOf(object);
    AtkStateSet* states = atk_state_set_new();
    if (!entry->overlay) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (gtk_widget_get_visible(entry->overlay)) atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (gtk_widget_get_mapped(entry->overlay) && entry->entry->width > 0) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (entry->entry->selected) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (entry->entry->checkable) atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (entry->entry->checked) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    return states;
}

void qz_entry_accessible_class_init(QzEntryAccessibleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = qz_entry_finalize;
    ATK_OBJECT_CLASS(klass)->get_index_in_parent = qz_entry_index_in_parent;
    ATK_OBJECT_CLASS(klass)->ref_state_set = qz_entry_ref_state_set;
}

void qz_entry_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                          AtkCoordType coordinates) {
    *x = *y = *width = *height = 0;
    QzEntryAccessible* entry = EntryOf(component);
    if (!entry->overlay || !gtk_widget_get_realized(entry->overlay)) return;
    // A widget without a window of its own lies in its parent's window.
    GtkAllocation at;
    gtk_widget_get_allocation(entry->overlay, &at);
    GdkWindow* window = gtk_widget_get_window(entry->overlay);
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    if (coordinates == ATK_XY_WINDOW) {
        int tx = 0, ty = 0;
        gdk_window_get_origin(gdk_window_get_toplevel(window), &tx, &ty);
        ox -= tx;
        oy -= ty;
    }
    *x = ox + at.x + entry->entry->x;
    *y = oy + at.y + entry->entry->y;
    *width = entry->entry->width;
    *height = entry->entry->height;
}

void qz_entry_component_init(AtkComponentIface* iface) { iface->get_extents = qz_entry_get_extents; }

gint qz_entry_n_actions(AtkAction*) { return 1; }
const gchar* qz_entry_action_name(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }

struct PendingSelect {
    GtkWidget* overlay;
    int index;
};

gboolean RunSelect(gpointer data) {
    auto* pending = static_cast<PendingSelect*>(data);
    if (QzOverlay* overlay = OverlayOf(pending->overlay))
        if (overlay->model && pending->index < overlay->model->Count()) overlay->model->Select(pending->index);
    g_object_unref(pending->overlay);
    delete pending;
    return G_SOURCE_REMOVE;
}

// Selections from assistive programs run on the window's own turn, as GTK's own actions do.
void SelectLater(GtkWidget* overlay, int index) {
    if (!overlay) return;
    g_idle_add(RunSelect, new PendingSelect{GTK_WIDGET(g_object_ref(overlay)), index});
}

gboolean qz_entry_do_action(AtkAction* action, gint i) {
    QzEntryAccessible* entry = EntryOf(action);
    if (i != 0 || !entry->overlay) return FALSE;
    SelectLater(entry->overlay, entry->index);
    return TRUE;
}

void qz_entry_action_init(AtkActionIface* iface) {
    iface->get_n_actions = qz_entry_n_actions;
    iface->get_name = qz_entry_action_name;
    iface->do_action = qz_entry_do_action;
}

// ---- The overlay's accessible: the page tab list or the list ------------------------------------

struct QzOverlayAccessible {
    GtkWidgetAccessible parent;
    std::vector<AtkObject*>* entries;
};
struct QzOverlayAccessibleClass {
    GtkWidgetAccessibleClass parent_class;
};

void qz_overlay_selection_init(AtkSelectionIface* iface);

G_DEFINE_TYPE_WITH_CODE(QzOverlayAccessible, qz_overlay_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, qz_overlay_selection_init))

QzOverlayAccessible* ListOf(gpointer object) { return reinterpret_cast<QzOverlayAccessible*>(object); }

QzOverlay* ModelOwner(gpointer accessible) {
    return OverlayOf(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

void qz_overlay_accessible_init(QzOverlayAccessible* list) { list->entries = new std::vector<AtkObject*>; }

void DropEntries(QzOverlayAccessible* list, std::size_t keep, bool announce) {
    while (list->entries->size() > keep) {
        AtkObject* last = list->entries->back();
        list->entries->pop_back();
        if (announce)
            g_signal_emit_by_name(list, "children-changed::remove", static_cast<guint>(list->entries->size()), last);
        QzEntryAccessible* entry = EntryOf(last);
        if (entry->overlay) {
            g_object_remove_weak_pointer(G_OBJECT(entry->overlay), reinterpret_cast<gpointer*>(&entry->overlay));
            entry->overlay = nullptr;
        }
        g_object_unref(last);
    }
}

void qz_overlay_accessible_finalize(GObject* object) {
    QzOverlayAccessible* list = ListOf(object);
    DropEntries(list, 0, false);
    delete list->entries;
    G_OBJECT_CLASS(qz_overlay_accessible_parent_class)->finalize(object);
}

// Brings the entry objects in line with the model; announce: tell listeners what changed.
void Sync(QzOverlayAccessible* list, bool announce) {
    QzOverlay* overlay = ModelOwner(list);
    AtkObject* self = ATK_OBJECT(list);
    if (!overlay || !overlay->model) {
        DropEntries(list, 0, announce);
        return;
    }
    const std::string name = overlay->model->Name();
    if (!self->name || name != self->name) atk_object_set_name(self, name.c_str());
    const int count = overlay->model->Count();
    bool selectionChanged = false;
    for (int i = 0; i < count; ++i) {
        const AccessibleEntry now = overlay->model->Entry(i);
        if (static_cast<std::size_t>(i) >= list->entries->size()) {
            auto* object = static_cast<AtkObject*>(g_object_new(qz_entry_accessible_get_type(), nullptr));
            QzEntryAccessible* entry = EntryOf(object);
            entry->overlay = GTK_WIDGET(overlay);
            g_object_add_weak_pointer(G_OBJECT(overlay), reinterpret_cast<gpointer*>(&entry->overlay));
            entry->index = i;
            *entry->entry = now;
            atk_object_set_role(object, overlay->role == AccessibleRole::PageTabList ? ATK_ROLE_PAGE_TAB
                                                                                      : ATK_ROLE_LIST_ITEM);
            atk_object_set_name(object, now.name.c_str());
            atk_object_set_parent(object, self);
            list->entries->push_back(object);
            if (announce) g_signal_emit_by_name(list, "children-changed::add", static_cast<guint>(i), object);
            continue;
        }
        AtkObject* object = (*list->entries)[static_cast<std::size_t>(i)];
        QzEntryAccessible* entry = EntryOf(object);
        const AccessibleEntry before = *entry->entry;
        *entry->entry = now;
        if (before.name != now.name) atk_object_set_name(object, now.name.c_str());
        if (!announce) continue;
        if (before.selected != now.selected) {
            atk_object_notify_state_change(object, ATK_STATE_SELECTED, now.selected);
            selectionChanged = true;
        }
        if (before.checked != now.checked) atk_object_notify_state_change(object, ATK_STATE_CHECKED, now.checked);
        if ((before.width > 0) != (now.width > 0)) atk_object_notify_state_change(object, ATK_STATE_SHOWING, now.width > 0);
    }
    DropEntries(list, static_cast<std::size_t>(count), announce);
    if (selectionChanged) g_signal_emit_by_name(list, "selection-changed");
}

void qz_overlay_accessible_initialize(AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(qz_overlay_accessible_parent_class)->initialize(object, data);
    QzOverlay* overlay = OverlayOf(GTK_WIDGET(data));
    atk_object_set_role(object, overlay && overlay->role == AccessibleRole::PageTabList ? ATK_ROLE_PAGE_TAB_LIST
                                                                                          : ATK_ROLE_LIST);
    Sync(ListOf(object), false);
}

gint qz_overlay_n_children(AtkObject* object) { return static_cast<gint>(ListOf(object)->entries->size()); }

AtkObject* qz_overlay_ref_child(AtkObject* object, gint i) {
    QzOverlayAccessible* list = ListOf(object);
    if (i < 0 || static_cast<std::size_t>(i) >= list->entries->size()) return nullptr;
    return static_cast<AtkObject*>(g_object_ref((*list->entries)[static_cast<std::size_t>(i)]));
}

void qz_overlay_accessible_class_init(QzOverlayAccessibleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = qz_overlay_accessible_finalize;
    ATK_OBJECT_CLASS(klass)->initialize = qz_overlay_accessible_initialize;
    ATK_OBJECT_CLASS(klass)->get_n_children = qz_overlay_n_children;
    ATK_OBJECT_CLASS(klass)->ref_child = qz_overlay_ref_child;
}

std::vector<int> Selected(AtkSelection* selection) {
    std::vector<int> selected;
    for (AtkObject* object : *ListOf(selection)->entries)
        if (EntryOf(object)->entry->selected) selected.push_back(EntryOf(object)->index);
    return selected;
}

gboolean qz_overlay_add_selection(AtkSelection* selection, gint i) {
    QzOverlayAccessible* list = ListOf(selection);
    if (i < 0 || static_cast<std::size_t>(i) >= list->entries->size()) return FALSE;
    SelectLater(gtk_accessible_get_widget(GTK_ACCESSIBLE(selection)), i);
    return TRUE;
}

AtkObject* qz_overlay_ref_selection(AtkSelection* selection, gint i) {
    const std::vector<int> selected = Selected(selection);
    if (i < 0 || static_cast<std::size_t>(i) >= selected.size()) return nullptr;
    return qz_overlay_ref_child(ATK_OBJECT(selection), selected[static_cast<std::size_t>(i)]);
}

gint qz_overlay_selection_count(AtkSelection* selection) { return static_cast<gint>(Selected(selection).size()); }

gboolean qz_overlay_is_child_selected(AtkSelection* selection, gint i) {
    QzOverlayAccessible* list = ListOf(selection);
    return i >= 0 && static_cast<std::size_t>(i) < list->entries->size() &&
           EntryOf((*list->entries)[static_cast<std::size_t>(i)])->entry->selected;
}

void qz_overlay_selection_init(AtkSelectionIface* iface) {
    iface->add_selection = qz_overlay_add_selection;
    iface->ref_selection = qz_overlay_ref_selection;
    iface->get_selection_count = qz_overlay_selection_count;
    iface->is_child_selected = qz_overlay_is_child_selected;
}

// ---- Windows: dialog roles and message box names -------------------------------------------------

gboolean OnMap(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) return TRUE;
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(object)) return TRUE;
    GtkWindow* window = GTK_WINDOW(object);
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(window));
    if (!accessible) return TRUE;
    if (GTK_IS_MESSAGE_DIALOG(window)) {
        // The kind of box is in its icon; its caption says whose it is.
        if (const gchar* title = gtk_window_get_title(window)) atk_object_set_name(accessible, title);
    } else if (!GTK_IS_DIALOG(window) && gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_DIALOG) {
        atk_object_set_role(accessible, ATK_ROLE_DIALOG);
    }
    return TRUE;  // stays for every later window
}

}  // namespace

void NameAccessible(void* nativeControl, const std::string& name) {
    if (!nativeControl || !GTK_IS_WIDGET(nativeControl)) return;
    GtkWidget* widget = GTK_WIDGET(nativeControl);
    if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, name.c_str());
    // A list or a text of several lines is a view inside a scrolled window: the view is the control.
    if (GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* view = gtk_bin_get_child(GTK_BIN(widget)))
            if (AtkObject* accessible = gtk_widget_get_accessible(view)) atk_object_set_name(accessible, name.c_str());
}

void LinkAccessibleLabel(void* nativeControl, void* nativeLabel) {
    if (!nativeControl || !nativeLabel || !GTK_IS_WIDGET(nativeControl) || !GTK_IS_WIDGET(nativeLabel)) return;
    AtkObject* control = gtk_widget_get_accessible(GTK_WIDGET(nativeControl));
    AtkObject* label = gtk_widget_get_accessible(GTK_WIDGET(nativeLabel));
    if (!control || !label) return;
    atk_object_add_relationship(control, ATK_RELATION_LABELLED_BY, label);
    atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, control);
}

void UseAccessibleWindowRoles() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnMap, nullptr, nullptr);
}

void* CreateAccessibleOverlay(AccessibleRole role, AccessibleModel* model) {
    auto* overlay = reinterpret_cast<QzOverlay*>(g_object_new(qz_overlay_get_type(), nullptr));
    overlay->model = model;
    overlay->role = role;
    return overlay;
}

void AccessibleOverlayChanged(void* widget) {
    QzOverlay* overlay = OverlayOf(static_cast<GtkWidget*>(widget));
    if (!overlay) return;
    // Only an accessible object that exists has listeners to tell.
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(overlay))) Sync(ListOf(accessible), true);
}

void ReleaseAccessibleOverlay(void* widget) {
    QzOverlay* overlay = OverlayOf(static_cast<GtkWidget*>(widget));
    if (!overlay) return;
    overlay->model = nullptr;
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(overlay))) Sync(ListOf(accessible), true);
}

}  // namespace platform
