// The length of an ELF image from its headers (the program format of posix systems).
#include "platform/executable_image.h"

#include <algorithm>
#include <vector>

#include "platform/byte_cursor.h"
#include "platform/file.h"

namespace platform {

namespace {

// Header tables larger than this are no program's of ours.
constexpr std::size_t kMaxTable = std::size_t{1} << 20;

// ELF: identification, then (64-bit) e_phoff at 0x20, e_shoff at 0x28, the entry sizes
// and counts at 0x36; (32-bit) e_phoff at 0x1C, e_shoff at 0x20, sizes and counts at 0x2A.
constexpr std::uint8_t kElfClass32 = 1;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kElfLittleEndian = 1;
constexpr std::uint32_t kSectionNoBits = 8;  // SHT_NOBITS: takes no room in the file

class Reader {
public:
    explicit Reader(File& file, std::uint64_t size) : file_(file), size_(size) {}
    // n bytes at offset, or false when they are not all in the file.
    bool At(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) {
        if (offset > size_ || n > size_ - offset || n > kMaxTable) return false;
        out->resize(n);
        return file_.Seek(offset) == kOk && (n == 0 || file_.ReadExact(out->data(), n) == kOk);
    }
    std::uint64_t Size() const { return size_; }

private:
    File& file_;
    std::uint64_t size_;
};

std::uint64_t U64(ByteCursor& c) {
    const std::uint64_t low = c.U32();
    return low | std::uint64_t{c.U32()} << 32;
}

bool ElfLength(Reader& in, const std::vector<std::uint8_t>& ident, std::uint64_t* length) {
    const bool wide = ident[4] == kElfClass64;
    if ((!wide && ident[4] != kElfClass32) || ident[5] != kElfLittleEndian) return false;
    std::vector<std::uint8_t> b;
    if (!in.At(0, wide ? 64 : 52, &b)) return false;
    ByteCursor h(b.data(), b.size());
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
            ByteCursor p(b.data() + std::size_t{i} * phentsize, phentsize);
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
            ByteCursor s(b.data() + std::size_t{i} * shentsize, shentsize);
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

bool ReadExecutableImageLength(const std::string& path, std::uint64_t* length) {
    File file;
    std::uint64_t size = 0;
    if (file.Open(path, File::Mode::Read) != kOk || file.Size(&size) != kOk) return false;
    Reader in(file, size);
    std::vector<std::uint8_t> ident;
    if (!in.At(0, 16, &ident)) return false;
    return ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F' && ElfLength(in, ident, length);
}

}  // namespace platform
