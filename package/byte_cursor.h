// A bounds-checked little-endian reader over a byte range, with a sticky "ok" flag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace package {

// Reads fields in order; a read past the end yields 0 and clears ok() for good, so a
// parser may read a whole header and check once.
class ByteCursor {
public:
    ByteCursor(const unsigned char* data, std::size_t size) : in_(data), inEnd_(data + size) {}

    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return *in_++;
    }
    std::uint16_t U16() {
        if (!Need(2)) return 0;
        const std::uint16_t v = static_cast<std::uint16_t>(in_[0] | in_[1] << 8);
        in_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        const std::uint32_t v = static_cast<std::uint32_t>(in_[0]) | static_cast<std::uint32_t>(in_[1]) << 8 |
                                static_cast<std::uint32_t>(in_[2]) << 16 | static_cast<std::uint32_t>(in_[3]) << 24;
        in_ += 4;
        return v;
    }
    void Skip(std::size_t n) {
        if (Need(n)) in_ += n;
    }
    bool ok() const { return ok_; }
    std::size_t remaining() const { return static_cast<std::size_t>(inEnd_ - in_); }
    const unsigned char* position() const { return in_; }

private:
    bool Need(std::size_t n) {
        if (!ok_ || remaining() < n) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const unsigned char* in_;
    const unsigned char* const inEnd_;
    bool ok_ = true;
};

inline void PutU32(unsigned char* out, std::uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace package
