// Accessibility on Windows: the native controls, dialogs and message boxes carry their own names and roles.
#include "platform/accessible.h"

namespace platform {

void NameAccessible(void*, const std::string&) {}
void LinkAccessibleLabel(void*, void*) {}
void UseAccessibleWindowRoles() {}
void* CreateAccessibleOverlay(AccessibleRole, AccessibleModel*) { return nullptr; }
void AccessibleOverlayChanged(void*) {}
void ReleaseAccessibleOverlay(void*) {}

}  // namespace platform
