// Creation: scans the new file position by position, asks the block index for the
// match the format's rules choose there (the rules are told in block_index.cpp), and
// writes a copy op for a match of 9 or more bytes, else one literal byte. Large files
// are scanned in pieces on all cores and joined into the same ops.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "delta/block_index.h"
#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/little_endian.h"
#include "platform/worker_threads.h"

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
    bool Literals(const std::uint8_t* bytes, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min(n, kMaxInsertRun - pending_);
            std::memcpy(insert_ + kInsertHeaderSize + pending_, bytes, take);
            pending_ += take;
            bytes += take;
            n -= take;
            if (pending_ == kMaxInsertRun && !FlushLiterals()) return false;
        }
        return true;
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

// One decision of the scan after another: the match the rules choose at a position,
// with the lookups of the positions ahead fetched early. Each thread has its own.
class Scanner {
public:
    Scanner(const BlockIndex& index, const std::uint8_t* target, std::size_t targetSize, std::size_t sourceSize,
            std::size_t blockSize)
        : index_(index),
          target_(target),
          size_(targetSize),
          block_(blockSize),
          haveSource_(sourceSize != 0),
          // Worth it once the index outgrows the first cache levels.
          prefetch_(sourceSize / blockSize * sizeof(BlockRecord) > (std::size_t{256} << 10)),
          window_(target, targetSize, blockSize),
          lookahead_(target, targetSize, blockSize) {}

    Match At(std::size_t cur) {
        const std::size_t rest = size_ - cur;
        if (!haveSource_) return Match{};
        if (rest < block_) return index_.Find(target_, cur, rest, window_.At(cur));
        if (prefetch_ && rest >= block_ + kAhead) {
            // The filter word of a window far ahead; the bucket of a nearer one whose
            // filter word has arrived and lets it through, and then its first record.
            const std::size_t at = cur + kAhead;
            Ahead& far = ahead_[at % kRing];
            far.at = at;
            far.fingerprint = lookahead_.At(at);
            far.probe = index_.Probe(far.fingerprint, target_ + at);
            far.checked = false;
            index_.PrefetchFilter(far.probe);
            Ahead& mid = ahead_[(cur + kBucketAhead) % kRing];
            if (mid.at == cur + kBucketAhead) {
                mid.maybe = index_.MayMatch(mid.probe);
                mid.checked = true;
                if (mid.maybe) index_.PrefetchBucket(index_.Bucket(mid.fingerprint));
            }
            const Ahead& near = ahead_[(cur + kRecordAhead) % kRing];
            if (near.at == cur + kRecordAhead && near.checked && near.maybe)
                index_.PrefetchRecords(index_.Bucket(near.fingerprint));
        }
        // The window here was most likely looked at ahead already.
        const Ahead& here = ahead_[cur % kRing];
        if (here.at == cur && here.checked)
            return here.maybe ? index_.Find(target_, cur, rest, here.fingerprint) : Match{};
        const std::uint32_t fp = window_.At(cur);
        if (!index_.MayMatch(index_.Probe(fp, target_ + cur))) return Match{};
        return index_.Find(target_, cur, rest, fp);
    }

private:
    // Through literal stretches every position costs a lookup in tables far larger
    // than the caches: the filter word of the window some positions ahead is fetched
    // early, the bucket a few positions later where the filter lets the window through,
    // and its first record later still.
    static constexpr std::size_t kAhead = 12;
    static constexpr std::size_t kBucketAhead = 8;
    static constexpr std::size_t kRecordAhead = 4;
    static constexpr std::size_t kRing = 16;
    struct Ahead {
        std::size_t at = SIZE_MAX;
        BlockIndex::FilterProbe probe{};
        std::uint32_t fingerprint = 0;
        bool checked = false;  // the filter was asked: maybe tells its answer
        bool maybe = false;
    };

    const BlockIndex& index_;
    const std::uint8_t* target_;
    std::size_t size_;
    std::size_t block_;
    bool haveSource_;
    bool prefetch_;
    WindowFingerprint window_;
    WindowFingerprint lookahead_;
    Ahead ahead_[kRing];
};

