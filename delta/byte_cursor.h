// A bounds-checked little-endian reader over a byte range with a sticky "ok" flag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace delta {

// Reads past the end, or seeks outside the range, yield zeros and clear ok() for good,
// so a parser can read a whole header and check once.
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
        if (Remaining() < 1) return Fail();
        return data_[pos_++];
    }
    std::uint16_t U16() {
        if (Remaining() < 2) return Fail();
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (Remaining() < 4) return Fail();
        const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                                static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
                                static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
                                static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }

private:
    std::uint8_t Fail() {
        ok_ = false;
        return 0;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace delta
