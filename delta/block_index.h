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
    BlockRecord* next;        // next record in the same bucket
    std::uint32_t fingerprint;
    std::uint32_t start;      // lowest offset of a block with these bytes
    std::uint32_t low;        // first member in the group table (when count > 1)
    std::uint32_t count;      // blocks with these bytes
    std::uint32_t rank;       // place in content order, for groups sorted by what follows
    std::uint32_t length;     // block size, or less for the partial block at the end
};

// Hands out records from blocks of a fixed number of records, all released at once.
class RecordPool {
public:
    RecordPool() = default;
    ~RecordPool() { Release(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    void Initialise(std::size_t recordsPerBlock) {
        Release();
        perBlock_ = recordsPerBlock;
    }
    // A fresh record, or nullptr when memory runs out.
    BlockRecord* Take();
    void Release();

    // Every record handed out, in the order handed out.
    template <typename F>
    void ForEach(F f) {
        for (PoolBlock* b = head_; b; b = b->next)
            for (std::size_t i = 0; i < b->used; ++i) f(b->Records()[i]);
    }

private:
    struct PoolBlock {
        PoolBlock* next;
        std::size_t used;
        BlockRecord* Records() { return reinterpret_cast<BlockRecord*>(this + 1); }
    };
    static_assert(sizeof(PoolBlock) % alignof(BlockRecord) == 0, "records follow the pool block header");

    PoolBlock* head_ = nullptr;
    PoolBlock* tail_ = nullptr;
    std::size_t perBlock_ = 1;
};

}  // namespace delta
