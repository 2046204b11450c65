// A bounds-checked little-endian reader over a byte range, with a sticky "ok" flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/little_endian.h"

namespace platform {

// Reads fields in order. A read past the end, or a seek or skip outside the range,
// yields 0 and clears ok() for good, so a parser may read a whole header and check once.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Over the bytes of a string (a file read into memory).
    explicit ByteCursor(std::string_view bytes)
        : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), size_(bytes.size()) {}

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
    std::uint16_t U16() { return Load(&LoadLe16); }
    std::uint32_t U32() { return Load(&LoadLe32); }
    std::uint64_t U64() { return Load(&LoadLe64); }
    // ENCINT, the help files' variable-length number: seven bits a byte, most significant
    // first, the high bit set on every byte but the last. All the bytes that carry the high
    // bit are read, as chmlib reads them (a longer number than 64 bits wraps); a number the
    // end cuts short fails.
    std::uint64_t EncInt() {
        std::uint64_t value = 0;
        while (Need(1)) {
            const std::uint8_t b = data_[pos_++];
            value = (value << 7) | (b & 0x7Fu);
            if (!(b & 0x80u)) return value;
        }
        return 0;
    }
    // The next n bytes, which the cursor then moves past; empty (and failed) when fewer remain.
    std::string_view Take(std::uint64_t n) {
        if (n > Remaining()) ok_ = false;
        if (!ok_) return {};
        const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return out;
    }

private:
    template <typename T>
    T Load(T (*load)(const std::uint8_t*)) {
        if (!Need(sizeof(T))) return 0;
        const T v = load(data_ + pos_);
        pos_ += sizeof(T);
        return v;
    }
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
