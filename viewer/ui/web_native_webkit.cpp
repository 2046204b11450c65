// WebKitGTK directly: default charset and the print operation with file output.
#include "viewer/ui/web_native.h"

#include <webkit2/webkit2.h>

#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "platform/file.h"

void ConfigureWebView(void* nativeView) {
    auto* view = static_cast<WebKitWebView*>(nativeView);
    if (!view) return;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Help pages without a charset are code page 1252.
    webkit_settings_set_default_charset(settings, "windows-1252");
    webkit_settings_set_enable_javascript(settings, TRUE);
}

bool SystemServesItsProtocol() { return false; }

namespace {

struct PrintJob {
    std::function<void(bool)> done;
    bool failed = false;
};

void OnFailed(WebKitPrintOperation*, GError*, gpointer data) { static_cast<PrintJob*>(data)->failed = true; }

void OnFinished(WebKitPrintOperation* operation, gpointer data) {
    // WebKit may report the end more than once: the job answers the first time only.
    g_signal_handlers_disconnect_by_data(operation, data);
    std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
    if (job->done) job->done(!job->failed);
    g_object_unref(operation);
}

}  // namespace

bool CanPrintToPdf() { return true; }

void PrintToPdf(void* nativeView, const std::string& pdfPath, std::function<void(bool)> done) {
    auto* view = static_cast<WebKitWebView*>(nativeView);
    if (!view) {
        if (done) done(false);
        return;
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(pdfPath.c_str(), nullptr, &error);
    if (!uri) {
        if (error) g_error_free(error);
        if (done) done(false);
        return;
    }
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    auto* job = new PrintJob{std::move(done)};
    g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(OnFinished), job);
    webkit_print_operation_print(operation);
}

void MakeNormalTopLevel(void* gtkWindow) {
    if (gtkWindow && GTK_IS_WINDOW(gtkWindow))
        gtk_window_set_type_hint(GTK_WINDOW(gtkWindow), GDK_WINDOW_TYPE_HINT_NORMAL);
}

void MoveTopLevel(void* gtkWindow, int x, int y) {
    if (!gtkWindow || !GTK_IS_WINDOW(gtkWindow)) return;
    // The window's own GDK window moves, its size untouched (gtk_window_move would ask for the
    // size GTK last computed as well, which a loaded machine may not have updated yet).
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gtkWindow))) gdk_window_move(window, x, y);
    else gtk_window_move(GTK_WINDOW(gtkWindow), x, y);
}

void RedrawNativeView(void* widget) {
    if (widget && GTK_IS_WIDGET(widget)) gtk_widget_queue_draw(GTK_WIDGET(widget));
}

wxConfigBase* OpenViewerProfile(const std::string& modulePath) {
    // Without a home folder wx's own default file takes the profile.
    const std::string config = platform::UserConfigFolder();
    const std::string profile = config.empty() ? std::string() : config + "Vistrel2/" + platform::BaseName(modulePath) + ".ini";
    if (!profile.empty()) wxFileName::Mkdir(wxString::FromUTF8(platform::FolderPart(profile)), 0700, wxPATH_MKDIR_FULL);
    return new wxFileConfig("Vistrel", "Vistrel2", wxString::FromUTF8(profile), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}
