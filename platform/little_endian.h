// Little-endian 16-, 32- and 64-bit values in byte buffers, whatever the processor's order.
#pragma once

#include <cstdint>

namespace platform {

// The bytes 34 12 give 0x1234. The buffer needs no alignment, since it is read byte by byte.
inline std::uint16_t LoadLe16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | in[1] << 8);
}

inline std::uint32_t LoadLe32(const std::uint8_t* in) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

inline std::uint64_t LoadLe64(const std::uint8_t* in) {
    return static_cast<std::uint64_t>(LoadLe32(in)) | static_cast<std::uint64_t>(LoadLe32(in + 4)) << 32;
}

inline void StoreLe16(std::uint8_t* out, std::uint16_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

// 0x12345678 is stored as 78 56 34 12; each cast keeps only the low eight bits.
inline void StoreLe32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace platform
