// Writing the package trailer (the builder's half).
#include "package/trailer.h"

#include <cstring>

#include "platform/file.h"
#include "platform/little_endian.h"

namespace package {

// Encodes the trailer in two parts and appends it to a finished file. EncodePackageTrailer places
// the 8 value bytes before the 17 bytes of reserved word and marker, and AppendPackageTrailer
// writes the joined result, stopping at the first error and returning its code.
std::array<unsigned char, kTrailerValuesSize> EncodeTrailerValues(std::uint32_t scriptOffset,
                                                                  std::uint32_t scriptLength) {
    std::array<unsigned char, kTrailerValuesSize> out {};
    platform::StoreLe32(&out[0], scriptOffset);
    platform::StoreLe32(&out[4], scriptLength);
    return out;
}

std::array<unsigned char, kTrailerEndSize> EncodeTrailerEnd(std::uint32_t reserved) {
    std::array<unsigned char, kTrailerEndSize> out {};
    platform::StoreLe32(&out[0], reserved);
    // The marker must come last, because readers compare the final 13 bytes of the file.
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
    e = f.SeekToEnd();
    if (e != platform::kOk) return e;
    const auto bytes = EncodePackageTrailer(trailer);
    // All 25 bytes go out in one call, so values and marker are not split over separate writes
    // here.
    e = f.Write(bytes.data(), bytes.size());
    if (e != platform::kOk) return e;
    return f.Flush();
}

}  // namespace package
