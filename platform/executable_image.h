// Where a program's executable image ends in its file, read from the image's own headers.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The length of the image of this system's program format at the start of the file at
// path: on Windows a PE image, up to the end of its last section's raw data or of its
// certificate table, whichever lies further; on posix a little-endian ELF image, up to
// the end of its section headers, program headers, sections or segments. What follows
// in the file is no part of the program (a patch program's payload stands there).
// False when the file cannot be read or holds no such image.
[[nodiscard]] bool ReadExecutableImageLength(const std::string& path, std::uint64_t* length);

}  // namespace platform
