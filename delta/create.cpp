// Creation: indexes the old file's blocks and scans the new file for the matches the
// format's rules choose, without walking long runs of equal candidates one by one.
//
// The rules: at each target position the candidates are the old file's blocks whose
// fingerprint equals that of the (up to) 16 bytes there, in ascending offset. Each
// candidate's match is measured byte by byte; the first one longer than 8 blocks wins,
// else the longest, the lowest offset among equals. A match of 9 or more bytes becomes
// a copy, anything else one literal byte.
//
// How this finds the same answer quickly:
// - Blocks with equal bytes are one record (with the group of their offsets). A
//   record whose bytes equal the target window outmatches every fingerprint collision
//   (16 bytes or more against fewer), so only its group matters then.
// - A small group is measured member by member, as the rules say.
// - A large group (repeated blocks) is sorted once by the bytes that follow each
//   member, up to the 8-block limit plus one byte, expressed as ranks of the following
//   blocks so the sort never touches the file. In that order a binary search finds the
//   longest match, and a range minimum over offsets gives the lowest offset among the
//   members that reach it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "delta/block_index.h"
#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"

namespace delta {

unsigned HashBits(std::uint64_t n) {
    if (n <= 1) return 1;
    unsigned i = 0;
    while (i < 32 && (std::uint64_t{1} << i) < n) ++i;
    return i;
}

void RecordPool::Initialise(unsigned recordsPerBlockLog2) {
    Release();
    shift_ = recordsPerBlockLog2;
    mask_ = (std::uint32_t{1} << shift_) - 1;
}

std::uint32_t RecordPool::Take() {
    if ((count_ & mask_) == 0) {
        if (blockCount_ == blockCapacity_) {
            const std::size_t capacity = blockCapacity_ ? 2 * blockCapacity_ : 8;
            auto** grown = static_cast<BlockRecord**>(HookAllocate(capacity * sizeof(BlockRecord*)));
            if (!grown) return kNoRecord;
            for (std::size_t i = 0; i < blockCount_; ++i) grown[i] = blocks_[i];
            HookRelease(blocks_);
            blocks_ = grown;
            blockCapacity_ = capacity;
        }
        auto* block = static_cast<BlockRecord*>(HookAllocate((std::size_t{mask_} + 1) * sizeof(BlockRecord)));
        if (!block) return kNoRecord;
        blocks_[blockCount_++] = block;
    }
    return count_++;
}

void RecordPool::Release() {
    for (std::size_t i = 0; i < blockCount_; ++i) HookRelease(blocks_[i]);
    HookRelease(blocks_);
    blocks_ = nullptr;
    blockCount_ = blockCapacity_ = 0;
    count_ = 0;
}

namespace {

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
        return n == 0 || data_ != nullptr;
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* Data() { return data_; }

private:
    T* data_ = nullptr;
};

// Groups up to this size are measured member by member.
constexpr std::uint32_t kSmallGroup = 32;
// What follows a member of a large group, in sort codes: 7 blocks and one byte.
constexpr std::size_t kFollowBlocks = kLongMatchBlocks - 1;
constexpr std::size_t kCodes = kFollowBlocks + 1;
// Range minimum over sorted offsets: minima of runs of 32 and of 32 * 32 entries.
constexpr std::size_t kMinRun = 32;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "CommonPrefix reads words in little-endian order");

