// Deflate on all cores, as one stream any inflater reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// Pieces of this size are compressed independently, so the stream is the same
// whatever the number of threads.
constexpr std::size_t kDeflatePiece = std::size_t{1} << 20;

// The raw Deflate stream (no zlib or gzip wrapper) of data into *out, at least as
// small as zlib's level 9 on program files and deltas, and the CRC-32 of data into
// *crc. False when compressing fails or memory runs out.
[[nodiscard]] bool DeflateInPieces(const std::string& data, unsigned threads, std::string* out, std::uint32_t* crc);

}  // namespace util
