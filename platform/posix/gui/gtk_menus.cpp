// Menus on GTK 3: every image menu item of a menu bar with an image of the program's asked to show it
// always, and the key texts beside menu commands in German key names.
#include <gtk/gtk.h>

#include <cstring>

#include "platform/menus.h"

namespace platform {

namespace {

void ShowImagesOf(GtkWidget* widget, gpointer) {
    // The bar may sit in a handle box; menus hang below their items.
    if (GTK_IS_MENU_ITEM(widget)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        // Only the program's own images: the toolkit's stock ones (wx gives them to commands such
        // as "save as" that have no image of their own) stay hidden.
        GtkImageMenuItem* item = GTK_IS_IMAGE_MENU_ITEM(widget) ? GTK_IMAGE_MENU_ITEM(widget) : nullptr;
        if (item && !gtk_image_menu_item_get_use_stock(item) && gtk_image_menu_item_get_image(item))
            gtk_image_menu_item_set_always_show_image(item, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) ShowImagesOf(submenu, nullptr);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_foreach(GTK_CONTAINER(widget), ShowImagesOf, nullptr);
}

}  // namespace

void ShowMenuImages(void* nativeMenuBar) {
    if (nativeMenuBar && GTK_IS_WIDGET(nativeMenuBar)) ShowImagesOf(static_cast<GtkWidget*>(nativeMenuBar), nullptr);
}

std::string ToolkitMenuLabel(const std::string& label) {
    const auto tab = label.find('\t');
    if (tab == std::string::npos) return label;
    std::string out = label;
    // The toolkit's parser knows the key names of its own language only.
    for (auto at = out.find("Strg+", tab); at != std::string::npos; at = out.find("Strg+", at))
        out.replace(at, 5, "Ctrl+");
    for (auto at = out.find("Umschalt+", tab); at != std::string::npos; at = out.find("Umschalt+", at))
        out.replace(at, 9, "Shift+");
    return out;
}

void UseGermanKeyNames() {
    // The accelerator label draws its modifiers with the texts of its class; GTK fills them from
    // its translations, so a C locale shows "Ctrl".
    auto* labels = static_cast<GtkAccelLabelClass*>(g_type_class_ref(GTK_TYPE_ACCEL_LABEL));
    if (!labels) return;
    const struct {
        gchar** name;
        const char* german;
    } names[] = {{&labels->mod_name_control, "Strg"}, {&labels->mod_name_shift, "Umschalt"},
                 {&labels->mod_name_alt, "Alt"}, {&labels->mod_separator, "+"}};
    for (const auto& name : names) {
        if (*name.name && std::strcmp(*name.name, name.german) == 0) continue;
        g_free(*name.name);
        *name.name = g_strdup(name.german);
    }
    // The class stays referenced: its texts are in use as long as the program runs.
}

}  // namespace platform
