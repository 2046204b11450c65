// What the shared library brings along when a program loads it: real message boxes and the X11 desktop.
#include "platform/process.h"
#include "util/ui.h"

namespace {

void InstallPresenter() { (void)platform::InstallGuiMessageBoxes(); }

std::unique_ptr<platform::Desktop> DesktopOfDisplay() { return platform::OpenDesktop(); }

// Runs when the library is loaded; it only stores two function pointers.
const bool kRegistered = [] {
    util::SetUiSetup(&InstallPresenter);
    util::SetDesktopFactory(&DesktopOfDisplay);
    return true;
}();

}  // namespace
