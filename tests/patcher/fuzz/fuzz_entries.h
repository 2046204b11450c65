// The patcher's fuzzed properties, shared by the libFuzzer programs and the seed replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qzfuzz {

// Any 0..n bytes as the end of a file, and as a whole file (perhaps a signed PE image): the
// trailer reader accepts or refuses, never more.
int Trailer(const std::uint8_t* data, std::size_t size);
// Any bytes as an archive: the member reader ends with a result, writing a bounded output.
int Member(const std::uint8_t* data, std::size_t size);
// Any bytes as patch.ini: every key reads, values stay within 259 bytes.
int Script(const std::uint8_t* data, std::size_t size);

}  // namespace qzfuzz
