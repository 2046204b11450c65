// Creation: scans the new file position by position, asks the block index for the
// match the format's rules choose there (the rules are told in block_index.cpp), and
// writes a copy op for a match of 9 or more bytes, else one literal byte.
#include <cstring>
#include <new>

#include "delta/block_index.h"
#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/little_endian.h"

namespace delta {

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
        platform::StoreLe32(op + 1, offset);
        platform::StoreLe32(op + 5, static_cast<std::uint32_t>(length));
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
        const std::uint32_t fp = block_ == 16 ? BlockFingerprint16(target_ + cur) : ComputeFingerprint(0, target_ + cur, block_);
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

int CreateDeltaUnguarded(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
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
    platform::StoreLe32(header, index.SourceFingerprint());
    platform::StoreLe32(header + 4, static_cast<std::uint32_t>(srcSize));
    if (sink.Write(header, sizeof header) < 0) return -1;

    OpWriter ops(sink);
    WindowFingerprint window(tgt, tgtSize, blockSize);
    // Through literal stretches every position costs a bucket lookup in tables far
    // larger than the caches: the bucket of the window some positions ahead is fetched
    // early, and its first record a few positions later.
    constexpr std::size_t kAhead = 8;
    constexpr std::size_t kRecordAhead = 4;
    // Worth it once the index outgrows the first cache levels.
    const bool prefetch = srcSize / blockSize * sizeof(BlockRecord) > (std::size_t{256} << 10);
    WindowFingerprint lookahead(tgt, tgtSize, blockSize);
    std::size_t aheadAt[kAhead] = {};
    std::uint32_t aheadBucket[kAhead] = {};
    // Progress calls below this position change nothing (the positions only rise).
    std::uint64_t quietUntil = 0;
    std::size_t cur = 0;
    while (cur < tgtSize) {
        const std::size_t rest = tgtSize - cur;
        if (prefetch && rest >= blockSize + kAhead) {
            const std::size_t at = cur + kAhead;
            const std::uint32_t bucket = index.Bucket(lookahead.At(at));
            index.PrefetchBucket(bucket);
            aheadAt[at % kAhead] = at;
            aheadBucket[at % kAhead] = bucket;
            const std::size_t near = cur + kRecordAhead;
            if (aheadAt[near % kAhead] == near) index.PrefetchRecords(aheadBucket[near % kAhead]);
        }
        const std::uint32_t fp = window.At(cur);
        if (cur >= quietUntil) {
            ReportProgress(bar, cur, false);
            quietUntil = ProgressQuietUntil();
        }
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

}  // namespace

int CreateDelta(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                const DeltaSink& sink) {
    // The index's working lists come from the standard library; running out of memory
    // there fails the creation like a failed allocation through the hooks.
    try {
        return CreateDeltaUnguarded(bar, source, target, blockSize, sink);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int RunDeltaJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                const std::string& output) {
    return RunJob(mode, bar, first, second, output, &CreateDelta);
}

}  // namespace delta
