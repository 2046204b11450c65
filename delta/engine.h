// The engine's inner interface: output sink, progress, cancel poll, application and creation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "delta/chunked_file.h"
#include "delta/delta.h"

namespace delta {

// Where the engine's output goes, one byte range at a time. write returns 0 on
// success and a negative value on failure.
struct DeltaSink {
    int (*write)(void* context, const std::uint8_t* data, std::size_t size);
    void* context;

    int Write(const std::uint8_t* data, std::size_t size) const { return write(context, data, size); }
};

// Process-wide progress state: the length 100 % stands for, and the last scaled
// value. RunDeltaJob resets it before every job.
void ResetProgress(std::uint64_t total);
// Scales position (or the total, when final) to 0..65535 and moves the bar on large
// steps and on the final call; with a bar, dispatches waiting events on very large steps.
void ReportProgress(ProgressBar* bar, std::uint64_t position, bool final);
// The scaled value of the last call (-1 when the total is 0).
std::int32_t LastScaledProgress();
// A position below which a call with a position not below the last one changes
// nothing, so a scan with rising positions may leave those calls out.
std::uint64_t ProgressQuietUntil();

// True when the installed cancel check asks to stop; false without one.
extern CancelCheck* gCancelCheck;
inline bool CancelRequested() { return gCancelCheck && gCancelCheck->CancelRequested(); }

// Rebuilds the new file from the old file and the delta. 0 or -1.
[[nodiscard]] int ApplyDelta(ProgressBar* bar, ChunkedFile& oldFile, ChunkedFile& deltaFile, const DeltaSink& sink);

// Writes a delta that rebuilds target from source. Both must be single chunks. 0 or -1.
[[nodiscard]] int CreateDelta(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                              const DeltaSink& sink);

// How creation shares out its work. Zero stands for the default: threads from
// platform::WorkerThreads(), pieces sized for them.
struct CreateOptions {
    unsigned threads = 0;
    std::size_t pieceSize = 0;
};
// Scans of less than this many bytes of the new file are not cut.
constexpr std::size_t kMinPieceSize = std::size_t{1} << 20;
// CreateDelta with a chosen share-out; the delta is the same whatever it is.
[[nodiscard]] int CreateDeltaWith(ProgressBar* bar, ChunkedFile& source, ChunkedFile& target, std::size_t blockSize,
                                  const DeltaSink& sink, const CreateOptions& options);

// The job driver behind RunDeltaJob and RunApplyJob; create is null where creation
// is not linked in (the patcher).
using CreateFunction = int (*)(ProgressBar*, ChunkedFile&, ChunkedFile&, std::size_t, const DeltaSink&);
DeltaResult RunJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                   const std::string& output, CreateFunction create);

}  // namespace delta
