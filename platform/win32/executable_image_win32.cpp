// The length of a PE image from its headers (the program format of Windows).
#include "platform/executable_image.h"

#include <algorithm>

#include "platform/byte_cursor.h"
#include "platform/file.h"

namespace platform {

namespace {

// The DOS header's pointer to "PE\0\0", the COFF header behind it, then the optional
// header with the data directories and the section table (40 bytes a section). A linker
// puts all of it in the first page of the file.
constexpr std::size_t kHeaderRead = 4096;
constexpr std::size_t kPeHeaderPointer = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kPe32Directories = 96;      // offset of the data directories in PE32
constexpr std::size_t kPe32PlusDirectories = 112;  // and in PE32+
constexpr std::uint32_t kCertificateDirectory = 4;  // its "address" is a file offset

}  // namespace

bool ReadExecutableImageLength(const std::string& path, std::uint64_t* length) {
    File file;
    std::uint8_t b[kHeaderRead];
    std::size_t got = 0;
    if (file.Open(path, File::Mode::Read) != kOk || file.Read(b, sizeof b, &got) != kOk) return false;
    ByteCursor h(b, got);
    if (h.U8() != 'M' || h.U8() != 'Z') return false;
    h.Seek(kPeHeaderPointer);
    const std::size_t pe = h.U32();
    h.Seek(pe);
    if (h.U32() != 0x00004550u) return false;  // "PE\0\0"
    h.Skip(2);
    const std::uint16_t sections = h.U16();
    h.Skip(12);  // time stamp, symbol table (a program shipped stripped has none)
    const std::uint16_t optionalSize = h.U16();
    h.Skip(2);
    const std::size_t optional = h.Position();
    const std::uint16_t magic = h.U16();
    if (!h.ok() || (magic != kPe32Magic && magic != kPe32PlusMagic)) return false;
    const std::size_t directories = optional + (magic == kPe32Magic ? kPe32Directories : kPe32PlusDirectories);
    std::uint64_t end = optional + optionalSize + std::size_t{sections} * kSectionHeaderSize;
    h.Seek(directories - 4);
    if (h.U32() > kCertificateDirectory && directories + 8 * (kCertificateDirectory + 1) <= optional + optionalSize) {
        h.Seek(directories + 8 * kCertificateDirectory);
        const std::uint64_t at = h.U32();
        end = std::max(end, at + h.U32());
    }
    h.Seek(optional + optionalSize);
    for (std::uint16_t i = 0; i < sections; ++i) {
        h.Skip(16);
        const std::uint64_t rawSize = h.U32();
        end = std::max(end, rawSize + h.U32());
        h.Skip(kSectionHeaderSize - 24);
    }
    if (!h.ok()) return false;
    *length = end;
    return true;
}

}  // namespace platform