// The bucket of a fingerprint in this index. The fingerprints of 16-byte blocks
// crowd into a narrow band, so they are spread by a 64-bit multiply first.
inline std::uint32_t IndexBucket(std::uint32_t fingerprint, unsigned bits) {
    return static_cast<std::uint32_t>((fingerprint * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Equal leading bytes of a and b, at most n.
inline std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + (static_cast<unsigned>(__builtin_ctzll(x ^ y)) >> 3);
        i += 8;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Byte order of two strings where a proper prefix comes first.
inline int CompareBytes(const std::uint8_t* a, std::size_t na, const std::uint8_t* b, std::size_t nb) {
    const int c = std::memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// A member of a large group with the codes of what follows it.
struct MemberKey {
    std::uint32_t code[kCodes];
    std::uint32_t offset;
};

inline int CompareCodes(const std::uint32_t* a, const std::uint32_t* b) {
    for (std::size_t k = 0; k < kCodes; ++k)
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return 0;
}

struct Match {
    std::size_t length = 0;
    std::uint32_t offset = 0;
};

// The first 8 bytes of a block or window as one word, zero-padded when shorter.
inline std::uint64_t Head8(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n < 8 ? n : 8);
    return v;
}

class BlockIndex {
public:
    BlockIndex(const std::uint8_t* source, std::size_t sourceSize, std::size_t blockSize)
        : src_(source), srcSize_(sourceSize), block_(blockSize), probe_(kLongMatchBlocks * blockSize + 1) {}

    [[nodiscard]] bool Build();
    // The match the rules choose at cur, given the fingerprint of the window there.
    Match Find(const std::uint8_t* target, std::size_t cur, std::size_t rest, std::uint32_t fingerprint) const;

private:
    std::uint32_t BlockFingerprint(const std::uint8_t* p, std::size_t n) const {
        return n == 16 ? Fingerprint16(p) : ComputeFingerprint(0, p, n);
    }
    std::size_t BlockLength(std::size_t offset) const {
        return srcSize_ - offset < block_ ? srcSize_ - offset : block_;
    }
    std::size_t Length(const BlockRecord& r) const { return BlockLength(r.start); }
    std::uint32_t Lookup(const std::uint8_t* p, std::size_t n, std::uint32_t fingerprint) const;
    std::uint32_t LookupBlock(std::size_t offset) const {
        const std::size_t n = BlockLength(offset);
        return Lookup(src_ + offset, n, BlockFingerprint(src_ + offset, n));
    }
    bool SortLargeGroups(std::size_t total);
    // Sort code of some bytes among the ranked contents: 2 * rank + 2 when they are
    // one of them, an odd code for the gap where they would be.
    std::uint32_t EncodeContent(const std::uint8_t* p, std::size_t n) const;
    // The whole length of a match whose first `known` bytes are equal.
    std::size_t Extend(std::uint32_t offset, const std::uint8_t* target, std::size_t rest, std::size_t known) const {
        const std::size_t cap = std::min(srcSize_ - offset, rest);
        return known + CommonPrefix(src_ + offset + known, target + known, cap - known);
    }
    Match FindInSmallGroup(std::uint32_t record, const std::uint8_t* target, std::size_t rest) const;
    Match FindInLargeGroup(std::uint32_t record, const std::uint8_t* target, std::size_t rest) const;
    std::uint32_t MinOffset(std::size_t from, std::size_t to) const;

    const std::uint8_t* src_;
    std::size_t srcSize_;
    std::size_t block_;
    std::size_t probe_;  // bytes that decide a group search: the long-match limit plus one
    unsigned bits_ = 1;
    HookArray<std::uint32_t> buckets_;   // first record of each bucket, or kNoRecord
    RecordPool pool_;
    // Only when some content repeats, per record: where its group starts (members_
    // or keys_), and its sort code when it follows a member of a large group.
    HookArray<std::uint32_t> low_;
    HookArray<std::uint32_t> rank_;
    HookArray<std::uint32_t> members_;   // offsets of the groups of 2 to kSmallGroup, ascending
    HookArray<MemberKey> keys_;          // members of the large groups, sorted
    HookArray<std::uint32_t> runMin_;    // minimum offset of each run of kMinRun keys
    HookArray<std::uint32_t> runMin2_;   // ... and of each run of kMinRun runs
    std::vector<std::uint32_t> ranked_;  // records that follow members of large groups, in byte order
};

std::uint32_t BlockIndex::Lookup(const std::uint8_t* p, std::size_t n, std::uint32_t fingerprint) const {
    const std::uint64_t head = Head8(p, n);
    for (std::uint32_t i = buckets_[IndexBucket(fingerprint, bits_)]; i != kNoRecord;) {
        const BlockRecord& r = pool_.At(i);
        if (r.fingerprint == fingerprint && r.head == head && Length(r) == n && std::memcmp(src_ + r.start, p, n) == 0)
            return i;
        i = r.next;
    }
    return kNoRecord;
}

bool BlockIndex::Build() {
    bits_ = HashBits(srcSize_ / block_ + 1);
    const std::size_t bucketCount = std::size_t{1} << bits_;
    if (!buckets_.Allocate(bucketCount)) return false;
    std::memset(buckets_.Data(), 0xFF, bucketCount * sizeof(std::uint32_t));
    pool_.Initialise(bits_ > 12 ? bits_ - 2 : 10);
    if (srcSize_ == 0) return true;

    // Distinct contents, each with its lowest offset and the number of its blocks.
    // The walk is bound by memory, not arithmetic: the bucket of a block some steps
    // ahead is fetched early, and the first record in it a few steps later.
    constexpr std::size_t kAhead = 16;
    constexpr std::size_t kRecordAhead = 6;
    const std::size_t blocks = (srcSize_ + block_ - 1) / block_;
    std::uint32_t ahead[kAhead];
    auto fingerprintOf = [&](std::size_t b) {
        const std::size_t p = b * block_;
        return BlockFingerprint(src_ + p, BlockLength(p));
    };
    for (std::size_t b = 0; b < kAhead && b < blocks; ++b) {
        ahead[b] = fingerprintOf(b);
        __builtin_prefetch(&buckets_[IndexBucket(ahead[b], bits_)]);
    }
    bool anyRepeat = false;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint32_t fp = ahead[b % kAhead];
        if (b + kRecordAhead < blocks) {
            const std::uint32_t first = buckets_[IndexBucket(ahead[(b + kRecordAhead) % kAhead], bits_)];
            if (first != kNoRecord) __builtin_prefetch(&pool_.At(first));
        }
        if (b + kAhead < blocks) {
            ahead[b % kAhead] = fingerprintOf(b + kAhead);
            __builtin_prefetch(&buckets_[IndexBucket(ahead[b % kAhead], bits_)]);
        }
        const std::size_t p = b * block_;
        const std::size_t n = BlockLength(p);
        std::uint32_t i = Lookup(src_ + p, n, fp);
        if (i == kNoRecord) {
            i = pool_.Take();
            if (i == kNoRecord) return false;
            std::uint32_t& head = buckets_[IndexBucket(fp, bits_)];
            pool_.At(i) = BlockRecord{head, fp, static_cast<std::uint32_t>(p), 0, Head8(src_ + p, n)};
            head = i;
        } else {
            anyRepeat = true;
        }
        ++pool_.At(i).count;
    }
    if (!anyRepeat) return true;

    // Room for the groups: small ones as plain offsets, large ones as sort keys.
    const std::uint32_t records = pool_.Count();
    if (!low_.Allocate(records) || !rank_.Allocate(records)) return false;
    std::size_t smallTotal = 0;
    std::size_t largeTotal = 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint32_t count = pool_.At(i).count;
        rank_[i] = 0;
        low_[i] = 0;
        if (count > kSmallGroup) {
            low_[i] = static_cast<std::uint32_t>(largeTotal);
            largeTotal += count;
        } else if (count > 1) {
            low_[i] = static_cast<std::uint32_t>(smallTotal);
            smallTotal += count;
        }
    }
    if (!members_.Allocate(smallTotal) || !keys_.Allocate(largeTotal)) return false;
    for (std::size_t p = 0; p < srcSize_; p += block_) {
        const std::uint32_t i = LookupBlock(p);
        const std::uint32_t count = pool_.At(i).count;
        if (count > kSmallGroup) {
            keys_[low_[i]++].offset = static_cast<std::uint32_t>(p);
        } else if (count > 1) {
            members_[low_[i]++] = static_cast<std::uint32_t>(p);
        }
    }
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint32_t count = pool_.At(i).count;
        if (count > 1) low_[i] -= count;
    }
    return largeTotal == 0 || SortLargeGroups(largeTotal);
}

