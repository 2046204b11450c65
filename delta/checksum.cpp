// FileChecksum: CRC-32 of a whole file, streamed through one buffer.
#include <memory>
#include <new>

#include <zlib.h>  // crc32_z: the ZIP/zlib CRC-32

#include "delta/delta.h"
#include "platform/file.h"

namespace delta {

namespace {

// The bar moves after every this many blocks.
constexpr unsigned kBlocksPerBarStep = 50;

}  // namespace

// The checksum is zeroed before anything can fail, so a failed open or allocation leaves 0 behind.
// A null bar turns progress off, and a block size of 0 selects the default.
platform::ErrorCode FileChecksum(const std::string& path, ProgressBar* bar, std::uint32_t* checksum,
                                 std::size_t blockSize) {
    *checksum = 0;
    if (blockSize == 0) blockSize = kBuilderChecksumBlock;
    if (bar) {
        bar->SetRange(0, 65535);
        bar->SetPosition(0);
    }
    platform::File in;
    const platform::ErrorCode opened = in.Open(path, platform::File::Mode::Read);
    if (opened != platform::kOk) return opened;
    std::uint64_t size = 0;
    // An unknown size costs only the progress display: 0 keeps the loop below from dividing by it.
    if (in.Size(&size) != platform::kOk) size = 0;

    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[blockSize]);
    if (!buffer) return platform::kErrNotEnoughMemory;
    uLong crc = crc32_z(0, nullptr, 0);
    std::uint64_t done = 0;
    unsigned blocks = 0;
    for (;;) {
        std::size_t got = 0;
        if (in.Read(buffer.get(), blockSize, &got) != platform::kOk || got == 0) break;
        crc = crc32_z(crc, buffer.get(), got);
        done += got;
        if (bar && ++blocks % kBlocksPerBarStep == 0 && size > 0) {
            // Adding half the size rounds to the nearest step: 500 of 1000 bytes gives 32768000 /
            // 1000 = 32768. The clamp covers a file that grew after its size was taken.
            const std::uint64_t scaled = (done * 65535 + size / 2) / size;
            bar->SetPosition(static_cast<std::int32_t>(scaled > 65535 ? 65535 : scaled));
        }
    }
    *checksum = static_cast<std::uint32_t>(crc);
    return platform::kOk;
}

}  // namespace delta
