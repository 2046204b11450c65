// Windows on posix: a display named in the environment.
#include <cstdlib>

#include "platform/startup.h"

namespace platform {

namespace {

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

bool WindowSystemAvailable() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY"); }

bool UseParentConsole() { return false; }

}  // namespace platform
