// Menu images on GTK 3: every image menu item of a menu bar with an image of the program's asked to show it always.
#include <gtk/gtk.h>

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

}  // namespace platform
