// The builder's message boxes.
#include "builder/pipeline/messages.h"

namespace pipeline {

// Packs the text, icon and buttons under a fixed caption into a box request, has the front end
// show it and hands its answer straight back to the caller.
platform::BoxRequest BuilderBox(const std::string& text, platform::BoxIcon icon, platform::BoxButtons buttons) {
    return platform::BoxRequest(kBuilderCaption, text, icon, buttons, /*topmost=*/true);
}

platform::BoxAnswer ShowBuilderMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon,
                                       platform::BoxButtons buttons) {
    return frontEnd.ShowMessageBox(BuilderBox(text, icon, buttons));
}

// Offers no choice of buttons: this box has OK alone.
platform::BoxAnswer ShowApplicationMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon) {
    return frontEnd.ShowMessageBox(
        platform::BoxRequest(kApplicationTitle, text, icon, platform::BoxButtons::Ok, /*topmost=*/false));
}

}  // namespace pipeline
