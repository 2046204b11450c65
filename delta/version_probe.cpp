// PE version resources and type-library headers, read field by field with every offset checked.
#include "delta/version_probe.h"

#include "platform/byte_cursor.h"

namespace delta {

namespace {

using platform::ByteCursor;

constexpr std::uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVersionInfoId = 1;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kCoffHeaderSize = 20;
// wLength of a VS_VERSIONINFO is 16 bits: nothing of interest lies further in.
constexpr std::size_t kMaxVersionInfo = 0x10000;
constexpr std::uint32_t kTypeLibMagic = 0x5446534D;  // "MSFT"
constexpr std::size_t kTypeLibVersionOffset = 0x18;

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

class PeImage {
public:
    explicit PeImage(ByteSource& source) : source_(source) {}

    // Reads the headers and the section table; false when this is no PE image.
    bool Open(std::uint32_t* resourceRva) {
        std::vector<std::uint8_t> dos;
        if (!source_.ReadAt(0, 64, &dos)) return false;
        ByteCursor d(dos.data(), dos.size());
        if (d.U16() != kDosMagic) return false;
        d.Seek(0x3C);
        const std::uint32_t peOffset = d.U32();

        std::vector<std::uint8_t> nt;
        if (!source_.ReadAt(peOffset, 4 + kCoffHeaderSize, &nt)) return false;
        ByteCursor c(nt.data(), nt.size());
        if (c.U32() != kPeSignature) return false;
        c.Skip(2);  // machine
        const std::uint16_t sectionCount = c.U16();
        c.Skip(12);  // time stamp, symbol table, symbol count
        const std::uint16_t optionalSize = c.U16();
        if (!c.ok()) return false;

        const std::uint64_t optionalOffset = std::uint64_t{peOffset} + 4 + kCoffHeaderSize;
        std::vector<std::uint8_t> opt;
        if (!source_.ReadAt(optionalOffset, optionalSize, &opt)) return false;
        ByteCursor o(opt.data(), opt.size());
        const std::uint16_t magic = o.U16();
        std::size_t countAt = 0;
        if (magic == kPe32Magic) {
            countAt = 92;
        } else if (magic == kPe32PlusMagic) {
            countAt = 108;
        } else {
            return false;
        }
        o.Seek(countAt);
        const std::uint32_t directoryCount = o.U32();
        if (!o.ok() || directoryCount <= kResourceDirectoryIndex) return false;
        o.Skip(kResourceDirectoryIndex * 8);
        *resourceRva = o.U32();
        const std::uint32_t resourceSize = o.U32();
        if (!o.ok() || *resourceRva == 0 || resourceSize == 0) return false;

        std::vector<std::uint8_t> table;
        if (!source_.ReadAt(optionalOffset + optionalSize, sectionCount * kSectionHeaderSize, &table)) return false;
        ByteCursor s(table.data(), table.size());
        sections_.reserve(sectionCount);
        for (std::uint16_t i = 0; i < sectionCount; ++i) {
            s.Seek(i * kSectionHeaderSize + 8);
            Section sec{};
            sec.virtualSize = s.U32();
            sec.virtualAddress = s.U32();
            sec.rawSize = s.U32();
            sec.rawOffset = s.U32();
            sections_.push_back(sec);
        }
        return s.ok();
    }

    // File offset of n bytes at an address of the loaded image; false when they do not
    // lie inside the raw data of one section.
    bool Map(std::uint32_t rva, std::uint64_t n, std::uint64_t* offset) const {
        for (const Section& sec : sections_) {
            if (rva < sec.virtualAddress) continue;
            const std::uint64_t into = rva - sec.virtualAddress;
            if (into + n > sec.rawSize) continue;
            *offset = sec.rawOffset + into;
            return true;
        }
        return false;
    }

