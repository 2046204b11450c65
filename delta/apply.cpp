// Application: checks the header against the old file, then runs the ops in order.
#include <cstring>

#include "delta/engine.h"
#include "delta/fingerprint.h"
#include "delta/format.h"
#include "platform/little_endian.h"

namespace delta {

namespace {

// Fingerprint of the whole file, chained over its chunks.
std::uint32_t FileFingerprint(ChunkedFile& file) {
    std::uint32_t fp = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    for (bool more = file.FirstChunk(&data, &size); more; more = file.NextChunk(&data, &size))
        fp = ComputeFingerprint(fp, data, size);
    return fp;
}

// Appends old[offset, offset + length) to the sink. The copy is made piece by piece,
// so a range that runs past the end of the old file leaves its whole pieces in the
// output before it fails.
bool CopyFromOld(ChunkedFile& oldFile, std::uint32_t offset, std::uint32_t length, const DeltaSink& sink) {
    if (!oldFile.Seek(offset)) return false;
    if (oldFile.IsSingleChunk()) {
        // The pieces lie side by side in memory: hand the whole ones over in one step.
        const std::uint8_t* in = oldFile.Head()->Data() + offset;
        const std::size_t available = oldFile.TotalSize() - offset;
        const bool fits = length <= available;
        const std::size_t whole = fits ? length : available - available % kApplyPiece;
        if (whole > 0 && sink.Write(in, whole) < 0) return false;
        return fits;
    }
    std::uint8_t piece[kApplyPiece];
    std::size_t left = length;
    while (left > 0) {
        const std::size_t want = left < kApplyPiece ? left : kApplyPiece;
        if (oldFile.Read(piece, want) != want) return false;
        if (sink.Write(piece, want) < 0) return false;
        left -= want;
    }
    return true;
}

// Runs the ops of one chunk, [in, inEnd); streamStart is where its op stream begins.
bool RunOps(ProgressBar* bar, ChunkedFile& oldFile, const std::uint8_t* in, const std::uint8_t* inEnd,
            const DeltaSink& sink) {
    const std::uint8_t* const streamStart = in;
    // Copies read the old file all over the place: a second cursor walks some ops
    // ahead and asks for the start of each copy's source early, so that the misses
    // overlap instead of coming one after the other.
    constexpr int kCopiesAhead = 16;
    const std::uint8_t* const old = oldFile.IsSingleChunk() ? oldFile.Head()->Data() : nullptr;
    const std::size_t oldSize = oldFile.TotalSize();
    const std::uint8_t* ahead = in;
    int copiesAhead = 0;
    while (in < inEnd) {
        if (old) {
            if (ahead < in) {
                ahead = in;
                copiesAhead = 0;
            }
            while (copiesAhead < kCopiesAhead && ahead < inEnd) {
                const auto room = static_cast<std::size_t>(inEnd - ahead);
                if (ahead[0] == OP_INSERT && room >= kInsertHeaderSize) {
                    ahead += kInsertHeaderSize + ahead[1];
                } else if (ahead[0] == OP_COPY && room >= kCopyOpSize) {
                    const std::uint32_t offset = platform::LoadLe32(ahead + 1);
                    if (offset < oldSize) __builtin_prefetch(old + offset);
                    ahead += kCopyOpSize;
                    ++copiesAhead;
                } else {
                    ahead = inEnd;  // the ops themselves tell what is wrong there
                }
            }
        }
        ReportProgress(bar, static_cast<std::uint64_t>(in - streamStart), false);
        if (CancelRequested()) return false;
        const auto left = static_cast<std::size_t>(inEnd - in);
        if (in[0] == OP_INSERT) {
            if (left < kInsertHeaderSize) return false;
            const std::size_t count = in[1];
            if (left - kInsertHeaderSize < count) return false;
            if (count > 0 && sink.Write(in + kInsertHeaderSize, count) < 0) return false;
            in += kInsertHeaderSize + count;
        } else if (in[0] == OP_COPY) {
            if (left < kCopyOpSize) return false;
            if (!CopyFromOld(oldFile, platform::LoadLe32(in + 1), platform::LoadLe32(in + 5), sink)) return false;
            in += kCopyOpSize;
            --copiesAhead;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int ApplyDelta(ProgressBar* bar, ChunkedFile& oldFile, ChunkedFile& deltaFile, const DeltaSink& sink) {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!deltaFile.FirstChunk(&data, &size) || size < kHeaderSize) return -1;
    const std::uint32_t fingerprint = FileFingerprint(oldFile);
    if (fingerprint != platform::LoadLe32(data) || oldFile.TotalSize() != platform::LoadLe32(data + 4)) return -1;

    if (!RunOps(bar, oldFile, data + kHeaderSize, data + size, sink)) return -1;
    while (deltaFile.NextChunk(&data, &size)) {
        if (!RunOps(bar, oldFile, data, data + size, sink)) return -1;
    }
    ReportProgress(bar, 0, true);
    return 0;
}

}  // namespace delta
