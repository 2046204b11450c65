// A bounds-checked little-endian reader over a byte range, with a sticky "ok" flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/little_endian.h"

namespace platform {

// Reads fields in order. A read past the end, or a seek or skip outside the range,
// yields 0 and clears ok() for good, so a parser may read a whole header and check once.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }

    void Seek(std::size_t pos) {
        if (pos > size_) ok_ = false;
        if (ok_) pos_ = pos;
    }
    void Skip(std::size_t n) {
        if (n > Remaining()) ok_ = false;
        if (ok_) pos_ += n;
    }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t U16() {
        if (!Need(2)) return 0;
        const std::uint16_t v = LoadLe16(data_ + pos_);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        const std::uint32_t v = LoadLe32(data_ + pos_);
        pos_ += 4;
        return v;
    }

private:
    bool Need(std::size_t n) {
        if (Remaining() < n) ok_ = false;
        return ok_;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace platform
