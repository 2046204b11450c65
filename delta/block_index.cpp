// The block index: finds, for a window of the new file, the match the format's rules
// choose among the old file's blocks, without walking long runs of equal candidates
// one by one.
//
// The rules: at each target position the candidates are the old file's blocks whose
// fingerprint equals that of the (up to) 16 bytes there, in ascending offset. Each
// candidate's match is measured byte by byte; the first one longer than 8 blocks wins,
// else the longest, the lowest offset among equals. A match of 9 or more bytes becomes
// a copy, anything else one literal byte.
//
// How this finds the same answer quickly:
// - The index is one record per block, grouped by bucket in ascending offset (a
//   counting sort that streams through memory), so a bucket walk sees the candidates
//   in the order the rules want, and the lookups ahead of the scan can be prefetched.
// - A content that more than 32 blocks share (zero padding, repeated tables, or a file
//   made of a few blocks) would make that walk long. Such a group keeps only its first
//   block in the bucket. A window with other bytes measures the same length against
//   every member, so the first one stands for all. A window with the group's bytes
//   matches a whole block or more, which no other candidate can, so only the group
//   decides; it is sorted once by what follows each member, up to the 8-block limit
//   plus one byte, written as ranks of the following blocks so that the sort never
//   touches the file. A binary search in that order finds the longest match, and a
//   range minimum over offsets gives the lowest offset among the members that reach it.
#include "delta/block_index.h"

#include "delta/parallel.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace delta {

unsigned HashBits(std::uint64_t n) {
    if (n <= 1) return 1;
    unsigned i = 0;
    while (i < 32 && (std::uint64_t{1} << i) < n) ++i;
    return i;
}

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "CommonPrefix reads words in little-endian order");

// Equal leading bytes of a and b, at most n.
inline std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    // Most candidates differ within a few words: those are compared inline. Long
    // matches then go in large steps, and the last step word by word.
    for (; i < 64 && i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + (static_cast<unsigned>(__builtin_ctzll(x ^ y)) >> 3);
    }
    while (i + 1024 <= n && std::memcmp(a + i, b + i, 1024) == 0) i += 1024;
    while (i + 32 <= n && std::memcmp(a + i, b + i, 32) == 0) i += 32;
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
    if (na == 16 && nb == 16) {
        // Whole blocks, the common case, as two words in big-endian order.
        for (std::size_t i = 0; i < 16; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        }
        return 0;
    }
    const int c = std::memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// How far a run of members goes from where it is known to start: holds(d) tells whether
