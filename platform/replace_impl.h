// What the backends' ReplacementFile::Commit shares with the portable half (replacement_file.cpp).
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {
namespace replace_impl {

// The fallback of Commit: content's bytes written into the target itself, then cut to
// their length. Not atomic (see ReplacementFile).
[[nodiscard]] ErrorCode CopyInPlace(const std::string& target, const std::string& content);

}  // namespace replace_impl
}  // namespace platform
