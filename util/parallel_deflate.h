// Deflate at level 9 on all cores, as one stream any inflater reads.
#pragma once

#include <cstdint>
#include <string>

namespace util {

// Pieces of this size are compressed independently, each primed with the 32 KiB
// before it, so the stream is the same whatever the number of threads.
constexpr std::size_t kDeflatePiece = std::size_t{1} << 20;

// The raw Deflate stream (no zlib or gzip wrapper) of data at level 9 into *out,
// and the CRC-32 of data into *crc. Data of one piece or less gives exactly what a
// single level-9 deflate of it gives. False when zlib fails or memory runs out.
[[nodiscard]] bool DeflateLevel9(const std::string& data, unsigned threads, std::string* out, std::uint32_t* crc);

}  // namespace util