    bool Read(std::uint32_t rva, std::size_t n, std::vector<std::uint8_t>* out) {
        std::uint64_t offset = 0;
        return Map(rva, n, &offset) && source_.ReadAt(offset, n, out);
    }

private:
    ByteSource& source_;
    std::vector<Section> sections_;
};

struct DirectoryEntry {
    std::uint32_t name;
    std::uint32_t target;
};

// The entries of the resource directory at `at` (an offset into the resource section).
bool ReadDirectory(PeImage& image, std::uint32_t resourceRva, std::uint32_t at, std::vector<DirectoryEntry>* entries) {
    const std::uint64_t rva = std::uint64_t{resourceRva} + at;
    if (rva > 0xFFFFFFFFu) return false;
    std::vector<std::uint8_t> head;
    if (!image.Read(static_cast<std::uint32_t>(rva), 16, &head)) return false;
    ByteCursor h(head.data(), head.size());
    h.Seek(12);
    const std::size_t count = std::size_t{h.U16()} + h.U16();
    std::vector<std::uint8_t> raw;
    if (count == 0 || rva + 16 > 0xFFFFFFFFu) return false;
    if (!image.Read(static_cast<std::uint32_t>(rva + 16), count * 8, &raw)) return false;
    ByteCursor e(raw.data(), raw.size());
    entries->clear();
    for (std::size_t i = 0; i < count; ++i) {
        DirectoryEntry entry{};
        entry.name = e.U32();
        entry.target = e.U32();
        entries->push_back(entry);
    }
    return e.ok();
}

}  // namespace

bool MemoryByteSource::ReadAt(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) {
    if (offset > size_ || n > size_ - offset) return false;
    out->assign(data_ + offset, data_ + offset + n);
    return true;
}

PeVersion ReadPeVersion(ByteSource& source, std::uint32_t* ms, std::uint32_t* ls) {
    PeImage image(source);
    std::uint32_t resourceRva = 0;
    if (!image.Open(&resourceRva)) return PeVersion::kNoResource;

    // Type, then name (VS_VERSION_INFO, id 1, or else the first), then the first language.
    std::vector<DirectoryEntry> entries;
    if (!ReadDirectory(image, resourceRva, 0, &entries)) return PeVersion::kNoResource;
    const DirectoryEntry* type = nullptr;
    for (const DirectoryEntry& e : entries)
        if (e.name == kRtVersion) type = &e;
    if (!type || !(type->target & kSubdirectoryBit)) return PeVersion::kNoResource;
    if (!ReadDirectory(image, resourceRva, type->target & ~kSubdirectoryBit, &entries)) return PeVersion::kNoResource;
    DirectoryEntry name = entries.front();
    for (const DirectoryEntry& e : entries)
        if (e.name == kVersionInfoId) name = e;
    if (!(name.target & kSubdirectoryBit)) return PeVersion::kNoResource;
    if (!ReadDirectory(image, resourceRva, name.target & ~kSubdirectoryBit, &entries)) return PeVersion::kNoResource;
    const DirectoryEntry language = entries.front();
    if (language.target & kSubdirectoryBit) return PeVersion::kNoResource;

    std::vector<std::uint8_t> dataEntry;
    const std::uint64_t dataEntryRva = std::uint64_t{resourceRva} + language.target;
    if (dataEntryRva > 0xFFFFFFFFu || !image.Read(static_cast<std::uint32_t>(dataEntryRva), 16, &dataEntry))
        return PeVersion::kNoResource;
    ByteCursor de(dataEntry.data(), dataEntry.size());
    const std::uint32_t dataRva = de.U32();
    const std::uint32_t dataSize = de.U32();
    if (dataSize == 0) return PeVersion::kNoResource;

    // VS_VERSIONINFO: wLength, wValueLength, wType, the key in UTF-16 up to its zero,
    // padding to a multiple of 4, then VS_FIXEDFILEINFO.
    std::vector<std::uint8_t> info;
    const std::size_t want = dataSize < kMaxVersionInfo ? dataSize : kMaxVersionInfo;
    if (!image.Read(dataRva, want, &info)) return PeVersion::kUnreadable;
    ByteCursor v(info.data(), info.size());
    const std::uint16_t length = v.U16();
    const std::uint16_t valueLength = v.U16();
    v.Skip(2);  // wType
    while (v.ok() && v.U16() != 0) {
    }
    v.Seek((v.Position() + 3) & ~std::size_t{3});
    if (!v.ok() || valueLength < kFixedInfoSize || length > info.size() || v.Position() + kFixedInfoSize > length)
        return PeVersion::kUnreadable;
    if (v.U32() != kFixedInfoSignature) return PeVersion::kUnreadable;
    v.Skip(4);  // dwStrucVersion
    const std::uint32_t fileMs = v.U32();
    const std::uint32_t fileLs = v.U32();
    if (!v.ok()) return PeVersion::kUnreadable;
    *ms = fileMs;
    *ls = fileLs;
    return PeVersion::kFound;
}

bool ReadTypeLibVersion(ByteSource& file, std::uint16_t* major, std::uint16_t* minor) {
    std::vector<std::uint8_t> header;
    if (!file.ReadAt(0, kTypeLibVersionOffset + 4, &header)) return false;
    ByteCursor h(header.data(), header.size());
    if (h.U32() != kTypeLibMagic) return false;
    h.Seek(kTypeLibVersionOffset);
    const std::uint32_t version = h.U32();  // major in the low word, minor in the high word
    if (!h.ok()) return false;
    *major = static_cast<std::uint16_t>(version & 0xFFFF);
    *minor = static_cast<std::uint16_t>(version >> 16);
    return true;
}

}  // namespace delta
