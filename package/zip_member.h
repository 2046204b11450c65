// The ZIP facts that the builder's own archive writer and the patcher's member reader
// share. Values of the ZIP format (PKWARE's APPNOTE); they never change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace package {

constexpr std::uint32_t kZipLocalHeaderSignature = 0x04034B50u;  // "PK\3\4"
constexpr std::size_t kZipLocalHeaderSize = 30;                   // up to the name
constexpr std::uint16_t kZipMethodStored = 0;
constexpr std::uint16_t kZipMethodDeflate = 8;
// An .xz stream (LZMA2): the vendor's choice for the smallest download.
constexpr std::uint16_t kZipMethodXz = 95;

}  // namespace package
