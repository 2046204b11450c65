// The index of the old file's blocks that creation searches: distinct block contents by fingerprint.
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

// One distinct block content of the old file. Blocks with equal bytes share a
// record; their offsets, ascending, form the record's group.
struct BlockRecord {
    std::uint32_t next;         // next record in the same bucket, or kNoRecord
    std::uint32_t fingerprint;
    std::uint32_t start;        // lowest offset of a block with these bytes
    std::uint32_t count;        // blocks with these bytes
    std::uint64_t head;         // the first 8 bytes (zero-padded), to skip most compares
};

constexpr std::uint32_t kNoRecord = 0xFFFFFFFFu;

// Hands out records by number from blocks of a fixed power-of-two size, all released at once.
class RecordPool {
public:
    RecordPool() = default;
    ~RecordPool() { Release(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    void Initialise(unsigned recordsPerBlockLog2);
    // The number of a fresh record, or kNoRecord when memory runs out.
    std::uint32_t Take();
    BlockRecord& At(std::uint32_t i) { return blocks_[i >> shift_][i & mask_]; }
    const BlockRecord& At(std::uint32_t i) const { return blocks_[i >> shift_][i & mask_]; }
    std::uint32_t Count() const { return count_; }
    void Release();

private:
    BlockRecord** blocks_ = nullptr;
    std::size_t blockCount_ = 0;
    std::size_t blockCapacity_ = 0;
    unsigned shift_ = 0;
    std::uint32_t mask_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace delta
