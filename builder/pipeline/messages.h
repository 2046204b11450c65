// The builder's two kinds of message box, as the pipeline shows them through its front end.
#pragma once

#include <string>

#include "builder/pipeline/front_end.h"

namespace pipeline {

// Caption of the builder's own message function (topmost, task-modal).
inline constexpr const char* kBuilderCaption = "QzPatcher Standard";
// The application title, caption of the framework's message box.
inline constexpr const char* kApplicationTitle = "QzPatch Standard";

// A box with the builder's caption, topmost and task-modal, as all of its messages are.
platform::BoxRequest BuilderBox(const std::string& text, platform::BoxIcon icon,
                                platform::BoxButtons buttons = platform::BoxButtons::Ok);
platform::BoxAnswer ShowBuilderMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon,
                                       platform::BoxButtons buttons = platform::BoxButtons::Ok);
platform::BoxAnswer ShowApplicationMessage(FrontEnd& frontEnd, const std::string& text, platform::BoxIcon icon);

}  // namespace pipeline
