// The delta byte format shared by creation and application; every value here is part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace delta {

// A delta is a flat, little-endian byte stream with no trailer, no op count and no
// checksum of its own; it ends where the file ends:
//
//   offset 0, 4 bytes  source fingerprint: ComputeFingerprint of the complete old file
//   offset 4, 4 bytes  source size: length of the old file in bytes
//   offset 8, rest     ops, back to back:
//     OP_INSERT  0x01, count (1 byte), count literal bytes      -> append the literals
//     OP_COPY    0x02, offset (4 bytes), length (4 bytes)       -> append old[offset, offset + length)
//
// Creation writes insert counts from 1 to 255 and no copy shorter than 9 bytes;
// application also accepts count 0 and length 0. Any other op byte is an error.
// A delta of exactly 8 bytes rebuilds an empty file. None of these values may change:
// patchers in the field read deltas written by every builder.
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t OP_INSERT = 0x01;
constexpr std::uint8_t OP_COPY = 0x02;
constexpr std::size_t kInsertHeaderSize = 2;  // op byte and count
constexpr std::size_t kCopyOpSize = 9;        // op byte, offset, length
// The count field is one byte.
constexpr std::size_t kMaxInsertRun = 255;
// A copy op costs 9 bytes; a shorter match is cheaper as literals.
constexpr std::size_t kMinCopyLength = kCopyOpSize;

// Offsets and lengths are 32-bit fields, so no file the engine handles may be longer.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;

// Creation: the old file is cut into blocks of this size (a smaller request is raised to it).
constexpr std::size_t kMinBlockSize = 16;
// A match longer than this many blocks ends the search for a better one.
constexpr std::size_t kLongMatchBlocks = 8;

// Application copies out of the old file in pieces of this size.
constexpr std::size_t kApplyPiece = 512;
// Minimum capacity of a chunk of a loaded file.
constexpr std::size_t kLoadChunkSize = 8192;

// Adler sums are taken modulo this prime; 5552 bytes is the longest run that can be
// summed in 32 bits before reducing.
constexpr std::uint32_t kFingerprintModulus = 65521;

}  // namespace delta
