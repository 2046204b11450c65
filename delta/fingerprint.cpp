// The fingerprint, through zlib's Adler-32 loop (which takes any starting sums).
#include "delta/fingerprint.h"

#include <zlib.h>  // adler32_z

namespace delta {

std::uint32_t ComputeFingerprint(std::uint32_t previous, const std::uint8_t* data, std::size_t n) {
    if (n == 0) return previous;  // zlib answers a null buffer with its own start value 1
    return static_cast<std::uint32_t>(adler32_z(previous, data, n));
}

}  // namespace delta
