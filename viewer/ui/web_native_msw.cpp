// The Windows side of the viewer's native corners: the web view is wxWebView's Internet Explorer
// backend, where the system's own "its:" protocol serves the help file.
#include "viewer/ui/web_native.h"

#include <wx/config.h>
#include <wx/msw/regconf.h>

#include "platform/file.h"
#include "platform/text.h"

void ConfigureWebView(void*) {}

bool SystemServesItsProtocol() { return true; }

// The print dialog is the browser's own; printing to a file without one is not offered here.
bool CanPrintToPdf() { return false; }

void PrintToPdf(void*, const std::string&, std::function<void(bool)> done) {
    if (done) done(false);
}

void MakeNormalTopLevel(void*) {}

// Windows takes a window's position before it is shown, and repaints what a popup covered.
void MoveTopLevel(void*, int, int) {}

void RedrawNativeView(void*) {}

// HKEY_CURRENT_USER\Software\Vistrel2\<program's base name>.
wxConfigBase* OpenViewerProfile(const std::string& modulePath) {
    std::string name = platform::BaseName(modulePath);
    if (name.size() > 4 && platform::AsciiLower(name.substr(name.size() - 4)) == ".exe") name.resize(name.size() - 4);
    return new wxRegConfig(wxString::FromUTF8(name), "Vistrel2");
}
