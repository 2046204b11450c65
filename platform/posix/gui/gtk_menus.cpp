// Menu images on GTK 3: every image menu item of a menu bar asked to show its image always.
#include <gtk/gtk.h>

#include "platform/menus.h"

namespace platform {

namespace {

void ShowImagesOf(GtkWidget* widget, gpointer) {
    // The bar may sit in a handle box; menus hang below their items.
    if (GTK_IS_MENU_ITEM(widget)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (GTK_IS_IMAGE_MENU_ITEM(widget) && gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(widget)))
            gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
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