std::uint32_t BlockIndex::EncodeContent(const std::uint8_t* p, std::size_t n) const {
    std::size_t lo = 0;
    std::size_t hi = ranked_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const BlockRecord& r = pool_.At(ranked_[mid]);
        if (CompareBytes(src_ + r.start, Length(r), p, n) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < ranked_.size()) {
        const BlockRecord& r = pool_.At(ranked_[lo]);
        if (Length(r) == n && std::memcmp(src_ + r.start, p, n) == 0) return static_cast<std::uint32_t>(2 * lo + 2);
    }
    return static_cast<std::uint32_t>(2 * lo + 1);
}

bool BlockIndex::SortLargeGroups(std::size_t total) {
    // Rank every content that follows a member within the 7 blocks that matter.
    std::vector<std::uint32_t> large;
    for (std::uint32_t i = 0; i < pool_.Count(); ++i)
        if (pool_.At(i).count > kSmallGroup) large.push_back(i);
    std::vector<std::uint32_t> followers;
    for (std::uint32_t g : large) {
        for (std::uint32_t m = 0; m < pool_.At(g).count; ++m) {
            const std::size_t p = keys_[low_[g] + m].offset;
            for (std::size_t k = 1; k <= kFollowBlocks && p + k * block_ < srcSize_; ++k) {
                const std::uint32_t f = LookupBlock(p + k * block_);
                if (rank_[f] == 0) {
                    rank_[f] = 1;
                    followers.push_back(f);
                }
            }
        }
    }
    std::sort(followers.begin(), followers.end(), [this](std::uint32_t a, std::uint32_t b) {
        const BlockRecord& ra = pool_.At(a);
        const BlockRecord& rb = pool_.At(b);
        return CompareBytes(src_ + ra.start, Length(ra), src_ + rb.start, Length(rb)) < 0;
    });
    ranked_ = followers;
    for (std::size_t i = 0; i < followers.size(); ++i) rank_[followers[i]] = static_cast<std::uint32_t>(2 * i + 2);

    for (std::uint32_t g : large) {
        MemberKey* first = &keys_[low_[g]];
        MemberKey* last = first + pool_.At(g).count;
        for (MemberKey* m = first; m != last; ++m) {
            const std::size_t p = m->offset;
            for (std::size_t k = 1; k <= kFollowBlocks; ++k) {
                const std::size_t at = p + k * block_;
                m->code[k - 1] = at < srcSize_ ? rank_[LookupBlock(at)] : 0;
            }
            const std::size_t at = p + kLongMatchBlocks * block_;
            m->code[kFollowBlocks] = at < srcSize_ ? 1u + src_[at] : 0u;
        }
        std::sort(first, last, [](const MemberKey& a, const MemberKey& b) {
            const int c = CompareCodes(a.code, b.code);
            return c != 0 ? c < 0 : a.offset < b.offset;
        });
    }

    const std::size_t runs = total / kMinRun + 1;
    const std::size_t runs2 = runs / kMinRun + 1;
    if (!runMin_.Allocate(runs) || !runMin2_.Allocate(runs2)) return false;
    for (std::size_t i = 0; i < runs; ++i) runMin_[i] = UINT32_MAX;
    for (std::size_t i = 0; i < runs2; ++i) runMin2_[i] = UINT32_MAX;
    for (std::size_t i = 0; i < total; ++i) runMin_[i / kMinRun] = std::min(runMin_[i / kMinRun], keys_[i].offset);
    for (std::size_t i = 0; i < runs; ++i) runMin2_[i / kMinRun] = std::min(runMin2_[i / kMinRun], runMin_[i]);
    return true;
}

