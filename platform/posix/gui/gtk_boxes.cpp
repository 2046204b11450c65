// Message boxes as GTK 3 dialogs, for programs that run with a display.
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/process.h"

namespace platform {

namespace {

GtkMessageType MessageType(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return GTK_MESSAGE_INFO;
    case BoxIcon::Warning: return GTK_MESSAGE_WARNING;
    case BoxIcon::Error: return GTK_MESSAGE_ERROR;
    case BoxIcon::Question: return GTK_MESSAGE_QUESTION;
    case BoxIcon::None: break;
    }
    return GTK_MESSAGE_OTHER;
}

struct Button {
    const char* label;
    BoxAnswer answer;
};

// The buttons with the wording of a German Windows box; the last one is the
// answer when the dialog is closed by its frame.
int Buttons(BoxButtons buttons, Button out[3]) {
    switch (buttons) {
    case BoxButtons::Ok: out[0] = {"OK", BoxAnswer::Ok}; return 1;
    case BoxButtons::OkCancel: out[0] = {"OK", BoxAnswer::Ok}, out[1] = {"Abbrechen", BoxAnswer::Cancel}; return 2;
    case BoxButtons::YesNo: out[0] = {"_Ja", BoxAnswer::Yes}, out[1] = {"_Nein", BoxAnswer::No}; return 2;
    case BoxButtons::YesNoCancel:
        out[0] = {"_Ja", BoxAnswer::Yes}, out[1] = {"_Nein", BoxAnswer::No}, out[2] = {"Abbrechen", BoxAnswer::Cancel};
        return 3;
    case BoxButtons::RetryCancel:
        out[0] = {"_Wiederholen", BoxAnswer::Retry}, out[1] = {"Abbrechen", BoxAnswer::Cancel};
        return 2;
    case BoxButtons::AbortRetryIgnore:
        out[0] = {"_Abbrechen", BoxAnswer::Abort}, out[1] = {"_Wiederholen", BoxAnswer::Retry},
        out[2] = {"_Ignorieren", BoxAnswer::Ignore};
        return 3;
    }
    out[0] = {"OK", BoxAnswer::Ok};
    return 1;
}

BoxAnswer GtkBox(const BoxRequest& request, void* /*context*/) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(request.icon), GTK_BUTTONS_NONE,
                                               "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.caption.c_str());
    // A screen reader names the box by its caption, not by its kind ("Warning", "Question").
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog)) atk_object_set_name(accessible, request.caption.c_str());
    // The box has no GTK parent to stay in front of, so a task-modal box is
    // kept above the calling program's windows instead.
    gtk_window_set_keep_above(GTK_WINDOW(dialog), request.topmost || request.taskModal);
    Button buttons[3];
    const int count = Buttons(request.buttons, buttons);
    for (int i = 0; i < count; ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].label, static_cast<int>(buttons[i].answer));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<int>(buttons[0].answer));
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (response > 0) return static_cast<BoxAnswer>(response);
    return buttons[count - 1].answer;
}

}  // namespace

bool InstallGuiMessageBoxes() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return false;
    if (!gtk_init_check(nullptr, nullptr)) return false;
    SetMessageBoxHandler(&GtkBox, nullptr);
    return true;
}

}  // namespace platform
