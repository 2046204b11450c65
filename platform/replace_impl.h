// What the backends' ReplacementFile::Commit shares with the portable half (replacement_file.cpp).
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {
namespace replace_impl {

// The fallback of Commit: content's bytes written into the target itself, then cut to
// their length. Not atomic (see ReplacementFile).
[[nodiscard]] ErrorCode CopyInPlace(const std::string& target, const std::string& content);

// MoveFileTo onto another file system: a copy beside to, under a name of its own, with
// from's mode, takes to's name once complete (refused when to exists); then from goes.
// A failure leaves from as it was and nothing under to.
[[nodiscard]] ErrorCode MoveByCopy(const std::string& from, const std::string& to);

// Backend parts.
// Gives the copy at copyPath what from's mode makes it (posix: the permission bits, so a
// program stays executable; a file system without modes keeps its own).
void CarryMode(const std::string& from, const std::string& copyPath);

}  // namespace replace_impl
}  // namespace platform