std::uint32_t BlockIndex::MinOffset(std::size_t from, std::size_t to) const {
    std::uint32_t best = UINT32_MAX;
    while (from < to && from % kMinRun != 0) best = std::min(best, keys_[from++].offset);
    while (to > from && to % kMinRun != 0) best = std::min(best, keys_[--to].offset);
    std::size_t a = from / kMinRun;
    std::size_t b = to / kMinRun;
    while (a < b && a % kMinRun != 0) best = std::min(best, runMin_[a++]);
    while (b > a && b % kMinRun != 0) best = std::min(best, runMin_[--b]);
    for (std::size_t k = a / kMinRun; k < b / kMinRun; ++k) best = std::min(best, runMin2_[k]);
    return best;
}

Match BlockIndex::FindInSmallGroup(std::uint32_t record, const std::uint8_t* target, std::size_t rest) const {
    const std::size_t longMatch = kLongMatchBlocks * block_;
    const BlockRecord& r = pool_.At(record);
    Match best;
    const std::uint32_t* it = r.count == 1 ? &r.start : &members_[low_[record]];
    for (std::uint32_t i = 0; i < r.count; ++i) {
        const std::uint32_t offset = it[i];
        const std::size_t length = Extend(offset, target, rest, block_);
        if (length > best.length) {
            best = Match{length, offset};
            if (length > longMatch) break;
        }
    }
    return best;
}

