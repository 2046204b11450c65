// The package trailer: the last 25 bytes of a patch program, which lead the patcher to its payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/pe_image.h"  // RandomAccess
#include "platform/error.h"

namespace package {

// A patch program is: patcher image | script archive | delta archive | trailer.
// The trailer, all integers 32-bit little-endian, fixed for good (every patch
// program ever written carries it):
//
//   offset  size  field
//   0       4     script archive offset: length of the patcher image, where the
//                 script archive starts
//   4       4     script archive length: the delta archive starts at offset + length
//   8       4     reserved: written as 0, ignored by the reader
//   12      13    marker ">QZPATCH_STD<", no terminating zero; the file ends with it
//
// There is no field for the delta archive's length or the file's length.
constexpr char kTrailerMarker[] = ">QZPATCH_STD<";
constexpr std::size_t kMarkerSize = sizeof kTrailerMarker - 1;
constexpr std::size_t kTrailerValuesSize = 8;    // offset and length, written first
constexpr std::size_t kTrailerEndSize = 4 + kMarkerSize;  // reserved word and marker, written second
constexpr std::size_t kTrailerSize = kTrailerValuesSize + kTrailerEndSize;
static_assert(kMarkerSize == 13, "the marker is 13 bytes on disk");
static_assert(kTrailerSize == 25, "the trailer is 25 bytes on disk");

struct PackageTrailer {
    std::uint32_t scriptOffset = 0;
    std::uint32_t scriptLength = 0;
    std::uint32_t reserved = 0;

    // Where the delta archive starts (32-bit arithmetic, as the patcher computes it).
    std::uint32_t DeltaOffset() const { return scriptOffset + scriptLength; }
};

// Writing: the builder's half (qz_package).

// The two steps of writing a trailer: the values, then the reserved word and marker.
// A file holding the values but not yet the marker is not a patch program.
std::array<unsigned char, kTrailerValuesSize> EncodeTrailerValues(std::uint32_t scriptOffset,
                                                                  std::uint32_t scriptLength);
std::array<unsigned char, kTrailerEndSize> EncodeTrailerEnd(std::uint32_t reserved = 0);
// All 25 bytes at once.
std::array<unsigned char, kTrailerSize> EncodePackageTrailer(const PackageTrailer& trailer);

// Appends the 25 trailer bytes to an existing file.
[[nodiscard]] platform::ErrorCode AppendPackageTrailer(const std::string& path, const PackageTrailer& trailer);

// Reading: the patcher's half (qz_package_read).

enum class TrailerResult {
    kOk,
    kCannotOpen,  // the file cannot be opened for reading
    kNoMarker,    // the file does not end with the marker (or is too short): not a patch program
    kDamaged,     // a signed program changed after signing: its certificate table is not where it says
};

// Reads the trailer from the last bytes of a file. tail holds the file's last
// `size` bytes (size may be less than 25 for a short file). Offsets are taken as
// they stand; whether they point at anything is the extraction's business.
[[nodiscard]] TrailerResult DecodePackageTrailer(const unsigned char* tail, std::size_t size, PackageTrailer* out);

// The trailer of a file of fileSize bytes: it ends where the program's own bytes end
// (FindPayloadEnd: before the certificate table of a signed program, at the file's end
// otherwise). The marker is read first, then the three values before it; nothing is scanned.
[[nodiscard]] TrailerResult LocatePackageTrailer(RandomAccess& file, std::uint64_t fileSize, PackageTrailer* out);

// Opens the file read-only and locates its trailer.
[[nodiscard]] TrailerResult ReadPackageTrailer(const std::string& path, PackageTrailer* out);

}  // namespace package
