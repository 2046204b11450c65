// The fingerprint: Adler-32 running sums that start at zero instead of (1, 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace delta {

// Continues the fingerprint `previous` (s2 << 16 | s1; 0 to start) over n bytes:
// for each byte s1 += byte, s2 += s1, both modulo 65521. An empty range leaves it as it is.
// "abc" from 0 gives 0x024A0126.
std::uint32_t ComputeFingerprint(std::uint32_t previous, const std::uint8_t* data, std::size_t n);

}  // namespace delta
