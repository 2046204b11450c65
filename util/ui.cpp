// The library's user-facing plumbing, shared by the archive exports and the terminator.
#include "util/ui.h"

#include <mutex>

#include "platform/file.h"

namespace util {

namespace {

// These start as constants before any code runs, so a load-time initialiser in another file can
// set them without being overwritten later.
UiSetup gSetup = nullptr;
DesktopFactory gDesktopFactory = nullptr;
std::once_flag gSetupOnce;

}  // namespace

void SetUiSetup(UiSetup setup) { gSetup = setup; }
void SetDesktopFactory(DesktopFactory factory) { gDesktopFactory = factory; }

void PrepareUi() {
    // The flag is used up even when gSetup is null, so SetUiSetup must come before the first
    // PrepareUi. A setup that throws leaves the flag open, and the next call tries again.
    std::call_once(gSetupOnce, [] {
        if (gSetup) gSetup();
    });
}

std::unique_ptr<platform::Desktop> OpenDesktop() { return gDesktopFactory ? gDesktopFactory() : nullptr; }

std::string ApplicationTitle() {
    const std::string title = platform::BaseName(platform::ModulePath());
    return title.empty() ? std::string("QzUtil") : title;
}

platform::BoxAnswer Ask(const std::string& caption, const std::string& text, platform::BoxIcon icon,
                        platform::BoxButtons buttons) {
    return platform::ShowMessageBox(platform::BoxRequest(caption, text, icon, buttons, /*topmost=*/false));
}

void Tell(const std::string& text, platform::BoxIcon icon) {
    (void)Ask(ApplicationTitle(), text, icon, platform::BoxButtons::Ok);
}

}  // namespace util
