// Showing a folder in the desktop's file manager.
#pragma once

#include <string>

namespace platform {

// Opens the folder in the file manager: on Windows with the shell's "explore" verb, on
// posix through the desktop's handler for folders. False when that could not be started.
// Implemented by the graphical side (qz_platform_gui).
[[nodiscard]] bool ExploreFolder(const std::string& folder);

}  // namespace platform
