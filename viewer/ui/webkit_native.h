// The few WebKitGTK settings and calls wxWebView does not offer: the default code page of pages,
// and printing to a PDF file without a dialog.
#pragma once

#include <functional>
#include <string>

// nativeView: wxWebView::GetNativeBackend() (a WebKitWebView).
void ConfigureWebKit(void* nativeView);
// Prints the view's document into pdfPath; done(true) once written, done(false) on failure.
void PrintToPdf(void* nativeView, const std::string& pdfPath, std::function<void(bool)> done);
