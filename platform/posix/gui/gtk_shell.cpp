// The folder in the desktop's file manager, through GTK's handler for URIs.
#include <gtk/gtk.h>

#include "platform/shell.h"

namespace platform {

bool ExploreFolder(const std::string& folder) {
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (!uri) return false;
    GError* error = nullptr;
    const gboolean shown = gtk_show_uri_on_window(nullptr, uri, GDK_CURRENT_TIME, &error);
    if (error) g_error_free(error);
    g_free(uri);
    return shown != FALSE;
}

}  // namespace platform
