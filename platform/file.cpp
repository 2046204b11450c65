// The parts of File that do not depend on the system, and the whole-file reads built on it.
#include "platform/file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// Bytes asked for in one read: large enough that a file of a few megabytes takes few calls.
constexpr std::size_t kReadStep = std::size_t{1} << 16;

// The file from its start until its end or until count bytes have come.
ErrorCode ReadUpTo(const std::string& path, std::uint64_t count, std::string* bytes) {
    bytes->clear();
    File file;
    ErrorCode e = file.Open(path, File::Mode::Read);
    if (e != kOk) return e;
    std::string out;
    std::uint64_t size = 0;
    if (file.Size(&size) == kOk) out.reserve(static_cast<std::size_t>(std::min(size, count)));
    while (out.size() < count) {
        const std::size_t used = out.size();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadStep, count - used));
        out.resize(used + want);
        std::size_t got = 0;
        e = file.Read(&out[used], want, &got);
        out.resize(used + got);
        if (e != kOk) return e;
        if (got == 0) break;
    }
    *bytes = std::move(out);
    return kOk;
}

}  // namespace

ErrorCode ReadFileStart(const std::string& path, std::uint64_t count, std::string* bytes) {
    return ReadUpTo(path, count, bytes);
}

ErrorCode ReadWholeFile(const std::string& path, std::uint64_t limit, std::string* bytes) {
    // One byte past the limit tells a file of exactly limit bytes from a larger one.
    const ErrorCode e = ReadUpTo(path, limit == UINT64_MAX ? limit : limit + 1, bytes);
    if (e != kOk || bytes->size() <= limit) return e;
    bytes->clear();
    SetLastError(kErrFileTooLarge);
    return kErrFileTooLarge;
}

// Both backends keep -1 in handle_ for a closed file.
File::~File() { Close(); }

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

ErrorCode File::ReadExact(void* buffer, std::size_t n) {
    std::size_t got = 0;
    const ErrorCode e = Read(buffer, n, &got);
    if (e != kOk) return e;
    if (got == n) return kOk;
    SetLastError(kErrHandleEof);
    return kErrHandleEof;
}

}  // namespace platform
