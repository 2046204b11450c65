// The index of the old file's blocks that creation searches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace delta {

// 1 for n <= 1, otherwise the smallest i with 2^i >= n (at most 32).
unsigned HashBits(std::uint64_t n);

// The bucket of a fingerprint in a table of 2^bits heads.
inline std::uint32_t BucketOf(std::uint32_t fingerprint, unsigned bits) {
    const std::uint32_t mixed = fingerprint * 0x9E370001u;
    return bits >= 32 ? mixed : mixed >> (32 - bits);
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
