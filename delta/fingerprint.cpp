// The fingerprint: 16 bytes at a time with SSE2 where the processor has it (both
// targets do), through zlib's Adler-32 loop otherwise (it takes any starting sums).
#include "delta/fingerprint.h"

#include <zlib.h>  // adler32_z

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "delta/format.h"

namespace delta {

#if defined(__SSE2__)

namespace {

// Over a run of k 16-byte blocks with the sums (s1, s2) before it:
//   s1' = s1 + all bytes,
//   s2' = s2 + 16 * k * s1 + 16 * (for each block, the bytes of the run before it)
//         + (for each block, byte i weighed 16 - i).
// In 32-bit lanes the per-block byte sums before each block grow with k squared:
// below 2^32 for k up to 2048, so runs are kept to 1024 blocks.
constexpr std::size_t kRunBlocks = 1024;

inline std::uint32_t Sum32(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

}  // namespace

std::uint32_t ComputeFingerprint(std::uint32_t previous, const std::uint8_t* data, std::size_t n) {
    if (n == 0) return previous;
    std::uint64_t s1 = previous & 0xFFFF;
    std::uint64_t s2 = previous >> 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i secondWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const std::size_t blocks = n / 16 < kRunBlocks ? n / 16 : kRunBlocks;
        __m128i bytes = zero;   // byte sums so far, in lanes 0 and 2
        __m128i before = zero;  // sum over the blocks of `bytes` before each
        __m128i weighed = zero;
        for (std::size_t k = 0; k < blocks; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            before = _mm_add_epi32(before, bytes);
            bytes = _mm_add_epi32(bytes, _mm_sad_epu8(v, zero));
            weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights));
            weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), secondWeights));
            data += 16;
        }
        n -= 16 * blocks;
        s2 = (s2 + 16 * blocks * s1 + 16 * std::uint64_t{Sum32(before)} + Sum32(weighed)) % kFingerprintModulus;
        s1 = (s1 + Sum32(bytes)) % kFingerprintModulus;
    }
    for (std::size_t i = 0; i < n; ++i) {
        s1 += data[i];
        s2 += s1;
    }
    return static_cast<std::uint32_t>((s2 % kFingerprintModulus) << 16 | (s1 % kFingerprintModulus));
}

#else

std::uint32_t ComputeFingerprint(std::uint32_t previous, const std::uint8_t* data, std::size_t n) {
    if (n == 0) return previous;  // zlib answers a null buffer with its own start value 1
    return static_cast<std::uint32_t>(adler32_z(previous, data, n));
}

#endif

}  // namespace delta