Match BlockIndex::FindInLargeGroup(std::uint32_t record, const std::uint8_t* target, std::size_t rest) const {
    // The codes of what follows the target window, as for the members.
    std::uint32_t code[kCodes] = {};
    std::size_t windowLength[kFollowBlocks] = {};
    for (std::size_t k = 1; k <= kFollowBlocks; ++k) {
        const std::size_t at = k * block_;
        if (at >= rest) break;
        windowLength[k - 1] = std::min(block_, rest - at);
        code[k - 1] = EncodeContent(target + at, windowLength[k - 1]);
    }
    const std::size_t lastAt = kLongMatchBlocks * block_;
    code[kFollowBlocks] = lastAt < rest ? 1u + target[lastAt] : 0u;

    // Equal bytes of a member and the target, up to probe_, from the codes alone.
    auto common = [&](const MemberKey& m) -> std::size_t {
        for (std::size_t k = 0; k < kFollowBlocks; ++k) {
            const std::size_t base = (k + 1) * block_;
            if (m.code[k] == code[k]) {
                if (m.code[k] == 0) return base;
                const BlockRecord& f = pool_.At(ranked_[(m.code[k] - 2) / 2]);
                const std::size_t n = Length(f);
                if (n < block_) return base + n;  // both end with the old file's last block
                continue;
            }
            if (m.code[k] == 0 || code[k] == 0) return base;
            const BlockRecord& f = pool_.At(ranked_[(m.code[k] - 2) / 2]);
            return base + CommonPrefix(src_ + f.start, target + base, std::min(Length(f), windowLength[k]));
        }
        const std::size_t base = kLongMatchBlocks * block_;
        return m.code[kFollowBlocks] == code[kFollowBlocks] && code[kFollowBlocks] != 0 ? base + 1 : base;
    };

    const std::size_t low = low_[record];
    const MemberKey* keys = &keys_[low];
    const std::size_t n = pool_.At(record).count;
    std::size_t lo = 0;
    std::size_t hi = n;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (CompareCodes(keys[mid].code, code) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const std::size_t at = lo;
    std::size_t best = 0;
    if (at < n) best = common(keys[at]);
    if (at > 0) best = std::max(best, common(keys[at - 1]));
    if (best == probe_) {
        // Equal codes, and the lowest offset first among them.
        const std::uint32_t offset = keys[at].offset;
        return Match{Extend(offset, target, rest, probe_), offset};
    }
    // The members that reach `best` lie around `at`, usually only a few: gallop outward
    // from there, then bisect the last step. The lowest offset among them wins.
    auto reaches = [&](std::size_t j) { return common(keys[j]) >= best; };
    std::size_t first = at;
    if (at > 0 && reaches(at - 1)) {
        std::size_t known = at - 1;  // reaches
        std::size_t step = 1;
        while (known >= step && reaches(known - step)) {
            known -= step;
            step *= 2;
        }
        std::size_t lo2 = known >= step ? known - step + 1 : 0;
        std::size_t hi2 = known;
        while (lo2 < hi2) {
            const std::size_t mid = (lo2 + hi2) / 2;
            if (reaches(mid)) {
                hi2 = mid;
            } else {
                lo2 = mid + 1;
            }
        }
        first = lo2;
    }
    std::size_t from = at;  // one past the last member that reaches
    if (at < n && reaches(at)) {
        std::size_t known = at;  // reaches
        std::size_t step = 1;
        while (known + step < n && reaches(known + step)) {
            known += step;
            step *= 2;
        }
        std::size_t lo2 = known + 1;
        std::size_t hi2 = known + step < n ? known + step : n;
        while (lo2 < hi2) {
            const std::size_t mid = (lo2 + hi2) / 2;
            if (reaches(mid)) {
                lo2 = mid + 1;
            } else {
                hi2 = mid;
            }
        }
        from = lo2;
    }
    return Match{best, MinOffset(low + first, low + from)};
}

Match BlockIndex::Find(const std::uint8_t* target, std::size_t cur, std::size_t rest, std::uint32_t fingerprint) const {
    const std::uint8_t* here = target + cur;
    const std::size_t window = rest < block_ ? rest : block_;
    const std::uint64_t head = Head8(here, window);
    Match best;
    for (std::uint32_t i = buckets_[IndexBucket(fingerprint, bits_)]; i != kNoRecord;) {
        const BlockRecord& r = pool_.At(i);
        const std::uint32_t record = i;
        i = r.next;
        // A match of 9 bytes or more starts with 8 equal bytes; anything shorter is a literal anyway.
        if (r.fingerprint != fingerprint || r.head != head) continue;
        const std::size_t length = Length(r);
        if (window == block_ && length == block_ && std::memcmp(src_ + r.start, here, block_) == 0) {
            // These bytes match at least a whole block: every collision falls short.
            return r.count > kSmallGroup ? FindInLargeGroup(record, here, rest) : FindInSmallGroup(record, here, rest);
        }
        // A collision, or the short window at the end: the bytes alone decide.
        const std::size_t common = CommonPrefix(src_ + r.start, here, std::min(length, window));
        if (common > best.length || (common == best.length && common > 0 && r.start < best.offset))
            best = Match{common, r.start};
    }
    return best;
}

}  // namespace

