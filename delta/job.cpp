// The job driver: loads both inputs, creates the output file and runs one direction.
#include <cstring>
#include <memory>
#include <new>

#include "delta/engine.h"
#include "delta/format.h"
#include "platform/file.h"

namespace delta {

namespace {

// The output file behind a DeltaSink. Bytes are gathered and written in large
// pieces; a write that does not store everything makes the sink fail from then on.
// The buffer is taken without exceptions (the patcher is built without them): when it
// cannot be had, the sink is not Ready() and the job fails.
class FileSink {
public:
    explicit FileSink(platform::File& file) : file_(file), buffer_(new (std::nothrow) std::uint8_t[kBufferSize]) {}

    bool Ready() const { return buffer_ != nullptr; }

    DeltaSink Sink() { return DeltaSink{&FileSink::WriteThunk, this}; }

    // Writes what is gathered; false when this or an earlier write failed.
    bool Flush() {
        if (failed_) return false;
        if (used_ > 0 && file_.Write(buffer_.get(), used_) != platform::kOk) failed_ = true;
        used_ = 0;
        return !failed_;
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;

    static int WriteThunk(void* context, const std::uint8_t* data, std::size_t size) {
        return static_cast<FileSink*>(context)->Write(data, size) ? 0 : -1;
    }

    bool Write(const std::uint8_t* data, std::size_t size) {
        if (failed_) return false;
        if (size > kBufferSize - used_) {
            if (!Flush()) return false;
            if (size >= kBufferSize) {
                if (file_.Write(data, size) != platform::kOk) failed_ = true;
                return !failed_;
            }
        }
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
        return true;
    }

    platform::File& file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace

DeltaResult RunJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                   const std::string& output, CreateFunction create) {
    InstallHeapHooks();
    if (mode != kModeCreate && mode != kModeApply) return kDeltaBadMode;
    if (mode == kModeCreate && !create) return kDeltaBadMode;

    ChunkedFile firstFile;
    ChunkedFile secondFile;
    if (!LoadChunkedFile(first, &firstFile) || !LoadChunkedFile(second, &secondFile)) return kDeltaInputUnreadable;

    ResetProgress(secondFile.TotalSize());
    if (bar) {
        bar->SetRange(0, 65535);
        bar->SetPosition(0);
    }

    (void)platform::RemoveFile(output);
    platform::File out;
    if (out.Open(output, platform::File::Mode::CreateAlways) != platform::kOk) return kDeltaOutputNotCreatable;

    const DeltaResult failed = mode == kModeCreate ? kDeltaCreateFailed : kDeltaApplyFailed;
    DeltaResult result = kDeltaOk;
    FileSink sink(out);
    if (!sink.Ready()) {
        result = failed;  // no room even for the output buffer
    } else {
        if (mode == kModeCreate) {
            if (create(bar, firstFile, secondFile, kMinBlockSize, sink.Sink()) != 0) result = failed;
        } else {
            if (ApplyDelta(bar, firstFile, secondFile, sink.Sink()) != 0) result = failed;
        }
        // What was produced stays in the file on the failure paths as well.
        if (!sink.Flush()) result = failed;
    }
    out.Close();
    return result;
}

DeltaResult RunApplyJob(const std::string& oldPath, const std::string& deltaPath, const std::string& output) {
    return RunJob(kModeApply, nullptr, oldPath, deltaPath, output, nullptr);
}

}  // namespace delta
