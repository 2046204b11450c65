// The patcher image's length from its PE or ELF headers (the patcher's half).
#include "package/image_length.h"

#include <algorithm>
#include <vector>

#include "platform/byte_cursor.h"
#include "platform/file.h"

namespace package {

namespace {

// PE: the DOS header's pointer to "PE\0\0", the COFF header behind it, then the optional
// header with the data directories and the section table (40 bytes a section).
constexpr std::size_t kPeHeaderPointer = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kPe32Directories = 96;      // offset of the data directories in PE32
constexpr std::size_t kPe32PlusDirectories = 112;  // and in PE32+
constexpr std::uint32_t kCertificateDirectory = 4;  // its "address" is a file offset
constexpr std::size_t kCoffSymbolSize = 18;
// ELF: identification, then (64-bit) e_phoff at 0x20, e_shoff at 0x28, the entry sizes
// and counts at 0x36; (32-bit) e_phoff at 0x1C, e_shoff at 0x20, sizes and counts at 0x2A.
constexpr std::uint8_t kElfClass32 = 1;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kElfLittleEndian = 1;
constexpr std::uint32_t kSectionNoBits = 8;  // SHT_NOBITS: takes no room in the file
// Header tables larger than this are no patcher's.
constexpr std::size_t kMaxTable = std::size_t{1} << 20;

class Reader {
public:
    explicit Reader(platform::File& file, std::uint64_t size) : file_(file), size_(size) {}
    // n bytes at offset, or false when they are not all in the file.
    bool At(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) {
        if (offset > size_ || n > size_ - offset || n > kMaxTable) return false;
        out->resize(n);
        return file_.Seek(offset) == platform::kOk && (n == 0 || file_.ReadExact(out->data(), n) == platform::kOk);
    }
    std::uint64_t Size() const { return size_; }

private:
    platform::File& file_;
    std::uint64_t size_;
};

std::uint64_t U64(platform::ByteCursor& c) {
    const std::uint64_t low = c.U32();
    return low | std::uint64_t{c.U32()} << 32;
}

bool PeLength(Reader& in, std::uint64_t* length) {
    std::vector<std::uint8_t> b;
    if (!in.At(kPeHeaderPointer, 4, &b)) return false;
    platform::ByteCursor pointer(b.data(), b.size());
    const std::uint32_t pe = pointer.U32();
    if (!in.At(pe, 4 + kCoffHeaderSize, &b) || b[0] != 'P' || b[1] != 'E' || b[2] != 0 || b[3] != 0) return false;
    platform::ByteCursor coff(b.data(), b.size());
    coff.Seek(4 + 2);
    const std::uint16_t sections = coff.U16();
    coff.Skip(4);
    const std::uint32_t symbols = coff.U32();
    const std::uint32_t symbolCount = coff.U32();
    const std::uint16_t optionalSize = coff.U16();
    const std::uint64_t optionalAt = std::uint64_t{pe} + 4 + kCoffHeaderSize;
    if (!in.At(optionalAt, optionalSize + std::size_t{sections} * kSectionHeaderSize, &b)) return false;
    platform::ByteCursor header(b.data(), b.size());
    std::uint64_t end = optionalAt + b.size();
    const std::uint16_t magic = header.U16();
    if (magic != kPe32Magic && magic != kPe32PlusMagic) return false;
    const std::size_t directories = magic == kPe32Magic ? kPe32Directories : kPe32PlusDirectories;
    header.Seek(directories - 4);
    if (header.U32() > kCertificateDirectory && directories + 8 * (kCertificateDirectory + 1) <= optionalSize) {
        header.Seek(directories + 8 * kCertificateDirectory);
        const std::uint64_t at = header.U32();
        end = std::max(end, at + header.U32());
    }
    header.Seek(optionalSize);
    for (std::uint16_t i = 0; i < sections; ++i) {
        header.Skip(16);
        const std::uint64_t rawSize = header.U32();
        end = std::max(end, rawSize + header.U32());
        header.Skip(kSectionHeaderSize - 24);
    }
    if (!header.ok()) return false;
    if (symbols != 0) {
        // The string table follows the symbols; its first word is its length.
        const std::uint64_t strings = std::uint64_t{symbols} + std::uint64_t{symbolCount} * kCoffSymbolSize;
        end = std::max(end, strings);
        if (in.At(strings, 4, &b)) {
            platform::ByteCursor table(b.data(), b.size());
            end = std::max(end, strings + table.U32());
        }
    }
    *length = end;
    return true;
}

bool ElfLength(Reader& in, const std::vector<std::uint8_t>& ident, std::uint64_t* length) {
    const bool wide = ident[4] == kElfClass64;
    if ((!wide && ident[4] != kElfClass32) || ident[5] != kElfLittleEndian) return false;
    std::vector<std::uint8_t> b;
    if (!in.At(0, wide ? 64 : 52, &b)) return false;
    platform::ByteCursor h(b.data(), b.size());
    h.Seek(wide ? 0x20 : 0x1C);
    const std::uint64_t phoff = wide ? U64(h) : h.U32();
    const std::uint64_t shoff = wide ? U64(h) : h.U32();
    h.Seek(wide ? 0x36 : 0x2A);
    const std::uint16_t phentsize = h.U16(), phnum = h.U16(), shentsize = h.U16(), shnum = h.U16();
    if (!h.ok()) return false;
    std::uint64_t end = b.size();
    if (phnum != 0) {
        if (phentsize < (wide ? 56u : 32u) || !in.At(phoff, std::size_t{phnum} * phentsize, &b)) return false;
        end = std::max(end, phoff + b.size());
        for (std::uint16_t i = 0; i < phnum; ++i) {
            platform::ByteCursor p(b.data() + std::size_t{i} * phentsize, phentsize);
            p.Seek(wide ? 8 : 4);
            const std::uint64_t offset = wide ? U64(p) : p.U32();
            p.Seek(wide ? 0x20 : 0x10);
            end = std::max(end, offset + (wide ? U64(p) : p.U32()));
        }
    }
    if (shnum != 0) {
        if (shentsize < (wide ? 64u : 40u) || !in.At(shoff, std::size_t{shnum} * shentsize, &b)) return false;
        end = std::max(end, shoff + b.size());
        for (std::uint16_t i = 0; i < shnum; ++i) {
            platform::ByteCursor s(b.data() + std::size_t{i} * shentsize, shentsize);
            s.Seek(4);
            const std::uint32_t type = s.U32();
            s.Seek(wide ? 0x18 : 0x10);
            const std::uint64_t offset = wide ? U64(s) : s.U32();
            const std::uint64_t size = wide ? U64(s) : s.U32();
            if (type != kSectionNoBits) end = std::max(end, offset + size);
        }
    }
    *length = end;
    return true;
}

}  // namespace

bool ReadImageLength(const std::string& path, std::uint64_t* length) {
    platform::File file;
    std::uint64_t size = 0;
    if (file.Open(path, platform::File::Mode::Read) != platform::kOk || file.Size(&size) != platform::kOk)
        return false;
    Reader in(file, size);
    std::vector<std::uint8_t> ident;
    if (!in.At(0, 16, &ident)) return false;
    if (ident[0] == 'M' && ident[1] == 'Z') return PeLength(in, length);
    if (ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F') return ElfLength(in, ident, length);
    return false;
}

}  // namespace package
