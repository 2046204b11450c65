// The few settings and calls of the web view and the windows that wxWidgets does not offer: the default
// code page of pages, printing to a PDF file without a dialog, the main window's kind and the viewer's
// profile. WebKitGTK on Linux (web_native_webkit.cpp); on Windows the Internet Explorer backend
// (web_native_msw.cpp).
#pragma once

#include <functional>
#include <string>

class wxConfigBase;

// nativeView: wxWebView::GetNativeBackend() (a WebKitWebView; nothing to set on Windows).
void ConfigureWebView(void* nativeView);
// True where the system's own "its:" protocol serves help files to the web view (Windows), so the
// viewer registers no handler of its own.
bool SystemServesItsProtocol();
// True where PrintToPdf can write a PDF (not on Windows, where printing is the browser's dialog).
bool CanPrintToPdf();
// Prints the view's document into pdfPath; done(true) once written, done(false) on failure.
void PrintToPdf(void* nativeView, const std::string& pdfPath, std::function<void(bool)> done);

// The program's main window is a normal top-level window for the window manager (a dialog's
// hint would deny it a minimise button and a task-bar entry). gtkWindow: wxWindow::GetHandle().
void MakeNormalTopLevel(void* gtkWindow);

// Moves a top-level window (its frame's top-left corner) to x, y, shown or not yet shown.
void MoveTopLevel(void* gtkWindow, int x, int y);

// Has a native widget (wxWindow::GetHandle()) draw all of itself again soon.
void RedrawNativeView(void* widget);

// The viewer's profile "Vistrel2" for the program at modulePath, made ready for use: on Linux
// $XDG_CONFIG_HOME/Vistrel2/<base name>.ini, on Windows the registry key
// HKEY_CURRENT_USER\Software\Vistrel2\<base name>.
wxConfigBase* OpenViewerProfile(const std::string& modulePath);
