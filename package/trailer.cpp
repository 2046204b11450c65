// Writing and reading the package trailer.
#include "package/trailer.h"

#include <cstring>

#include "package/byte_cursor.h"
#include "platform/file.h"

namespace package {

// Converts between a PackageTrailer and its 25 bytes, and moves those bytes to and from the end of
// a file. Writing joins the two encoded parts and appends them in one write. Reading fetches the
// marker, then the values, and hands the assembled buffer to DecodePackageTrailer, which fills the
// caller's struct only on success.
std::array<unsigned char, kTrailerValuesSize> EncodeTrailerValues(std::uint32_t scriptOffset,
                                                                  std::uint32_t scriptLength) {
    std::array<unsigned char, kTrailerValuesSize> out {};
    PutU32(&out[0], scriptOffset);
    PutU32(&out[4], scriptLength);
    return out;
}

std::array<unsigned char, kTrailerEndSize> EncodeTrailerEnd(std::uint32_t reserved) {
    std::array<unsigned char, kTrailerEndSize> out {};
    PutU32(&out[0], reserved);
    // kMarkerSize leaves out the literal's terminating zero, so 4 + 13 bytes fill the array
    // exactly.
    std::memcpy(&out[4], kTrailerMarker, kMarkerSize);
    return out;
}

std::array<unsigned char, kTrailerSize> EncodePackageTrailer(const PackageTrailer& trailer) {
    std::array<unsigned char, kTrailerSize> out {};
    const auto values = EncodeTrailerValues(trailer.scriptOffset, trailer.scriptLength);
    const auto end = EncodeTrailerEnd(trailer.reserved);
    std::memcpy(&out[0], values.data(), values.size());
    std::memcpy(&out[kTrailerValuesSize], end.data(), end.size());
    return out;
}

platform::ErrorCode AppendPackageTrailer(const std::string& path, const PackageTrailer& trailer) {
    platform::File f;
    platform::ErrorCode e = f.Open(path, platform::File::Mode::Write);
    if (e != platform::kOk) return e;
    // The reader looks only at the file's end, so the position must be moved there before the
    // write.
    e = f.SeekToEnd();
    if (e != platform::kOk) return e;
    const auto bytes = EncodePackageTrailer(trailer);
    e = f.Write(bytes.data(), bytes.size());
    if (e != platform::kOk) return e;
    // The flush result is returned, so an error that shows up only then still reaches the caller.
    return f.Flush();
}

TrailerResult DecodePackageTrailer(const unsigned char* tail, std::size_t size, PackageTrailer* out) {
    // The size test comes first because the subtraction would wrap for a tail shorter than the
    // marker.
    if (size < kMarkerSize || std::memcmp(tail + size - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    if (size < kTrailerSize) return TrailerResult::kNoMarker;
    // The cursor covers just the three integers: with size 40 it starts at byte 15 and stops at
    // 27, where the marker begins.
    ByteCursor cursor(tail + size - kTrailerSize, kTrailerSize - kMarkerSize);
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
    unsigned char tail[kTrailerSize];
    // The marker first: a file that lacks it is left alone after one read.
    if (f.Seek(size - kMarkerSize) != platform::kOk ||
        f.ReadExact(tail + kTrailerSize - kMarkerSize, kMarkerSize) != platform::kOk)
        return TrailerResult::kNoMarker;
    if (std::memcmp(tail + kTrailerSize - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    // A file of 13 to 24 bytes can hold the marker and still ends here, before size - kTrailerSize
    // could wrap.
    if (size < kTrailerSize || f.Seek(size - kTrailerSize) != platform::kOk ||
        f.ReadExact(tail, kTrailerSize - kMarkerSize) != platform::kOk)
        return TrailerResult::kNoMarker;
    return DecodePackageTrailer(tail, kTrailerSize, out);
}

}  // namespace package
