// The delta engine's public face: job driver, progress bar, cancel check, checksum and version probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace delta {

// A progress bar as the engine sees it. The engine always sets the range 0..65535;
// a job over an empty input ends with the position -1, which the bar clamps.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void SetRange(std::int32_t low, std::int32_t high) = 0;
    virtual void SetPosition(std::int32_t position) = 0;
    // Builder only: let the window handle the events waiting for it.
    virtual void DispatchEvents() {}
};

// The builder's cancel check, polled during creation and application.
class CancelCheck {
public:
    virtual ~CancelCheck() = default;
    virtual bool CancelRequested() = 0;
};

// Installs the process-wide cancel check (nullptr: none, as in the patcher).
void SetCancelCheck(CancelCheck* check);

enum DeltaResult : int {
    kDeltaOk = 0,
    kDeltaBadMode = 1,
    kDeltaInputUnreadable = 2,
    kDeltaCreateFailed = 4,
    kDeltaApplyFailed = 5,
    kDeltaOutputNotCreatable = 10,
};

enum DeltaMode : int { kModeCreate = 1, kModeApply = 2 };

// Mode 1: first = old file, second = new file, output = delta.
// Mode 2: first = old file, second = delta, output = rebuilt new file.
// Any existing output file is replaced; a failed job leaves what it wrote, the
// caller removes it. Inputs longer than 4 GiB - 1 cannot be described by the delta
// format and count as unreadable (2). Only one job may run at a time.
[[nodiscard]] DeltaResult RunDeltaJob(int mode, ProgressBar* bar, const std::string& first, const std::string& second,
                                      const std::string& output);

// Whether the delta applied to the old file gives the new file byte for byte, as mode 2
// followed by a comparison of its output with the new file would tell, but without
// writing that output: the ops are checked as application checks them, then run in
// stretches on all cores, each compared with the new file as it goes. The
// bar moves as in mode 2; only the calling thread moves it and polls the cancel check.
// threads 0 stands for platform::WorkerThreads(). Creation's half of the engine.
[[nodiscard]] bool ProveDelta(ProgressBar* bar, const std::string& oldPath, const std::string& deltaPath,
                              const std::string& newPath, unsigned threads = 0);

// The patcher's driver: always applies, without bar; results 0, 2, 5, 10.
// Links only the application half of the engine (qz_delta_apply).
[[nodiscard]] DeltaResult RunApplyJob(const std::string& oldPath, const std::string& deltaPath, const std::string& output);

// Block sizes of the checksum's read buffer (the value does not depend on them).
constexpr std::size_t kBuilderChecksumBlock = 102402;
constexpr std::size_t kPatcherChecksumBlock = 10240;

// CRC-32 (as in ZIP and zlib) of the whole file into *checksum. Returns 0, or the
// system error code of a failed open with the checksum 0. A read that fails part-way
// leaves the checksum of the bytes read so far. With a bar: range 0..65535, moved
// after every 50th block.
[[nodiscard]] platform::ErrorCode FileChecksum(const std::string& path, ProgressBar* bar, std::uint32_t* checksum,
                                               std::size_t blockSize = kBuilderChecksumBlock);

// MS and LS words of the file's version, from the version resource of a PE image or,
// for a path containing ".tlb", the header of a type library. Returns MS, or -1 when
// there is none (an MS of 0xFFFFFFFF cannot be told from none and also gives -1).
std::int64_t ReadFileVersion(const std::string& path, std::uint32_t* ms, std::uint32_t* ls);
// "" for an empty path, ">Keine<" without a version, else the dotted version.
std::string VersionText(const std::string& path);
// "Version: <VersionText>, Checksumme: 0x<hex>"; the label stays as it is for an empty path.
void FileInfoLabel(const std::string& path, std::string& label);

}  // namespace delta
