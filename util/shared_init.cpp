// What the shared library brings along when a program loads it: real message boxes.
#include "platform/process.h"
#include "util/ui.h"

namespace {

void InstallPresenter() { (void)platform::InstallGuiMessageBoxes(); }

// Runs when the library is loaded; it only stores a function pointer.
const bool kRegistered = [] {
    util::SetUiSetup(&InstallPresenter);
    return true;
}();

}  // namespace