namespace {

// Gathers literals into insert ops of up to 255 bytes.
class OpWriter {
public:
    explicit OpWriter(const DeltaSink& sink) : sink_(sink) { insert_[0] = OP_INSERT; }

    bool Literal(std::uint8_t byte) {
        insert_[kInsertHeaderSize + pending_++] = byte;
        return pending_ < kMaxInsertRun || FlushLiterals();
    }
    bool FlushLiterals() {
        if (pending_ == 0) return true;
        insert_[1] = static_cast<std::uint8_t>(pending_);
        const std::size_t size = kInsertHeaderSize + pending_;
        pending_ = 0;
        return sink_.Write(insert_, size) >= 0;
    }
    bool Copy(std::uint32_t offset, std::size_t length) {
        if (!FlushLiterals()) return false;
        std::uint8_t op[kCopyOpSize];
        op[0] = OP_COPY;
        PutLe32(op + 1, offset);
        PutLe32(op + 5, static_cast<std::uint32_t>(length));
        return sink_.Write(op, sizeof op) >= 0;
    }

private:
    const DeltaSink& sink_;
    std::uint8_t insert_[kInsertHeaderSize + kMaxInsertRun];
    std::size_t pending_ = 0;
};

// The window fingerprint at each position: rolled while the scan steps byte by
// byte, recomputed after a jump and for the short windows at the end.
class WindowFingerprint {
public:
    WindowFingerprint(const std::uint8_t* target, std::size_t size, std::size_t block)
        : target_(target), size_(size), block_(block) {}

