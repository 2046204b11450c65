// The proof of a delta: applies it to the old file and holds what comes out against the
// new file, without writing the result anywhere. One pass over the ops checks them as
// application would and notes every few megabytes of output where an op begins; the
// stretches between those points are then run side by side, each reading the new file
// at its place and comparing its ops' bytes with it. The new file is read, not loaded:
// the proof holds the old file and the delta, and a buffer per thread.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "delta/delta.h"
#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/file.h"
#include "platform/little_endian.h"
#include "platform/worker_threads.h"

namespace delta {

namespace {

// Output of about this many bytes makes one stretch.
constexpr std::size_t kStretchOutput = std::size_t{4} << 20;

struct Stretch {
    const std::uint8_t* ops;  // its first op
    std::size_t out;          // where its output begins in the new file
};

// The new file read on from some place, held against bytes as they come. Each thread
// has its own.
class NewFileReader {
public:
    bool Open(const std::string& path) {
        buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
        return buffer_ && file_.Open(path, platform::File::Mode::Read) == platform::kOk;
    }
    bool StartAt(std::size_t offset) {
        have_ = used_ = 0;
        return file_.Seek(offset) == platform::kOk;
    }
    // Whether the next n bytes of the file are these.
    bool Expect(const std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            if (used_ == have_) {
                std::size_t got = 0;
                if (file_.Read(buffer_.get(), kBufferSize, &got) != platform::kOk || got == 0) return false;
                have_ = got;
                used_ = 0;
            }
            const std::size_t take = std::min(n, have_ - used_);
            if (std::memcmp(buffer_.get() + used_, data, take) != 0) return false;
            used_ += take;
            data += take;
            n -= take;
        }
        return true;
    }
    // Whether the file ends here (a device may go on past the length it gives).
    bool AtEnd() {
        if (used_ < have_) return false;
        std::uint8_t byte;
        std::size_t got = 0;
        return file_.Read(&byte, 1, &got) == platform::kOk && got == 0;
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    platform::File file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t have_ = 0;
    std::size_t used_ = 0;
};

// The ops of [in, end), checked as application checks them: every op whole and known,
// every copy within the old file, the output exactly as long as the new file. Notes
// the stretches; false where application would fail or the lengths differ.
bool PlanStretches(const std::uint8_t* in, const std::uint8_t* end, std::size_t oldSize, std::size_t newSize,
                   std::vector<Stretch>* stretches) {
    std::size_t out = 0;
    std::size_t nextCut = 0;
    while (in < end) {
        if (out >= nextCut) {
            stretches->push_back(Stretch{in, out});
            nextCut = out + kStretchOutput;
        }
        const auto left = static_cast<std::size_t>(end - in);
        std::size_t length;
        if (in[0] == OP_INSERT) {
            if (left < kInsertHeaderSize || left - kInsertHeaderSize < in[1]) return false;
            length = in[1];
            in += kInsertHeaderSize + length;
        } else if (in[0] == OP_COPY) {
            if (left < kCopyOpSize) return false;
            const std::size_t offset = platform::LoadLe32(in + 1);
            length = platform::LoadLe32(in + 5);
            if (offset >= oldSize || length > oldSize - offset) return false;
            in += kCopyOpSize;
        } else {
            return false;
        }
        if (length > newSize - out) return false;
        out += length;
    }
    stretches->push_back(Stretch{end, out});
    return out == newSize;
}

// Whether the ops of one stretch (already checked) give the new file's bytes there.
bool StretchMatches(const Stretch& from, const Stretch& to, const std::uint8_t* old, NewFileReader& expected) {
    if (!expected.StartAt(from.out)) return false;
    for (const std::uint8_t* in = from.ops; in < to.ops;) {
        if (in[0] == OP_INSERT) {
            const std::size_t count = in[1];
            if (!expected.Expect(in + kInsertHeaderSize, count)) return false;
            in += kInsertHeaderSize + count;
        } else {
            if (!expected.Expect(old + platform::LoadLe32(in + 1), platform::LoadLe32(in + 5))) return false;
            in += kCopyOpSize;
        }
    }
    return true;
}

// LoadChunkedFile holds a file in one chunk.
bool ProveLoaded(ProgressBar* bar, ChunkedFile& oldFile, ChunkedFile& deltaFile, const std::string& newPath,
                 unsigned threads) {
    if (!oldFile.IsSingleChunk() || !deltaFile.IsSingleChunk()) return false;
    const std::uint8_t* old = oldFile.Head()->Data();
    const std::size_t oldSize = oldFile.TotalSize();
    const std::uint8_t* delta = deltaFile.Head()->Data();
    const std::size_t deltaSize = deltaFile.TotalSize();
    NewFileReader last;
    std::uint64_t newLength = 0;
    if (!last.Open(newPath) || !platform::FileSize(newPath, &newLength) || newLength > kMaxFileSize) return false;
    const auto newSize = static_cast<std::size_t>(newLength);
    if (deltaSize < kHeaderSize) return false;
    if (ComputeFingerprint(0, old, oldSize) != platform::LoadLe32(delta) || oldSize != platform::LoadLe32(delta + 4))
        return false;
    std::vector<Stretch> stretches;
    if (!PlanStretches(delta + kHeaderSize, delta + deltaSize, oldSize, newSize, &stretches)) return false;

    // Stretches are taken in turn by the workers and by the calling thread, which alone
    // reports progress and asks whether to cancel.
    const std::size_t count = stretches.size() - 1;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> differs{false};
    auto take = [&](NewFileReader& reader) -> bool {
        const std::size_t k = next.fetch_add(1);
        if (k >= count || differs.load(std::memory_order_relaxed)) return false;
        if (!StretchMatches(stretches[k], stretches[k + 1], old, reader)) differs.store(true);
        return true;
    };
    std::vector<std::thread> workers;
    const std::size_t wanted = count > 1 ? std::min<std::size_t>(threads, count) - 1 : 0;
    try {
        for (std::size_t i = 0; i < wanted; ++i) workers.emplace_back([&take, &newPath, &differs] {
            NewFileReader reader;
            if (!reader.Open(newPath)) {
                differs.store(true);
                return;
            }
            while (take(reader)) {
            }
        });
    } catch (const std::system_error&) {
        // Fewer workers: the calling thread takes the rest.
    }
    bool cancelled = false;
    for (;;) {
        ReportProgress(bar, static_cast<std::uint64_t>(stretches[std::min(next.load(), count)].ops - delta), false);
        if (CancelRequested()) {
            cancelled = true;
            differs.store(true);
        }
        if (!take(last)) break;
    }
    for (std::thread& t : workers) t.join();
    if (cancelled || differs.load()) return false;
    if (!last.StartAt(newSize) || !last.AtEnd()) return false;
    ReportProgress(bar, 0, true);
    return true;
}

}  // namespace

bool ProveDelta(ProgressBar* bar, const std::string& oldPath, const std::string& deltaPath,
                const std::string& newPath, unsigned threads) {
    InstallHeapHooks();
    ChunkedFile oldFile;
    ChunkedFile deltaFile;
    if (!LoadChunkedFile(oldPath, &oldFile) || !LoadChunkedFile(deltaPath, &deltaFile)) return false;
    ResetProgress(deltaFile.TotalSize());
    if (bar) {
        bar->SetRange(0, 65535);
        bar->SetPosition(0);
    }
    return ProveLoaded(bar, oldFile, deltaFile, newPath, threads ? threads : platform::WorkerThreads());
}

}  // namespace delta
