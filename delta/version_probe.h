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

// The file version words of VS_FIXEDFILEINFO in a 32- or 64-bit PE image.
PeVersion ReadPeVersion(ByteSource& image, std::uint32_t* ms, std::uint32_t* ls);

// Major and minor version of a type library in MSFT format; false for anything else.
bool ReadTypeLibVersion(ByteSource& file, std::uint16_t* major, std::uint16_t* minor);

// The dotted text of a version with up to two trailing ".0" parts removed: 1.2.0.0 -> "1.2".
std::string FormatVersionText(std::uint32_t ms, std::uint32_t ls);

}  // namespace delta