    std::uint32_t At(std::size_t cur) {
        const std::size_t rest = size_ - cur;
        if (rest < block_) {
            valid_ = false;
            return ComputeFingerprint(0, target_ + cur, rest);
        }
        if (!valid_) {
            Reset(cur);
        } else if (cur != at_) {
            if (cur == at_ + 1) {
                Slide();
            } else {
                Reset(cur);
            }
        }
        return s2_ << 16 | s1_;
    }
    void Invalidate() { valid_ = false; }

private:
    void Reset(std::size_t cur) {
        const std::uint32_t fp = block_ == 16 ? Fingerprint16(target_ + cur) : ComputeFingerprint(0, target_ + cur, block_);
        s1_ = fp & 0xFFFF;
        s2_ = fp >> 16;
        at_ = cur;
        valid_ = true;
    }
    void Slide() {
        const std::uint32_t out = target_[at_];
        const std::uint32_t in = target_[at_ + block_];
        ++at_;
        if (block_ == 16) {
            // Both sums stay below the modulus for 16 bytes.
            s1_ = s1_ - out + in;
            s2_ = s2_ - 16 * out + s1_;
        } else {
            const std::uint32_t m = kFingerprintModulus;
            s1_ = (s1_ + m - out + in) % m;
            s2_ = static_cast<std::uint32_t>((s2_ + m - (block_ % m) * out % m + s1_) % m);
        }
    }

    const std::uint8_t* target_;
    std::size_t size_;
    std::size_t block_;
    std::size_t at_ = 0;
    bool valid_ = false;
    std::uint32_t s1_ = 0;
    std::uint32_t s2_ = 0;
};

}  // namespace

int CreateDelta(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                const DeltaSink& sink) {
    if (!source.IsSingleChunk() || !target.IsSingleChunk()) return -1;
    if (blockSize < kMinBlockSize) blockSize = kMinBlockSize;
    const std::size_t srcSize = source.TotalSize();
    const std::size_t tgtSize = target.TotalSize();
    const std::uint8_t* src = source.Head() ? source.Head()->Data() : nullptr;
    const std::uint8_t* tgt = target.Head() ? target.Head()->Data() : nullptr;

    BlockIndex index(src, srcSize, blockSize);
    if (!index.Build()) return -1;

    std::uint8_t header[kHeaderSize];
    PutLe32(header, srcSize ? ComputeFingerprint(0, src, srcSize) : 0);
    PutLe32(header + 4, static_cast<std::uint32_t>(srcSize));
    if (sink.Write(header, sizeof header) < 0) return -1;

    OpWriter ops(sink);
    WindowFingerprint window(tgt, tgtSize, blockSize);
    std::size_t cur = 0;
    while (cur < tgtSize) {
        const std::size_t rest = tgtSize - cur;
        const std::uint32_t fp = window.At(cur);
        ReportProgress(bar, cur, false);
        if (CancelRequested()) return -1;
        const Match m = srcSize ? index.Find(tgt, cur, rest, fp) : Match{};
        if (m.length >= kMinCopyLength) {
            if (!ops.Copy(m.offset, m.length)) return -1;
            cur += m.length;
        } else {
            if (!ops.Literal(tgt[cur])) return -1;
            ++cur;
        }
    }
    ReportProgress(bar, 0, true);
    return ops.FlushLiterals() ? 0 : -1;
}

int RunDeltaJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                const std::string& output) {
    return RunJob(mode, bar, first, second, output, &CreateDelta);
}

}  // namespace delta
