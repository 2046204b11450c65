// Reading the package trailer (the patcher's half).
#include "package/trailer.h"

#include <cstring>

#include "platform/byte_cursor.h"
#include "platform/file.h"

namespace package {

// Locates the trailer from the end of a file and decodes its three integers. ReadPackageTrailer
// fills a 25-byte buffer in two reads and passes it to DecodePackageTrailer, which checks the
// marker again because it also accepts tails from other callers.
TrailerResult DecodePackageTrailer(const unsigned char* tail, std::size_t size, PackageTrailer* out) {
    if (size < kMarkerSize || std::memcmp(tail + size - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    if (size < kTrailerSize) return TrailerResult::kNoMarker;
    platform::ByteCursor cursor(tail + size - kTrailerSize, kTrailerSize - kMarkerSize);
    PackageTrailer t;
    t.scriptOffset = cursor.U32();
    t.scriptLength = cursor.U32();
    t.reserved = cursor.U32();
    if (!cursor.ok()) return TrailerResult::kNoMarker;
    *out = t;
    return TrailerResult::kOk;
}

TrailerResult ReadPackageTrailer(const std::string& path, PackageTrailer* out) {
    platform::File f;
    if (f.Open(path, platform::File::Mode::Read) != platform::kOk) return TrailerResult::kCannotOpen;
    std::uint64_t size = 0;
    if (f.Size(&size) != platform::kOk || size < kMarkerSize) return TrailerResult::kNoMarker;
    // Filled back to front: the marker goes to bytes 12 to 24, and the values later to bytes 0 to
    // 11.
    unsigned char tail[kTrailerSize];
    // The marker first: a file that lacks it is left alone after one read.
    if (f.Seek(size - kMarkerSize) != platform::kOk ||
        f.ReadExact(tail + kTrailerSize - kMarkerSize, kMarkerSize) != platform::kOk)
        return TrailerResult::kNoMarker;
    if (std::memcmp(tail + kTrailerSize - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    // The second read takes 12 bytes only, since the marker is already in place behind them. The
    // size test must precede the unsigned subtraction.
    if (size < kTrailerSize || f.Seek(size - kTrailerSize) != platform::kOk ||
        f.ReadExact(tail, kTrailerSize - kMarkerSize) != platform::kOk)
        return TrailerResult::kNoMarker;
    return DecodePackageTrailer(tail, kTrailerSize, out);
}

}  // namespace package