// the member d steps away belongs to it (holds(0) does, and the run is unbroken), limit
// is the number of steps there are. Gallops out in doubling steps, then bisects the last.
template <typename Holds>
std::size_t GallopRunLength(std::size_t limit, Holds holds) {
    std::size_t known = 0;
    std::size_t step = 1;
    while (step < limit - known && holds(known + step)) {
        known += step;
        step *= 2;
    }
    std::size_t lo = known + 1;
    std::size_t hi = std::min(known + step, limit);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (holds(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

bool BlockIndex::Build(unsigned threads) {
    threads_ = threads > 0 ? threads : 1;
    const unsigned tableBits = HashBits(srcSize_ / block_ + 1);
    bits_ = tableBits > 1 ? tableBits - 1 : 1;  // about two blocks per bucket
    const std::size_t buckets = std::size_t{1} << bits_;
    const std::size_t blocks = (srcSize_ + block_ - 1) / block_;
    // Until the buckets are laid out, the bucket table holds each block's fingerprint
    // (so it is sized for both), and every entry is written before it is read.
    if (!bucketStart_.Allocate(std::max(buckets + 1, blocks))) return false;
    if (srcSize_ == 0) {
        std::memset(bucketStart_.Data(), 0, (buckets + 1) * sizeof(std::uint32_t));
        return true;
    }
    if (!records_.Allocate(blocks)) return false;

    // A counting sort by bucket in two rounds, so that neither round scatters over more
    // memory than the caches hold: first into 256 partitions by the bucket's top bits,
    // then each partition into its buckets. Both rounds keep the offsets ascending.
    // The first round runs on stretches of the old file, the second on partitions, in
    // parallel; the result is the same for any number of threads.
    const unsigned partitionBits = bits_ < 8 ? bits_ : 8;
    const unsigned shift = bits_ - partitionBits;
    const std::size_t partitions = std::size_t{1} << partitionBits;
    // Stretches of whole blocks, a few per thread.
    const std::size_t stretchBlocks = std::max<std::size_t>(blocks / (std::size_t{threads_} * 4) + 1, 1 << 16);
    const std::size_t stretches = (blocks + stretchBlocks - 1) / stretchBlocks;
    // Per stretch: its count for each partition (then its first slot there), and its
    // part of the whole file's fingerprint.
    std::vector<std::uint32_t> stretchCount(stretches * partitions, 0);
    std::vector<std::uint64_t> stretchS1(stretches);
    std::vector<std::uint64_t> stretchS2(stretches);
    // The first pass fingerprints the blocks, counts the partitions and sums the block
    // fingerprints into the stretch's: for X then Y, s1 = s1X + s1Y and
    // s2 = s2X + |Y| * s1X + s2Y. Unreduced sums stay within 64 bits over 2^24 bytes
    // (2^20 blocks of 16), so they are reduced that often.
    std::uint32_t* const fingerprints = bucketStart_.Data();
    const std::size_t reduceEvery = block_ < (std::size_t{1} << 24) ? (std::size_t{1} << 24) / block_ : 1;
    // A 16-byte block's s1 stays below 2^12, so the free bits 12-15 of its fingerprint
    // keep the check bits too, and the second pass need not read the old file again.
    const bool packCheck = block_ == 16;
    // The passes stream through memory faster than the processor fetches it on its own,
    // so each one asks for its input some way ahead.
    RunParts(threads_, stretches, [&](std::size_t k, std::size_t) {
        std::uint32_t* count = &stretchCount[k * partitions];
        std::uint64_t s1 = 0;
        std::uint64_t s2 = 0;
        std::size_t sinceReduce = 0;
        const std::size_t last = std::min(blocks, (k + 1) * stretchBlocks);
        for (std::size_t i = k * stretchBlocks, p = i * block_; i < last; p += block_, ++i) {
            __builtin_prefetch(src_ + p + 1024);
            const std::uint32_t fp = BlockFingerprint(p);
            fingerprints[i] = packCheck ? fp | CheckOf(src_ + p, BlockLength(p)) << 12 : fp;
            ++count[IndexBucket(fp, bits_) >> shift];
            s2 += BlockLength(p) * s1 + (fp >> 16);
            s1 += fp & 0xFFFF;
            if (++sinceReduce == reduceEvery) {
                s1 %= kFingerprintModulus;
                s2 %= kFingerprintModulus;
                sinceReduce = 0;
            }
        }
        stretchS1[k] = s1 % kFingerprintModulus;
        stretchS2[k] = s2 % kFingerprintModulus;
    });
    std::uint64_t s1 = 0;
    std::uint64_t s2 = 0;
    for (std::size_t k = 0; k < stretches; ++k) {
        const std::size_t length = std::min(srcSize_, (k + 1) * stretchBlocks * block_) - k * stretchBlocks * block_;
        s2 = (s2 + (length % kFingerprintModulus) * s1 + stretchS2[k]) % kFingerprintModulus;
        s1 = (s1 + stretchS1[k]) % kFingerprintModulus;
    }
    sourceFingerprint_ = static_cast<std::uint32_t>(s2 << 16 | s1);
    // Partition q starts after all smaller ones; within it, the stretches in order.
    std::vector<std::uint32_t> partStart(partitions + 1, 0);
    std::uint32_t at = 0;
    for (std::size_t q = 0; q < partitions; ++q) {
        partStart[q] = at;
        for (std::size_t k = 0; k < stretches; ++k) {
            const std::uint32_t n = stretchCount[k * partitions + q];
            stretchCount[k * partitions + q] = at;
            at += n;
        }
    }
    partStart[partitions] = at;
    RunParts(threads_, stretches, [&](std::size_t k, std::size_t) {
        std::uint32_t* cursor = &stretchCount[k * partitions];
        const std::size_t last = std::min(blocks, (k + 1) * stretchBlocks);
        for (std::size_t i = k * stretchBlocks, p = i * block_; i < last; p += block_, ++i) {
            if (packCheck) {
                __builtin_prefetch(fingerprints + i + 256);
                const std::uint32_t packed = fingerprints[i];
                const std::uint32_t fp = packed & ~0xF000u;
                records_[cursor[IndexBucket(fp, bits_) >> shift]++] =
                    BlockRecord{fp, static_cast<std::uint32_t>(p) | ((packed >> 12) & 0xFu)};
            } else {
                const std::uint32_t fp = fingerprints[i];
                records_[cursor[IndexBucket(fp, bits_) >> shift]++] =
                    BlockRecord{fp, static_cast<std::uint32_t>(p) | CheckOf(src_ + p, BlockLength(p))};
            }
        }
    });
    const std::size_t perPartition = std::size_t{1} << shift;
    const std::size_t slots = PartSlots(threads_, partitions);
    std::vector<std::vector<std::uint32_t>> locals(slots, std::vector<std::uint32_t>(perPartition));
    // Each slot's copy holds the widest of its own partitions; left uninitialised, so
    // that only what is copied is touched (with many equal blocks a few partitions hold
    // nearly all of them).
    std::vector<std::uint32_t> widest(slots, 0);
    for (std::size_t q = 0; q < partitions; ++q)
        widest[q % slots] = std::max(widest[q % slots], partStart[q + 1] - partStart[q]);
    std::vector<std::unique_ptr<BlockRecord[]>> copies(slots);
    for (std::size_t slot = 0; slot < slots; ++slot) copies[slot].reset(new BlockRecord[widest[slot]]);
    std::vector<std::uint32_t> largest(slots, 0);
    RunParts(threads_, partitions, [&](std::size_t q, std::size_t slot) {
        std::vector<std::uint32_t>& local = locals[slot];
        const std::uint32_t from = partStart[q];
        const std::uint32_t to = partStart[q + 1];
        const std::size_t firstBucket = q << shift;
        std::fill(local.begin(), local.end(), 0);
        for (std::uint32_t i = from; i < to; ++i) {
            __builtin_prefetch(&records_[i] + 128);
            ++local[IndexBucket(records_[i].fingerprint, bits_) - firstBucket];
        }
        std::uint32_t next = from;
        for (std::size_t k = 0; k < perPartition; ++k) {
            bucketStart_[firstBucket + k] = next;
            const std::uint32_t count = local[k];
            largest[slot] = std::max(largest[slot], count);
            local[k] = next - from;
            next += count;
        }
        BlockRecord* partition = copies[slot].get();
        std::copy(&records_[from], &records_[from] + (to - from), partition);
        for (std::uint32_t i = 0; i < to - from; ++i) {
            const BlockRecord& r = partition[i];
            records_[from + local[IndexBucket(r.fingerprint, bits_) - firstBucket]++] = r;
        }
    });
    bucketStart_[buckets] = static_cast<std::uint32_t>(blocks);
    // A word of the filter covers four buckets, so the partitions fill their own words.
    filterShift_ = bits_ < 2 ? bits_ : 2;
    if (!filter_.Allocate(buckets >> filterShift_)) return false;
    BuildFilter(shift >= filterShift_ ? partitions : 1);
    // Only a bucket with more blocks than a small group can hold a large group.
    return *std::max_element(largest.begin(), largest.end()) <= kSmallGroup || GroupLargeBuckets();
}

void BlockIndex::BuildFilter(std::size_t parts) {
    const std::size_t words = (std::size_t{1} << bits_) >> filterShift_;
    const std::size_t perPart = words / parts;
    RunParts(threads_, parts, [&](std::size_t k, std::size_t) {
        std::uint64_t* word = &filter_[k * perPart];
        std::memset(word, 0, perPart * sizeof(std::uint64_t));
        const std::size_t firstBucket = (k * perPart) << filterShift_;
        const std::size_t lastBucket = ((k + 1) * perPart) << filterShift_;
        // The blocks' first bytes are read all over the old file: some records ahead.
        constexpr std::uint32_t kReadAhead = 16;
        const std::uint32_t last = bucketStart_[lastBucket];
        for (std::size_t b = firstBucket; b < lastBucket; ++b) {
            std::uint64_t bits = 0;
            for (std::uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; ++i) {
                if (i + kReadAhead < last) __builtin_prefetch(src_ + StartOf(records_[i + kReadAhead]));
                const BlockRecord& r = records_[i];
                // A block of fewer than 9 bytes cannot make a copy.
                const std::uint32_t start = StartOf(r);
                if (BlockLength(start) < kMinCopyLength) continue;
                std::uint64_t head;
                std::memcpy(&head, src_ + start, 8);
                bits |= FilterBits(r.fingerprint, head);
            }
            word[(b - firstBucket) >> filterShift_] |= bits;
        }
    });
}

bool BlockIndex::GroupLargeBuckets() {
    const std::size_t buckets = std::size_t{1} << bits_;
    if (!largeBuckets_.Allocate(buckets / 64 + 1)) return false;
    std::memset(largeBuckets_.Data(), 0, (buckets / 64 + 1) * sizeof(std::uint64_t));

    // In buckets with many blocks, find the contents that more than kSmallGroup blocks
    // share; their members move into a group and only the first stays in the bucket.
    std::size_t members = 0;
    // Records leave only where a group is taken out; those between such buckets move
    // down together, in one step each.
    const std::uint32_t total = bucketStart_[buckets];
    std::size_t removed = 0;     // records taken out so far
    std::uint32_t unmoved = 0;   // the records from here on are still where they were
    auto moveDown = [&](std::uint32_t to) {
        if (removed > 0 && to > unmoved)
            std::memmove(&records_[unmoved - removed], &records_[unmoved], (to - unmoved) * sizeof(BlockRecord));
        unmoved = to;
    };
    std::vector<std::uint32_t> firsts;     // distinct contents of this bucket, by first offset
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> contentOf;  // per record of the bucket: index into firsts
    std::vector<std::vector<std::uint32_t>> groupMembers;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint32_t from = bucketStart_[b];
        const std::uint32_t to = bucketStart_[b + 1];
        bucketStart_[b] = static_cast<std::uint32_t>(from - removed);
        if (to - from <= kSmallGroup) continue;
        firsts.clear();
        counts.clear();
        contentOf.clear();
        for (std::uint32_t i = from; i < to; ++i) {
            const BlockRecord& r = records_[i];
            std::size_t c = 0;
            while (c < firsts.size() &&
                   !(records_[firsts[c]].fingerprint == r.fingerprint && SameContent(StartOf(records_[firsts[c]]), StartOf(r))))
                ++c;
            if (c == firsts.size()) {
                firsts.push_back(i);
                counts.push_back(0);
            }
            ++counts[c];
            contentOf.push_back(static_cast<std::uint32_t>(c));
            // Many distinct contents in one bucket: fingerprint collisions, not repeats.
            if (firsts.size() > 4 * kSmallGroup) break;
        }
        if (contentOf.size() < to - from) continue;
        bool any = false;
        std::vector<std::int64_t> groupOf(firsts.size(), -1);
        for (std::size_t c = 0; c < firsts.size(); ++c) {
            if (counts[c] > kSmallGroup) {
                groupOf[c] = static_cast<std::int64_t>(groupMembers.size());
                groupMembers.emplace_back();
                large_.push_back(LargeGroup{StartOf(records_[firsts[c]]), 0, counts[c], 0});
                members += counts[c];
                any = true;
            }
        }
        if (!any) continue;
        largeBuckets_[b / 64] |= std::uint64_t{1} << (b % 64);
        moveDown(from);
        std::size_t write = from - removed;
        for (std::uint32_t i = from; i < to; ++i) {
            const std::int64_t g = groupOf[contentOf[i - from]];
            if (g < 0 || firsts[contentOf[i - from]] == i) records_[write++] = records_[i];
            if (g >= 0) groupMembers[static_cast<std::size_t>(g)].push_back(StartOf(records_[i]));
        }
        removed = to - write;
        unmoved = to;
    }
    moveDown(total);
    bucketStart_[buckets] = static_cast<std::uint32_t>(total - removed);
    if (large_.empty()) return true;

    // Groups in start order (they were found bucket by bucket).
    std::vector<std::size_t> order(large_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return large_[a].start < large_[b].start; });
    if (!keys_.Allocate(members)) return false;
    std::vector<LargeGroup> sorted;
    std::size_t low = 0;
    for (std::size_t i : order) {
        LargeGroup g = large_[i];
        g.low = static_cast<std::uint32_t>(low);
        for (std::uint32_t offset : groupMembers[i]) keys_[low++].offset = offset;
        sorted.push_back(g);
    }
    large_.swap(sorted);
    // The members are in keys_ now.
    std::vector<std::vector<std::uint32_t>>().swap(groupMembers);
    return SortLargeGroups();
}

std::uint32_t BlockIndex::ContentId(std::size_t offset) const {
    const std::uint32_t fp = BlockFingerprint(offset);
    const std::uint32_t b = IndexBucket(fp, bits_);
    for (std::uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; ++i) {
        const BlockRecord& r = records_[i];
        if (r.fingerprint == fp && SameContent(StartOf(r), offset)) return StartOf(r);
    }
    return static_cast<std::uint32_t>(offset);  // not reached: every block is in its bucket
}

std::uint32_t BlockIndex::EncodeContent(const std::uint8_t* p, std::size_t n) const {
    std::size_t lo = 0;
    std::size_t hi = ranked_.size();
    if (!rankedKeys_.empty()) {
        // 16-byte blocks: their keys, first among the samples (mostly in cache), then
        // among the keys between two samples.
        const ContentKey key = KeyOf(p, n);
        auto below = [&](const ContentKey& k, std::size_t at) {
            if (k.high != key.high) return k.high < key.high;
            if (k.low != key.low) return k.low < key.low;
            return BlockLength(ranked_[at]) < n;
        };
        std::size_t slo = 0;
        std::size_t shi = rankedSamples_.size();
        while (slo < shi) {
            const std::size_t mid = (slo + shi) / 2;
            if (below(rankedSamples_[mid], mid * kSampleStep)) {
                slo = mid + 1;
            } else {
                shi = mid;
            }
        }
        hi = std::min(ranked_.size(), slo * kSampleStep);
        lo = slo > 0 ? (slo - 1) * kSampleStep + 1 : 0;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (below(rankedKeys_[mid], mid)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const bool same = lo < ranked_.size() && rankedKeys_[lo].high == key.high && rankedKeys_[lo].low == key.low &&
                          BlockLength(ranked_[lo]) == n;
        return static_cast<std::uint32_t>(same ? 2 * lo + 2 : 2 * lo + 1);
    }
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (CompareBytes(src_ + ranked_[mid], BlockLength(ranked_[mid]), p, n) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < ranked_.size() && BlockLength(ranked_[lo]) == n && std::memcmp(src_ + ranked_[lo], p, n) == 0)
        return static_cast<std::uint32_t>(2 * lo + 2);
    return static_cast<std::uint32_t>(2 * lo + 1);
}

bool BlockIndex::SortLargeGroups() {
    // Every block that follows a member within the 7 blocks that matter gets the id of
    // its content (looked up once per block, not once per member that sees it); the
    // distinct ids are ranked in byte order and the ranks become the members' codes.
    const std::size_t blocks = (srcSize_ + block_ - 1) / block_;
    HookArray<std::uint32_t> contentOf;  // per block: block number of its content id (all ones: none)
    HookArray<std::uint32_t> codeOf;     // per content id's block number: its sort code
    if (!contentOf.Allocate(blocks) || !codeOf.Allocate(blocks)) return false;
    std::memset(contentOf.Data(), 0xFF, blocks * sizeof(std::uint32_t));
    std::memset(codeOf.Data(), 0xFF, blocks * sizeof(std::uint32_t));
    // The blocks that follow members, each once, in block order: those with a member
    // among the kFollowBlocks blocks before them. Members are marked in codeOf first
    // (it is cleared again before it is used); then their ids are looked up in parallel.
    constexpr std::uint32_t kMember = 0;
    for (const LargeGroup& g : large_)
        for (std::uint32_t m = 0; m < g.count; ++m) codeOf[keys_[g.low + m].offset / block_] = kMember;
    constexpr std::size_t kFollowStretch = 1 << 16;  // blocks per part
    const std::size_t followParts = (blocks + kFollowStretch - 1) / kFollowStretch;
    // Counted first, then written in place, each stretch after the ones before it.
    std::vector<std::size_t> followAt(followParts + 1, 0);
    auto eachFollowing = [&](std::size_t k, auto&& take) {
        const std::size_t from = k * kFollowStretch;
        const std::size_t to = std::min(blocks, from + kFollowStretch);
        // Blocks since the last member before b, counted on from the stretch's start.
        std::size_t since = kFollowBlocks + 1;
        for (std::size_t b = from > kFollowBlocks ? from - kFollowBlocks : 0; b < from; ++b)
            since = codeOf[b] == kMember ? 1 : since + 1;
        for (std::size_t b = from; b < to; ++b) {
            if (since <= kFollowBlocks) take(b);
            since = codeOf[b] == kMember ? 1 : since + 1;
        }
    };
    RunParts(threads_, followParts, [&](std::size_t k, std::size_t) {
        std::size_t count = 0;
        eachFollowing(k, [&count](std::size_t) { ++count; });
        followAt[k + 1] = count;
    });
    for (std::size_t k = 0; k < followParts; ++k) followAt[k + 1] += followAt[k];
    std::vector<std::uint32_t> following(followAt[followParts]);
    RunParts(threads_, followParts, [&](std::size_t k, std::size_t) {
        std::uint32_t* out = following.data() + followAt[k];
        eachFollowing(k, [&out](std::size_t b) { *out++ = static_cast<std::uint32_t>(b); });
    });
    constexpr std::size_t kLookups = 4096;  // blocks per part
    RunParts(threads_, (following.size() + kLookups - 1) / kLookups, [&](std::size_t k, std::size_t) {
        const std::size_t last = std::min(following.size(), (k + 1) * kLookups);
        for (std::size_t i = k * kLookups; i < last; ++i)
            contentOf[following[i]] = static_cast<std::uint32_t>(ContentId(following[i] * block_) / block_);
    });
    // The distinct content ids seen (the order they take here does not matter: they are
    // ranked by their bytes below).
    std::vector<std::uint32_t> ids(following.size());
    RunParts(threads_, (following.size() + kLookups - 1) / kLookups, [&](std::size_t k, std::size_t) {
        const std::size_t last = std::min(following.size(), (k + 1) * kLookups);
        for (std::size_t i = k * kLookups; i < last; ++i) ids[i] = contentOf[following[i]];
    });
    // following is scratch from here on.
    ParallelSort(threads_, ids.data(), ids.data() + ids.size(), following.data(), std::less<std::uint32_t>());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::uint32_t& id : ids) id = static_cast<std::uint32_t>(id * block_);
    std::vector<std::uint32_t>().swap(following);
    if (block_ == 16) {
        // The contents' bytes as keys, sorted without reaching into the old file.
        struct Ranked {
            ContentKey key;
            std::uint32_t id;
            std::uint32_t length;
        };
        std::vector<Ranked> order(ids.size());
        // The sort's scratch: the code table, unused until the ranks are known, where it
        // holds enough (it has a word per block, and most contents are not ranked).
        std::vector<Ranked> scratchSpace;
        Ranked* scratch = reinterpret_cast<Ranked*>(codeOf.Data());
        if (ids.size() * sizeof(Ranked) > blocks * sizeof(std::uint32_t)) {
            scratchSpace.resize(ids.size());
            scratch = scratchSpace.data();
        }
        constexpr std::size_t kKeyStretch = 16384;
        RunParts(threads_, (ids.size() + kKeyStretch - 1) / kKeyStretch, [&](std::size_t k, std::size_t) {
            for (std::size_t i = k * kKeyStretch; i < std::min(ids.size(), (k + 1) * kKeyStretch); ++i) {
                const auto length = static_cast<std::uint32_t>(BlockLength(ids[i]));
                order[i] = Ranked{KeyOf(src_ + ids[i], length), ids[i], length};
            }
        });
        std::vector<std::uint32_t>().swap(ids);
        ParallelSort(threads_, order.data(), order.data() + order.size(), scratch,
                     [](const Ranked& a, const Ranked& b) {
                         if (a.key.high != b.key.high) return a.key.high < b.key.high;
                         if (a.key.low != b.key.low) return a.key.low < b.key.low;
                         return a.length < b.length;
                     });
        std::vector<Ranked>().swap(scratchSpace);
        ranked_.resize(order.size());
        rankedKeys_.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            ranked_[i] = order[i].id;
            rankedKeys_[i] = order[i].key;
            if (i % kSampleStep == 0) rankedSamples_.push_back(order[i].key);
        }
    } else {
        ranked_ = ids;
        // ids is scratch from here on.
        ParallelSort(threads_, ranked_.data(), ranked_.data() + ranked_.size(), ids.data(),
                     [this](std::uint32_t a, std::uint32_t b) {
                         return CompareBytes(src_ + a, BlockLength(a), src_ + b, BlockLength(b)) < 0;
                     });
    }
    for (std::size_t i = 0; i < ranked_.size(); ++i) codeOf[ranked_[i] / block_] = static_cast<std::uint32_t>(2 * i + 2);

    // Groups lie side by side in keys_, so the members' codes are made in stretches.
    std::size_t total = 0;
    for (const LargeGroup& g : large_) total += g.count;
    constexpr std::size_t kCodeStretch = 8192;
    RunParts(threads_, (total + kCodeStretch - 1) / kCodeStretch, [&](std::size_t part, std::size_t) {
        for (std::size_t m = part * kCodeStretch; m < std::min(total, (part + 1) * kCodeStretch); ++m) {
            MemberKey& key = keys_[m];
            key.codes = Codes{};
            const std::size_t first = key.offset / block_;
            for (std::size_t k = 1; k <= kFollowBlocks && first + k < blocks; ++k)
                key.codes.Set(k - 1, codeOf[contentOf[first + k]]);
            const std::size_t at = key.offset + kLongMatchBlocks * block_;
            key.codes.Set(kFollowBlocks, at < srcSize_ ? 1u + src_[at] : 0u);
        }
    });
    // The tables are done with: released before the sort takes its scratch.
    (void)contentOf.Allocate(0);
    (void)codeOf.Allocate(0);
    const auto byCodes = [](const MemberKey& a, const MemberKey& b) {
        const int c = CompareCodes(a.codes, b.codes);
        return c != 0 ? c < 0 : a.offset < b.offset;
    };
    // The largest groups are sorted on all threads one after another, the rest side by
    // side, one thread each.
    std::size_t largest = 0;
    for (const LargeGroup& g : large_) largest = std::max<std::size_t>(largest, g.count);
    const std::size_t shared = total / (std::size_t{threads_} * 2) + 1;
    std::vector<MemberKey> scratch(threads_ > 1 && largest >= shared ? largest : 0);
    for (LargeGroup& g : large_)
        if (g.count >= shared) ParallelSort(threads_, &keys_[g.low], &keys_[g.low] + g.count, scratch.data(), byCodes);
    RunParts(threads_, large_.size(), [&](std::size_t k, std::size_t) {
        const LargeGroup& g = large_[k];
        if (g.count < shared) std::sort(&keys_[g.low], &keys_[g.low] + g.count, byCodes);
    });
    for (LargeGroup& g : large_) {
        MemberKey* first = &keys_[g.low];
        g.sampleLow = static_cast<std::uint32_t>(samples_.size());
        for (std::size_t i = 0; i < g.count; i += kSampleStep) samples_.push_back(first[i].codes);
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

const LargeGroup* BlockIndex::LargeGroupAt(std::uint32_t bucket, std::uint32_t start) const {
    if (large_.empty() || !(largeBuckets_[bucket / 64] >> (bucket % 64) & 1)) return nullptr;
    const auto it = std::lower_bound(large_.begin(), large_.end(), start,
                                     [](const LargeGroup& g, std::uint32_t s) { return g.start < s; });
    return it != large_.end() && it->start == start ? &*it : nullptr;
}

Match BlockIndex::FindInLargeGroup(const LargeGroup& g, const std::uint8_t* target, std::size_t rest) const {
    // The codes of what follows the target window, as for the members.
    Codes code{};
    std::size_t windowLength[kFollowBlocks] = {};
    for (std::size_t k = 1; k <= kFollowBlocks; ++k) {
        const std::size_t at = k * block_;
        if (at >= rest) break;
        windowLength[k - 1] = std::min(block_, rest - at);
        code.Set(k - 1, EncodeContent(target + at, windowLength[k - 1]));
    }
    const std::size_t lastAt = kLongMatchBlocks * block_;
    code.Set(kFollowBlocks, lastAt < rest ? 1u + target[lastAt] : 0u);

    // Equal bytes of a member and the target, up to probe_, from the codes alone.
    auto common = [&](const MemberKey& m) -> std::size_t {
        for (std::size_t k = 0; k < kFollowBlocks; ++k) {
            const std::size_t base = (k + 1) * block_;
            const std::uint32_t mine = m.codes.At(k);
            const std::uint32_t theirs = code.At(k);
            if (mine == theirs) {
                if (mine == 0) return base;
                const std::size_t n = BlockLength(ranked_[(mine - 2) / 2]);
                if (n < block_) return base + n;  // both end with the old file's last block
                continue;
            }
            if (mine == 0 || theirs == 0) return base;
            const std::uint32_t id = ranked_[(mine - 2) / 2];
            return base + CommonPrefix(src_ + id, target + base, std::min(BlockLength(id), windowLength[k]));
        }
        const std::size_t base = kLongMatchBlocks * block_;
        const std::uint32_t last = code.At(kFollowBlocks);
        return m.codes.At(kFollowBlocks) == last && last != 0 ? base + 1 : base;
    };

    const MemberKey* keys = &keys_[g.low];
    const std::size_t n = g.count;
    // First among the samples (every kSampleStep-th member, kept together and so
    // mostly in cache), then among the members between two samples.
    const Codes* samples = &samples_[g.sampleLow];
    std::size_t lo = 0;
    std::size_t hi = (n + kSampleStep - 1) / kSampleStep;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (CompareCodes(samples[mid], code) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // Sample lo is the first not below the codes: the answer lies in ((lo - 1) * step, lo * step].
    hi = std::min(n, lo * kSampleStep);
    lo = lo > 0 ? (lo - 1) * kSampleStep + 1 : 0;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (CompareCodes(keys[mid].codes, code) < 0) {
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
    const std::size_t first =
        at > 0 && reaches(at - 1) ? at - GallopRunLength(at, [&](std::size_t d) { return reaches(at - 1 - d); }) : at;
    const std::size_t from =  // one past the last member that reaches
        at < n && reaches(at) ? at + GallopRunLength(n - at, [&](std::size_t d) { return reaches(at + d); }) : at;
    return Match{best, MinOffset(g.low + first, g.low + from)};
}

Match BlockIndex::Find(const std::uint8_t* target, std::size_t cur, std::size_t rest, std::uint32_t fingerprint) const {
    // Fewer than 9 bytes left cannot make a copy, whatever they match.
    if (rest < kMinCopyLength) return Match{};
    const std::uint8_t* here = target + cur;
    const std::size_t window = rest < block_ ? rest : block_;
    const std::size_t longMatch = kLongMatchBlocks * block_;
    const std::uint32_t bucket = IndexBucket(fingerprint, bits_);
    // A candidate can only make a copy when its first 8 bytes equal the window's; their
    // check bits rule out most others without reading the old file.
    const std::uint32_t check = CheckOf(here, rest);
    Match best;
    for (std::uint32_t i = bucketStart_[bucket], end = bucketStart_[bucket + 1]; i < end; ++i) {
        const BlockRecord& r = records_[i];
        if (r.fingerprint != fingerprint || (r.start & checkMask_) != check) continue;
        const std::uint32_t start = StartOf(r);
        if (const LargeGroup* g = LargeGroupAt(bucket, start)) {
            // Every member of the group has these bytes; a window equal to them matches
            // a whole block or more, which no other candidate can.
            if (window == block_ && std::memcmp(src_ + start, here, block_) == 0) return FindInLargeGroup(*g, here, rest);
            const std::size_t length = CommonPrefix(src_ + start, here, std::min(BlockLength(start), window));
            if (length > best.length) best = Match{length, start};
            continue;
        }
        const std::size_t length = CommonPrefix(src_ + start, here, std::min(srcSize_ - start, rest));
        if (length > best.length) {
            best = Match{length, start};
            if (length > longMatch) break;
        }
    }
    return best;
}

std::size_t BlockIndex::Extend(std::uint32_t offset, const std::uint8_t* target, std::size_t rest,
                               std::size_t known) const {
    const std::size_t cap = std::min(srcSize_ - offset, rest);
    return known + CommonPrefix(src_ + offset + known, target + known, cap - known);
}

}  // namespace delta
