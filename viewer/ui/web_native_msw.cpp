// The Windows side of the viewer's native corners: the web view is wxWebView's Internet Explorer
// backend, where the system's own "its:" protocol serves the help file; window shapes are regions.
#include "viewer/ui/webkit_native.h"

#include <wx/config.h>
#include <wx/msw/regconf.h>

#include <windows.h>

#include "platform/file.h"
#include "platform/text.h"

void ConfigureWebKit(void*) {}

bool SystemServesItsProtocol() { return true; }

// The print dialog is the browser's own; printing to a file without one is not offered here.
void PrintToPdf(void*, const std::string&, std::function<void(bool)> done) {
    if (done) done(false);
}

void MakeNormalTopLevel(void*) {}

void MoveTopLevel(void* window, int x, int y) {
    if (window) SetWindowPos(static_cast<HWND>(window), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawNativeView(void* window) {
    if (window) RedrawWindow(static_cast<HWND>(window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SetWindowShape(void* window, const std::vector<ShapeRect>& rects) {
    HWND hwnd = static_cast<HWND>(window);
    if (!hwnd) return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const ShapeRect& r : rects) {
        HRGN part = CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    // The window owns the region from here on.
    if (!SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
}

// HKEY_CURRENT_USER\Software\Vistrel2\<program's base name>.
wxConfigBase* OpenViewerProfile(const std::string& modulePath) {
    std::string name = platform::BaseName(modulePath);
    if (name.size() > 4 && platform::AsciiLower(name.substr(name.size() - 4)) == ".exe") name.resize(name.size() - 4);
    return new wxRegConfig(wxString::FromUTF8(name), "Vistrel2");
}
