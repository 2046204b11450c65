// The builder's message boxes.
#include "builder/pipeline/messages.h"

namespace pipeline {

platform::BoxAnswer ShowBuilderMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon,
                                       platform::BoxButtons buttons) {
    platform::BoxRequest request;
    request.caption = kBuilderCaption;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.topmost = true;
    request.taskModal = true;
    return frontEnd.ShowMessageBox(request);
}

platform::BoxAnswer ShowApplicationMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon) {
    platform::BoxRequest request;
    request.caption = kApplicationTitle;
    request.text = text;
    request.icon = icon;
    request.taskModal = true;
    return frontEnd.ShowMessageBox(request);
}

}  // namespace pipeline
