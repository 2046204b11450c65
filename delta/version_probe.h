// Our own readers of file versions: the version resource of PE images and the header of type libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace delta {

// Random access to the bytes of an image (a file, or memory in tests and fuzzing).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Exactly n bytes from offset into out; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) = 0;
};

class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ReadAt(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

enum class PeVersion {
    kNoResource,  // not a PE image, or no version resource (or one of size 0)
    kUnreadable,  // a version resource without fixed file information
    kFound,
};

// Both readers take a resource in the language the system's lookup picks for the
// neutral language: neutral, then preferredLanguage (the caller's, when not 0),
// English (US), the user default (0x0400), the first other language, the system
// default (0x0800).

// The file version words of VS_FIXEDFILEINFO in a 32- or 64-bit PE image, from the
// version resource VS_VERSION_INFO (id 1) only, as the system's version functions read it.
PeVersion ReadPeVersion(ByteSource& image, std::uint32_t* ms, std::uint32_t* ls, std::uint16_t preferredLanguage = 0);

// Major and minor version of a type library in MSFT format, on its own or as resource
// "TYPELIB" 1 of a PE image (as the system's type-library loader finds it); false for
// anything else.
bool ReadTypeLibVersion(ByteSource& file, std::uint16_t* major, std::uint16_t* minor,
                        std::uint16_t preferredLanguage = 0);

// The dotted text of a version with up to two trailing ".0" parts removed: 1.2.0.0 -> "1.2".
std::string FormatVersionText(std::uint32_t ms, std::uint32_t ls);

}  // namespace delta
