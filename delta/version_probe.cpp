// PE version resources and type-library headers, read field by field with every offset checked.
#include "delta/version_probe.h"

#include "platform/byte_cursor.h"
#include "platform/text.h"  // AsciiUpper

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
// A type library travels in an image as resource "TYPELIB" 1, where the system's
// type-library loader looks for it.
constexpr char kTypeLibResourceType[] = "TYPELIB";
constexpr std::uint32_t kTypeLibResourceId = 1;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kNamedEntryBit = 0x80000000u;
// Language ids the lookup tries after the neutral one and the caller's.
constexpr std::uint32_t kLanguageNeutral = 0x0000;
constexpr std::uint32_t kLanguageEnglishUs = 0x0409;
constexpr std::uint32_t kLanguageUserDefault = 0x0400;
constexpr std::uint32_t kLanguageSystemDefault = 0x0800;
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

// Whether a directory entry is named `name` (an ASCII text, compared without regard to
// case, as the system compares resource names).
bool EntryIsNamed(PeImage& image, std::uint32_t resourceRva, const DirectoryEntry& entry, const char* name) {
    if (!(entry.name & kNamedEntryBit)) return false;
    const std::uint64_t rva = std::uint64_t{resourceRva} + (entry.name & ~kNamedEntryBit);
    std::size_t length = 0;
    while (name[length]) ++length;
    std::vector<std::uint8_t> text;
    if (rva > 0xFFFFFFFFu || !image.Read(static_cast<std::uint32_t>(rva), 2 + 2 * length, &text)) return false;
    ByteCursor t(text.data(), text.size());
    if (t.U16() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t c = t.U16();
        if (c > 0xFF || platform::AsciiUpper(static_cast<char>(c)) != platform::AsciiUpper(name[i])) return false;
    }
    return t.ok();
}

const DirectoryEntry* EntryWithId(const std::vector<DirectoryEntry>& entries, std::uint32_t id) {
    for (const DirectoryEntry& e : entries)
        if (!(e.name & kNamedEntryBit) && e.name == id) return &e;
    return nullptr;
}

// The language the system's resource lookup takes when asked for the neutral language:
// neutral, the caller's language, English (US), the user default (neutral with the
// default sublanguage), any other language (the first in the directory), and last
// the system default.
const DirectoryEntry* PickLanguage(const std::vector<DirectoryEntry>& languages, std::uint16_t preferred) {
    const std::uint32_t order[] = {kLanguageNeutral, preferred, kLanguageEnglishUs, kLanguageUserDefault};
    for (std::size_t i = 0; i < sizeof order / sizeof order[0]; ++i) {
        if (i == 1 && preferred == kLanguageNeutral) continue;
        if (const DirectoryEntry* e = EntryWithId(languages, order[i])) return e;
    }
    for (const DirectoryEntry& e : languages)
        if (e.name != kLanguageSystemDefault) return &e;
    return EntryWithId(languages, kLanguageSystemDefault);
}

struct ResourceData {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

// The data of resource `id` of a type given by its id or, when typeName is set, its
// name, in the language PickLanguage takes. False when the image has no such resource.
bool FindResourceData(PeImage& image, std::uint32_t resourceRva, std::uint32_t typeId, const char* typeName,
                      std::uint32_t id, std::uint16_t preferredLanguage, ResourceData* out) {
    std::vector<DirectoryEntry> entries;
    if (!ReadDirectory(image, resourceRva, 0, &entries)) return false;
    const DirectoryEntry* type = nullptr;
    for (const DirectoryEntry& e : entries) {
        if (typeName ? EntryIsNamed(image, resourceRva, e, typeName) : !(e.name & kNamedEntryBit) && e.name == typeId) {
            type = &e;
            break;
        }
    }
    if (!type || !(type->target & kSubdirectoryBit)) return false;
    const std::uint32_t typeTable = type->target & ~kSubdirectoryBit;
    if (!ReadDirectory(image, resourceRva, typeTable, &entries)) return false;
    const DirectoryEntry* name = EntryWithId(entries, id);
    if (!name || !(name->target & kSubdirectoryBit)) return false;
    const std::uint32_t nameTable = name->target & ~kSubdirectoryBit;
    if (!ReadDirectory(image, resourceRva, nameTable, &entries)) return false;
    const DirectoryEntry* language = PickLanguage(entries, preferredLanguage);
    if (!language || (language->target & kSubdirectoryBit)) return false;

    std::vector<std::uint8_t> dataEntry;
    const std::uint64_t dataEntryRva = std::uint64_t{resourceRva} + language->target;
    if (dataEntryRva > 0xFFFFFFFFu || !image.Read(static_cast<std::uint32_t>(dataEntryRva), 16, &dataEntry))
        return false;
    ByteCursor de(dataEntry.data(), dataEntry.size());
    out->rva = de.U32();
    out->size = de.U32();
    return de.ok();
}

// Major and minor version from the header of a type library in MSFT format.
bool ReadMsftVersion(ByteSource& file, std::uint16_t* major, std::uint16_t* minor) {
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

}  // namespace

bool MemoryByteSource::ReadAt(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) {
    if (offset > size_ || n > size_ - offset) return false;
    out->assign(data_ + offset, data_ + offset + n);
    return true;
}

PeVersion ReadPeVersion(ByteSource& source, std::uint32_t* ms, std::uint32_t* ls, std::uint16_t preferredLanguage) {
    PeImage image(source);
    std::uint32_t resourceRva = 0;
    if (!image.Open(&resourceRva)) return PeVersion::kNoResource;

    // VS_VERSION_INFO (id 1) only, as the system's version functions read it.
    ResourceData data;
    if (!FindResourceData(image, resourceRva, kRtVersion, nullptr, kVersionInfoId, preferredLanguage, &data))
        return PeVersion::kNoResource;
    const std::uint32_t dataRva = data.rva;
    const std::uint32_t dataSize = data.size;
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

bool ReadTypeLibVersion(ByteSource& file, std::uint16_t* major, std::uint16_t* minor, std::uint16_t preferredLanguage) {
    if (ReadMsftVersion(file, major, minor)) return true;
    // An image that carries the type library as a resource.
    PeImage image(file);
    std::uint32_t resourceRva = 0;
    ResourceData data;
    if (!image.Open(&resourceRva) ||
        !FindResourceData(image, resourceRva, 0, kTypeLibResourceType, kTypeLibResourceId, preferredLanguage, &data))
        return false;
    std::vector<std::uint8_t> header;
    if (data.size < kTypeLibVersionOffset + 4 || !image.Read(data.rva, kTypeLibVersionOffset + 4, &header)) return false;
    MemoryByteSource embedded(header.data(), header.size());
    return ReadMsftVersion(embedded, major, minor);
}

}  // namespace delta
