// The index of the old file's blocks that creation searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace delta {

// 1 for n <= 1, otherwise the smallest i with 2^i >= n (at most 32).
unsigned HashBits(std::uint64_t n);

// The bucket of a fingerprint in a table of 2^bits heads.
inline std::uint32_t BucketOf(std::uint32_t fingerprint, unsigned bits) {
    const std::uint32_t mixed = fingerprint * 0x9E370001u;
    return bits >= 32 ? mixed : mixed >> (32 - bits);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BlockFingerprint16 reads words in little-endian order");

// Fingerprint16 of a block, from two 8-byte words whose bytes are summed in 16-bit
// lanes: a few multiplies instead of 32 additions. Byte i weighs 16 - i, which is
// 8 plus the weight 8 - (i % 8) that byte i of either word has, so both words share
// the weights. No lane exceeds 16 bits (at most 18360), so no lane carries into the
// next one and the top lane of each product is exact.
inline std::uint32_t BlockFingerprint16(const std::uint8_t* in) {
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, in, 8);
    std::memcpy(&high, in + 8, 8);
    constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
    constexpr std::uint64_t kSum = 0x0001000100010001ull;
    // Lane k of the even sums holds bytes 2k of both words, of the odd sums bytes 2k + 1.
    constexpr std::uint64_t kEvenWeights = 2ull | 4ull << 16 | 6ull << 32 | 8ull << 48;
    constexpr std::uint64_t kOddWeights = 1ull | 3ull << 16 | 5ull << 32 | 7ull << 48;
    const std::uint64_t lowEven = low & kLanes;
    const std::uint64_t lowOdd = (low >> 8) & kLanes;
    const std::uint64_t even = lowEven + (high & kLanes);
    const std::uint64_t odd = lowOdd + ((high >> 8) & kLanes);
    const auto s1Low = static_cast<std::uint32_t>(((lowEven + lowOdd) * kSum) >> 48);
    const auto s1 = static_cast<std::uint32_t>(((even + odd) * kSum) >> 48);
    const auto weighted = static_cast<std::uint32_t>((even * kEvenWeights + odd * kOddWeights) >> 48);
    return (8 * s1Low + weighted) << 16 | s1;
}

// One block of the old file in the index: its fingerprint and where it starts. The
// index (BlockIndex, in create.cpp) keeps them bucket by bucket in ascending offset,
// so each bucket lists its blocks in the order the format's tie-break wants.
struct BlockRecord {
    std::uint32_t fingerprint;
    std::uint32_t start;
};

class BlockIndex;

}  // namespace delta
