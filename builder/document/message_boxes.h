// The window program's message boxes: wx dialogs behind the platform's box hook, and the builder's own message function.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace document {

// Makes every platform::ShowMessageBox of the process a wx message dialog.
void InstallWxMessageBoxes();

// A box with the caption "QzPatcher Standard", topmost and task-modal.
platform::BoxAnswer BuilderMessage(const std::string& text, platform::BoxIcon icon = platform::BoxIcon::None,
                                   platform::BoxButtons buttons = platform::BoxButtons::Ok);

// A box with the program's title as caption and an OK button, as the framework shows them.
void ApplicationMessage(const std::string& text);

}  // namespace document
