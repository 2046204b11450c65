// Reference fingerprints of 16-byte windows, written the plain way: the engine's fast
// forms are checked against these.
#pragma once

#include <cstdint>

namespace delta_test {

// The fingerprint of one 16-byte window from 0. The sums stay below 65521
// (s1 <= 16 * 255, s2 <= 136 * 255), so no reduction is needed.
// Written as two independent sums (s2 weighs byte i by 16 - i) so that the additions
// do not wait for each other.
inline std::uint32_t Fingerprint16(const std::uint8_t* in) {
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        s1 += in[i];
        s2 += (16 - i) * in[i];
    }
    return s2 << 16 | s1;
}

// A 16-byte window fingerprint that slides by one byte in constant time.
class RollingFingerprint16 {
public:
    void Reset(const std::uint8_t* window) {
        s1_ = 0;
        s2_ = 0;
        for (int i = 0; i < 16; ++i) {
            s1_ += window[i];
            s2_ += s1_;
        }
    }
    // The window loses `out` at its front and gains `in` at its back.
    void Slide(std::uint8_t out, std::uint8_t in) {
        s1_ = s1_ - out + in;
        s2_ = s2_ - 16u * out + s1_;
    }
    std::uint32_t Value() const { return s2_ << 16 | s1_; }

private:
    std::uint32_t s1_ = 0;
    std::uint32_t s2_ = 0;
};

}  // namespace delta_test
