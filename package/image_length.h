// Where the patcher's own executable image ends inside a patch program, read from its headers.
#pragma once

#include <cstdint>
#include <string>

namespace package {

// A patch program is the patcher image with the payload behind it. The image's own
// headers say how long it is: for a PE image the end of its last section's raw data, of
// its symbol table with its string table, or of its certificate table, whichever lies
// furthest; for a little-endian ELF image the end of its section headers, program
// headers, sections or segments. Bytes behind that length are a payload (or what is
// left of one); a file that ends there is the bare patcher.
// False when the file cannot be read or is neither kind of image.
[[nodiscard]] bool ReadImageLength(const std::string& path, std::uint64_t* length);

}  // namespace package
