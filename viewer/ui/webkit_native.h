// The few WebKitGTK settings and calls wxWebView does not offer: the default code page of pages,
// and printing to a PDF file without a dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

// nativeView: wxWebView::GetNativeBackend() (a WebKitWebView).
void ConfigureWebKit(void* nativeView);
// Prints the view's document into pdfPath; done(true) once written, done(false) on failure.
void PrintToPdf(void* nativeView, const std::string& pdfPath, std::function<void(bool)> done);

// The program's main window is a normal top-level window for the window manager (a dialog's
// hint would deny it a minimise button and a task-bar entry). gtkWindow: wxWindow::GetHandle().
void MakeNormalTopLevel(void* gtkWindow);

// Gives a top-level window the shape of these rectangles (x, y, width, height each), in
// window coordinates, through GDK's input and output shapes.
struct ShapeRect {
    int x, y, width, height;
};
void SetWindowShape(void* gtkWindow, const std::vector<ShapeRect>& rects);
