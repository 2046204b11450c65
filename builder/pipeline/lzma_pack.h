// The delta archive with an XZ member (ZIP method 95): the smaller download, at the vendor's choice.
//
// The archive has the shape the patcher's member reader takes, as the utility library's
// Deflate archives have: one local member with CRC-32 and both sizes in its local header
// (no data descriptor), then the central directory and its end record. The member is
// named by the file's name and extension, as the utility library names its members.
#pragma once

#include <cstdint>
#include <string>

#include "delta/delta.h"  // delta::ProgressBar

namespace pipeline {

// How the delta member is compressed. The numbers are the builder's settings file's.
enum class DeltaPacking : std::uint32_t {
    kDeflate = 0,  // through the utility library, Deflate level 9 (every patcher reads it)
    kXz = 1,       // LZMA2 in an .xz stream, written here; read by this patcher on
};

// Each block of the stream is compressed by a thread of its own. Larger blocks pack
// tighter (a block starts with an empty dictionary) and give fewer threads work.
constexpr std::uint64_t kXzBlockSize = 32u << 20;

// Writes a new archive at archivePath whose one member is filePath, compressed as XZ at
// level 9 on as many threads as there are processors and blocks (fewer when memory is
// short). The bar shows the bytes read; false when the file cannot be read, the archive
// cannot be written, or the member would be 4 GiB or more. A failed archive is removed.
[[nodiscard]] bool WriteXzArchive(const std::string& archivePath, const std::string& filePath,
                                  delta::ProgressBar& bar);

}  // namespace pipeline
