// The index of the old file's blocks that creation searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "delta/chunked_file.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/large_pages.h"

namespace delta {

// 1 for n <= 1, otherwise the smallest i with 2^i >= n (at most 32).
unsigned HashBits(std::uint64_t n);

// The bucket of a fingerprint in the index. The fingerprints of 16-byte blocks crowd
// into a narrow band, so they are spread by a 64-bit multiply first.
inline std::uint32_t IndexBucket(std::uint32_t fingerprint, unsigned bits) {
    return static_cast<std::uint32_t>((fingerprint * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BlockFingerprint16 reads words in little-endian order");

// The fingerprint of a 16-byte block (ComputeFingerprint from 0), from two 8-byte words whose bytes are summed in 16-bit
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
// index keeps them bucket by bucket in ascending offset, so each bucket lists its
// blocks in the order the format's tie-break wants.
struct BlockRecord {
    std::uint32_t fingerprint;
    std::uint32_t start;
};

// The match the rules choose at a position: its length (0 for none) and where it starts.
struct Match {
    std::size_t length = 0;
    std::uint32_t offset = 0;
};

// An array from the memory hooks, released with its owner.
template <typename T>
class HookArray {
public:
    HookArray() = default;
    ~HookArray() { HookRelease(data_); }
    HookArray(const HookArray&) = delete;
    HookArray& operator=(const HookArray&) = delete;

    bool Allocate(std::size_t n) {
        HookRelease(data_);
        data_ = n ? static_cast<T*>(HookAllocate(n * sizeof(T))) : nullptr;
        if (data_) platform::AdviseLargePages(data_, n * sizeof(T));
        return n == 0 || data_ != nullptr;
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* Data() { return data_; }

private:
    T* data_ = nullptr;
};

// Buckets with more blocks of one content than this keep them as a sorted group.
constexpr std::size_t kSmallGroup = 32;
// What follows a member of a large group, in sort codes: 7 blocks and one byte.
constexpr std::size_t kFollowBlocks = kLongMatchBlocks - 1;
constexpr std::size_t kCodes = kFollowBlocks + 1;
// Range minimum over sorted offsets: minima of runs of 32 and of 32 * 32 entries.
constexpr std::size_t kMinRun = 32;

// The sort codes of what follows a member of a large group (or the target window),
// two to a word so that comparing them takes four steps.
struct Codes {
    std::uint64_t word[kCodes / 2];

    std::uint32_t At(std::size_t k) const {
        return static_cast<std::uint32_t>(k % 2 == 0 ? word[k / 2] >> 32 : word[k / 2]);
    }
    void Set(std::size_t k, std::uint32_t code) {
        const unsigned shift = k % 2 == 0 ? 32 : 0;
        word[k / 2] = (word[k / 2] & ~(std::uint64_t{0xFFFFFFFFu} << shift)) | std::uint64_t{code} << shift;
    }
};
static_assert(kCodes % 2 == 0, "codes pair up into words");

inline int CompareCodes(const Codes& a, const Codes& b) {
    for (std::size_t k = 0; k < kCodes / 2; ++k)
        if (a.word[k] != b.word[k]) return a.word[k] < b.word[k] ? -1 : 1;
    return 0;
}

struct MemberKey {
    Codes codes;
    std::uint32_t offset;
};

// A content that more than kSmallGroup blocks share: its bucket keeps only the first of
// them, the members live sorted in keys_[low, low + count).
struct LargeGroup {
    std::uint32_t start;
    std::uint32_t low;
    std::uint32_t count;
    std::uint32_t sampleLow;  // first of its samples in samples_
};

// Every this many sorted members one copy of the codes goes into the search samples.
constexpr std::size_t kSampleStep = 32;

// Up to 16 bytes as two words in byte order, zeros after the end. Among contents of up
// to 16 bytes, ordering by key and then by length is the byte order in which a proper
// prefix comes first.
struct ContentKey {
    std::uint64_t high;
    std::uint64_t low;
};
inline ContentKey KeyOf(const std::uint8_t* p, std::size_t n) {
    std::uint64_t word[2] = {0, 0};
    std::memcpy(word, p, n < 16 ? n : 16);
    return ContentKey{__builtin_bswap64(word[0]), __builtin_bswap64(word[1])};
}

// The old file's blocks by fingerprint: one BlockRecord per block, laid out bucket by
// bucket in ascending offset (a counting sort instead of linked lists, so that
// building it streams through memory). How it answers the rules quickly is told at
// the top of block_index.cpp.
class BlockIndex {
public:
    BlockIndex(const std::uint8_t* source, std::size_t sourceSize, std::size_t blockSize)
        : src_(source),
          srcSize_(sourceSize),
          block_(blockSize),
          probe_(kLongMatchBlocks * blockSize + 1),
          checkMask_(blockSize % 16 == 0 ? 0xFu : 0u) {}

    // Builds the index, on up to `threads` threads; the index is the same for any number.
    [[nodiscard]] bool Build(unsigned threads = 1);
    std::uint32_t Bucket(std::uint32_t fingerprint) const { return IndexBucket(fingerprint, bits_); }
    void PrefetchBucket(std::uint32_t bucket) const { __builtin_prefetch(&bucketStart_[bucket]); }
    void PrefetchRecords(std::uint32_t bucket) const { __builtin_prefetch(&records_[bucketStart_[bucket]]); }
    // The filter in front of the buckets: one word of 64 bits for every four buckets, in
    // which each block sets two bits chosen by its fingerprint and its first 8 bytes. A
    // window whose bits are not all set has no candidate with its fingerprint and its
    // first 8 bytes, so it cannot make a copy and the buckets need not be read. Only for
    // whole windows.
    struct FilterProbe {
        std::uint32_t word;
        std::uint64_t bits;
    };
    FilterProbe Probe(std::uint32_t fingerprint, const std::uint8_t* window) const {
        std::uint64_t head;
        std::memcpy(&head, window, 8);
        return FilterProbe{Bucket(fingerprint) >> filterShift_, FilterBits(fingerprint, head)};
    }
    void PrefetchFilter(const FilterProbe& p) const { __builtin_prefetch(&filter_[p.word]); }
    bool MayMatch(const FilterProbe& p) const { return (filter_[p.word] & p.bits) == p.bits; }
    // ComputeFingerprint of the whole old file, gathered while building.
    std::uint32_t SourceFingerprint() const { return sourceFingerprint_; }
    // The match the rules choose at cur, given the fingerprint of the window there.
    Match Find(const std::uint8_t* target, std::size_t cur, std::size_t rest, std::uint32_t fingerprint) const;

private:
    std::uint32_t BlockFingerprint(std::size_t offset) const {
        const std::size_t n = BlockLength(offset);
        return n == 16 ? BlockFingerprint16(src_ + offset) : ComputeFingerprint(0, src_ + offset, n);
    }
    std::size_t BlockLength(std::size_t offset) const {
        return srcSize_ - offset < block_ ? srcSize_ - offset : block_;
    }
    // Block offsets are multiples of the block size; with 16 or a multiple of it their
    // low 4 bits are free and hold check bits of the block's first 8 bytes.
    std::uint32_t StartOf(const BlockRecord& r) const { return r.start & ~checkMask_; }
    std::uint32_t CheckOf(const std::uint8_t* p, std::size_t n) const {
        if (n < 8) return 0;
        std::uint64_t head;
        std::memcpy(&head, p, 8);
        return static_cast<std::uint32_t>((head * 0x9E3779B97F4A7C15ull) >> 60) & checkMask_;
    }
    static std::uint64_t FilterBits(std::uint32_t fingerprint, std::uint64_t head) {
        std::uint64_t h = (head ^ (std::uint64_t{fingerprint} << 32 | fingerprint)) * 0xD6E8FEB86659FD93ull;
        h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull;
        return std::uint64_t{1} << (h >> 58) | std::uint64_t{1} << ((h >> 52) & 63);
    }
    void BuildFilter(std::size_t parts);
    bool SameContent(std::size_t a, std::size_t b) const {
        const std::size_t n = BlockLength(a);
        if (n == 16 && BlockLength(b) == 16) {
            std::uint64_t x[2];
            std::uint64_t y[2];
            std::memcpy(x, src_ + a, 16);
            std::memcpy(y, src_ + b, 16);
            return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
        }
        return n == BlockLength(b) && std::memcmp(src_ + a, src_ + b, n) == 0;
    }
    // The lowest offset of a block with the same bytes as the block at offset.
    std::uint32_t ContentId(std::size_t offset) const;
    bool GroupLargeBuckets();
    bool SortLargeGroups();
    // Sort code of some bytes among the ranked contents: 2 * rank + 2 when they are
    // one of them, an odd code for the gap where they would be.
    std::uint32_t EncodeContent(const std::uint8_t* p, std::size_t n) const;
    // The whole length of a match whose first `known` bytes are equal.
    std::size_t Extend(std::uint32_t offset, const std::uint8_t* target, std::size_t rest, std::size_t known) const;
    const LargeGroup* LargeGroupAt(std::uint32_t bucket, std::uint32_t start) const;
    Match FindInLargeGroup(const LargeGroup& g, const std::uint8_t* target, std::size_t rest) const;
    std::uint32_t MinOffset(std::size_t from, std::size_t to) const;

    const std::uint8_t* src_;
    std::size_t srcSize_;
    std::size_t block_;
    std::size_t probe_;  // bytes that decide a group search: the long-match limit plus one
    unsigned bits_ = 1;
    unsigned threads_ = 1;
    std::uint32_t checkMask_;
    std::uint32_t sourceFingerprint_ = 0;
    HookArray<std::uint32_t> bucketStart_;  // records of bucket b: [start[b], start[b + 1])
    HookArray<BlockRecord> records_;
    unsigned filterShift_ = 0;
    HookArray<std::uint64_t> filter_;  // bucket b's blocks set bits in word b >> filterShift_
    HookArray<std::uint64_t> largeBuckets_;  // one bit per bucket that holds a large group
    std::vector<LargeGroup> large_;          // by start offset
    HookArray<MemberKey> keys_;              // members of the large groups, sorted
    std::vector<Codes> samples_;             // the codes of every kSampleStep-th member of each group
    HookArray<std::uint32_t> runMin_;        // minimum offset of each run of kMinRun keys
    HookArray<std::uint32_t> runMin2_;       // ... and of each run of kMinRun runs
    std::vector<std::uint32_t> ranked_;      // content ids that follow large-group members, in byte order
    std::vector<ContentKey> rankedKeys_;     // ... their keys, for 16-byte blocks
    std::vector<ContentKey> rankedSamples_;  // ... every kSampleStep-th key
};

}  // namespace delta