int CreateSerial(ProgressBar* bar, const BlockIndex& index, const std::uint8_t* tgt, std::size_t tgtSize,
                 std::size_t srcSize, std::size_t blockSize, OpWriter& ops) {
    Scanner scan(index, tgt, tgtSize, srcSize, blockSize);
    // Progress calls below this position change nothing (the positions only rise).
    std::uint64_t quietUntil = 0;
    std::size_t cur = 0;
    while (cur < tgtSize) {
        if (cur >= quietUntil) {
            ReportProgress(bar, cur, false);
            quietUntil = ProgressQuietUntil();
        }
        if (CancelRequested()) return -1;
        const Match m = scan.At(cur);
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

// The parallel scan. The match at a position depends only on that position and the
// old file, so two scans that once stand at the same position agree from there on.
// The new file is cut into pieces, each scanned from its start by some worker. The
// scan of a piece goes on past its end until the next piece starts again (its last
// copy may reach beyond); joining then walks on from where the output stands,
// decision by decision, until it meets a position the next piece's scan stood at,
// and takes that scan from there. A literal run stands at each of its positions, a
// copy only at its first. Only the calling thread reports progress and asks whether
// to cancel; the workers publish how far they are and watch a stop flag.

// One decision of a piece's scan: a copy, or a run of literals (offset kLiteralRun).
// The positions follow from the lengths.
struct Step {
    std::uint32_t length;
    std::uint32_t offset;
};
constexpr std::uint32_t kLiteralRun = 0xFFFFFFFFu;  // no block starts there in a file below 4 GiB

struct Piece {
    std::size_t start = 0;
    std::size_t limit = 0;  // where the next piece starts
    std::size_t end = 0;    // where its scan stopped: at or past the limit
    std::vector<Step> steps;
    std::atomic<std::uint64_t> scanned{0};
};

class ParallelScan {
public:
    ParallelScan(const BlockIndex& index, const std::uint8_t* tgt, std::size_t tgtSize, std::size_t srcSize,
                 std::size_t blockSize, std::size_t pieceSize)
        : index_(index), tgt_(tgt), tgtSize_(tgtSize), srcSize_(srcSize), block_(blockSize) {
        const std::size_t count = (tgtSize + pieceSize - 1) / pieceSize;
        pieces_ = std::vector<Piece>(count);
        for (std::size_t k = 0; k < count; ++k) {
            pieces_[k].start = k * pieceSize;
            pieces_[k].limit = std::min(tgtSize, (k + 1) * pieceSize);
        }
    }
    ~ParallelScan() { Stop(); }

    // Scans every piece on up to `threads` workers while the calling thread reports
    // progress and polls the cancel check; then joins the pieces into ops.
    int Run(ProgressBar* bar, unsigned threads, OpWriter& ops) {
        const std::size_t workers = std::min<std::size_t>(threads, pieces_.size());
        try {
            for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            if (threads_.empty()) Work();  // no thread at all: scan here, still exact
        }
        std::uint64_t quietUntil = 0;
        for (;;) {
            bool finished;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                finished = cv_.wait_for(lock, std::chrono::milliseconds(10),
                                        [this] { return finishedPieces_ == pieces_.size() || failed_; });
            }
            if (finished) break;
            std::uint64_t scanned = 0;
            for (const Piece& p : pieces_) scanned += p.scanned.load(std::memory_order_relaxed);
            if (scanned >= quietUntil) {
                ReportProgress(bar, scanned, false);
                quietUntil = ProgressQuietUntil();
            }
            if (CancelRequested()) return -1;
        }
        Stop();
        if (failed_) return -1;
        if (CancelRequested()) return -1;
        return Join(bar, ops);
    }

private:
    void Stop() {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    void Work() {
        for (;;) {
            const std::size_t k = next_.fetch_add(1);
            if (k >= pieces_.size() || stop_.load(std::memory_order_relaxed)) return;
            bool ok = false;
            try {
                ok = ScanPiece(pieces_[k]);
            } catch (const std::bad_alloc&) {
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) {
                ++finishedPieces_;
            } else if (!stop_.load()) {
                failed_ = true;
            }
            cv_.notify_all();
            if (!ok) return;
        }
    }

    // False when stopped.
    bool ScanPiece(Piece& piece) {
        Scanner scan(index_, tgt_, tgtSize_, srcSize_, block_);
        std::size_t cur = piece.start;
        std::uint32_t run = 0;
        std::size_t sinceCheck = 0;
        while (cur < piece.limit) {
            if (++sinceCheck == kCheckEvery) {
                sinceCheck = 0;
                if (stop_.load(std::memory_order_relaxed)) return false;
                piece.scanned.store(cur - piece.start, std::memory_order_relaxed);
            }
            const Match m = scan.At(cur);
            if (m.length >= kMinCopyLength) {
                if (run) piece.steps.push_back(Step{run, kLiteralRun});
                run = 0;
                piece.steps.push_back(Step{static_cast<std::uint32_t>(m.length), m.offset});
                cur += m.length;
            } else {
                ++run;
                ++cur;
            }
        }
        if (run) piece.steps.push_back(Step{run, kLiteralRun});
        piece.end = cur;
        piece.scanned.store(piece.limit - piece.start, std::memory_order_relaxed);
        return true;
    }

    bool Write(const Step& s, std::size_t at, OpWriter& ops) const {
        return s.offset == kLiteralRun ? ops.Literals(tgt_ + at, s.length) : ops.Copy(s.offset, s.length);
    }

    int Join(ProgressBar* bar, OpWriter& ops) {
        Scanner scan(index_, tgt_, tgtSize_, srcSize_, block_);
        std::size_t out = 0;  // the output rebuilds the new file up to here
        std::size_t sinceCheck = 0;
        for (Piece& piece : pieces_) {
            if (piece.end <= out) continue;  // the output already reaches over it
            std::size_t i = 0;
            std::size_t at = piece.start;  // where step i stands
            const std::size_t n = piece.steps.size();
            for (;;) {
                // Skip the steps that stand only before `out`.
                while (i < n && at + (piece.steps[i].offset == kLiteralRun ? piece.steps[i].length : 1) <= out) {
                    at += piece.steps[i].length;
                    ++i;
                }
                if (i < n && at <= out) {
                    // The scans meet at `out`: the rest of the piece's scan, a literal run cut there.
                    Step first = piece.steps[i];
                    first.length -= static_cast<std::uint32_t>(out - at);
                    if (!Write(first, out, ops)) return -1;
                    at += piece.steps[i].length;
                    for (++i; i < n; ++i) {
                        if (!Write(piece.steps[i], at, ops)) return -1;
                        at += piece.steps[i].length;
                    }
                    out = piece.end;
                    break;
                }
                // Not met yet: one decision of the joining scan.
                if (++sinceCheck == kCheckEvery) {
                    sinceCheck = 0;
                    if (CancelRequested()) return -1;
                }
                const Match m = scan.At(out);
                if (m.length >= kMinCopyLength) {
                    if (!ops.Copy(m.offset, m.length)) return -1;
                    out += m.length;
                } else {
                    if (!ops.Literal(tgt_[out])) return -1;
                    ++out;
                }
                if (out >= piece.end) break;
            }
            std::vector<Step>().swap(piece.steps);
        }
        ReportProgress(bar, 0, true);
        return ops.FlushLiterals() ? 0 : -1;
    }

    static constexpr std::size_t kCheckEvery = 4096;

    const BlockIndex& index_;
    const std::uint8_t* tgt_;
    std::size_t tgtSize_;
    std::size_t srcSize_;
    std::size_t block_;
    std::vector<Piece> pieces_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::size_t finishedPieces_ = 0;  // under mutex_
    bool failed_ = false;             // under mutex_
};

int CreateDeltaUnguarded(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                         const DeltaSink& sink, const CreateOptions& options) {
    if (!source.IsSingleChunk() || !target.IsSingleChunk()) return -1;
    if (blockSize < kMinBlockSize) blockSize = kMinBlockSize;
    const std::size_t srcSize = source.TotalSize();
    const std::size_t tgtSize = target.TotalSize();
    const std::uint8_t* src = source.Head() ? source.Head()->Data() : nullptr;
    const std::uint8_t* tgt = target.Head() ? target.Head()->Data() : nullptr;

    const unsigned threads = options.threads ? options.threads : platform::WorkerThreads();
    BlockIndex index(src, srcSize, blockSize);
    if (!index.Build(threads)) return -1;

    std::uint8_t header[kHeaderSize];
    platform::StoreLe32(header, index.SourceFingerprint());
    platform::StoreLe32(header + 4, static_cast<std::uint32_t>(srcSize));
    if (sink.Write(header, sizeof header) < 0) return -1;

    OpWriter ops(sink);
    std::size_t pieceSize = options.pieceSize;
    if (pieceSize == 0) {
        // A few pieces per thread keep them all busy to the end; each join costs little.
        pieceSize = std::max(kMinPieceSize, tgtSize / (std::size_t{threads} * 8) + 1);
        if (threads <= 1) pieceSize = tgtSize;
    }
    if (tgtSize == 0 || pieceSize >= tgtSize) return CreateSerial(bar, index, tgt, tgtSize, srcSize, blockSize, ops);
    ParallelScan scan(index, tgt, tgtSize, srcSize, blockSize, pieceSize);
    return scan.Run(bar, threads, ops);
}

}  // namespace

int CreateDeltaWith(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                    const DeltaSink& sink, const CreateOptions& options) {
    // The index's working lists come from the standard library; running out of memory
    // there fails the creation like a failed allocation through the hooks.
    try {
        return CreateDeltaUnguarded(bar, source, target, blockSize, sink, options);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CreateDelta(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                const DeltaSink& sink) {
    return CreateDeltaWith(bar, source, target, blockSize, sink, CreateOptions{});
}

DeltaResult RunDeltaJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                        const std::string& output) {
    return RunJob(mode, bar, first, second, output, &CreateDelta);
}

}  // namespace delta
