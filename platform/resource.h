// Resources embedded in the program: a type text and a numeric id name a run of bytes.
//
// The build turns binary files into objects of the program (builder/embed.cmake
// writes an .incbin source per file); the program's start-up hands
// each one to RegisterResource, and FindProgramResource looks them up. The table
// is process-wide; a registration for a type and id that is already present
// replaces the earlier one. On Windows the program file's own resources (an .rc
// file compiled into it) are found as well, after the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A non-owning view of an embedded resource; the bytes live as long as the program.
struct ResourceBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Type texts compare exactly (case matters), as the program's own names do.
void RegisterResource(const std::string& type, int id, const void* data, std::size_t size);
// Forgets a registration (for tests that need a resource to be absent).
void UnregisterResource(const std::string& type, int id);
// True and the bytes when the program carries the resource, registered or (on Windows) in
// its own file's resources; an empty one counts as absent.
[[nodiscard]] bool FindProgramResource(const std::string& type, int id, ResourceBytes* out);

}  // namespace platform
