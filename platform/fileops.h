// File operations beyond platform/file.h that replacing an installed file needs.
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {

// The path of the file itself when path is a symbolic link (all links resolved), else
// path unchanged. Replacing the result keeps the links that lead to it.
std::string FinalPath(const std::string& path);

// The absolute path of what stands at path, file or folder, with every symbolic
// link and every "." and ".." resolved: two paths to the same place give the same
// text. Empty when nothing is there or the system cannot say.
std::string ResolvedPath(const std::string& path);

// Gives path the owner and group of reference, as far as the caller may (posix; a
// caller without the right keeps its own ownership). Windows: nothing to do, the
// replace keeps the target's security settings.
[[nodiscard]] ErrorCode MatchOwner(const std::string& reference, const std::string& path);

}  // namespace platform
