// The process-wide hook in front of the system's message boxes.
#include "platform/dialogs.h"

namespace platform {

// Implemented by the backend.
BoxAnswer ShowSystemMessageBox(const BoxRequest& request);

namespace {

BoxHandler gHandler = nullptr;
void* gContext = nullptr;

}  // namespace

void SetMessageBoxHandler(BoxHandler handler, void* context) {
    gHandler = handler;
    gContext = context;
}

BoxAnswer ShowMessageBox(const BoxRequest& request) {
    if (gHandler) return gHandler(request, gContext);
    return ShowSystemMessageBox(request);
}

}  // namespace platform
