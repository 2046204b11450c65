// The PE reader that finds where a signed patch program's payload ends (the patcher's half).
#include "package/pe_image.h"

#include "platform/byte_cursor.h"

namespace package {

namespace {

bool ReadU32(RandomAccess& file, std::uint64_t offset, std::uint32_t* value) {
    unsigned char bytes[4];
    if (!file.ReadAt(offset, bytes, sizeof bytes)) return false;
    *value = platform::LoadLe32(bytes);
    return true;
}

// The security directory's entry (offset, size); both 0 when the file is no PE image or
// has no such entry.
bool ReadSecurityDirectory(RandomAccess& file, std::uint64_t fileSize, std::uint32_t* offset, std::uint32_t* size) {
    *offset = *size = 0;
    unsigned char dos[2];
    std::uint32_t header = 0;
    if (fileSize < pe::kNewHeaderPointer + 4 || !file.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z' ||
        !ReadU32(file, pe::kNewHeaderPointer, &header))
        return false;
    // Signature, COFF header and the optional header's first bytes up to the directory count.
    unsigned char head[4 + pe::kCoffHeaderSize + pe::kDirectoriesPe32Plus];
    if (header > fileSize || fileSize - header < sizeof head || !file.ReadAt(header, head, sizeof head)) return false;
    platform::ByteCursor in(head, sizeof head);
    if (in.U32() != 0x00004550u) return false;  // "PE\0\0"
    in.Skip(16);
    const std::uint16_t optionalSize = in.U16();
    in.Skip(2);
    const std::uint16_t magic = in.U16();
    const std::uint32_t directories = magic == pe::kMagicPe32 ? pe::kDirectoriesPe32
                                      : magic == pe::kMagicPe32Plus ? pe::kDirectoriesPe32Plus
                                                                    : 0;
    if (directories == 0) return false;
    in.Seek(4 + pe::kCoffHeaderSize + directories - 4);
    const std::uint32_t count = in.U32();
    const std::uint32_t entry = directories + pe::kSecurityDirectory * pe::kDirectoryEntrySize;
    if (!in.ok() || count <= pe::kSecurityDirectory || optionalSize < entry + pe::kDirectoryEntrySize) return false;
    const std::uint64_t at = std::uint64_t{header} + 4 + pe::kCoffHeaderSize + entry;
    return ReadU32(file, at, offset) && ReadU32(file, at + 4, size);
}

// The entries fill the table exactly, each with a sound header.
bool CertificateTableSound(RandomAccess& file, std::uint32_t offset, std::uint32_t size) {
    std::uint32_t at = 0;
    for (int n = 0; n < pe::kMaxCertificates && at < size; ++n) {
        unsigned char bytes[pe::kCertificateHeaderSize];
        if (size - at < sizeof bytes || !file.ReadAt(std::uint64_t{offset} + at, bytes, sizeof bytes)) return false;
        platform::ByteCursor in(bytes, sizeof bytes);
        const std::uint32_t length = in.U32();
        const std::uint16_t revision = in.U16();
        const std::uint16_t type = in.U16();
        if (length < sizeof bytes || length > size - at || revision != pe::kCertificateRevision ||
            type != pe::kCertificateTypePkcsSignedData)
            return false;
        const std::uint32_t padded = (length + pe::kCertificateAlignment - 1) / pe::kCertificateAlignment *
                                     pe::kCertificateAlignment;
        at = padded > size - at ? size : at + padded;
    }
    return at == size;
}

}  // namespace

PayloadEnd FindPayloadEnd(RandomAccess& file, std::uint64_t fileSize, std::uint64_t* end) {
    std::uint32_t offset = 0, size = 0;
    if (!ReadSecurityDirectory(file, fileSize, &offset, &size) || (offset == 0 && size == 0)) {
        *end = fileSize;
        return PayloadEnd::kFound;
    }
    if (std::uint64_t{offset} + size != fileSize || offset % pe::kCertificateAlignment != 0 ||
        offset < pe::kCertificateAlignment || !CertificateTableSound(file, offset, size))
        return PayloadEnd::kDamaged;
    // The zeros a signing tool put before the table; the trailer never ends in one.
    unsigned char before[pe::kCertificateAlignment - 1];
    if (!file.ReadAt(offset - sizeof before, before, sizeof before)) return PayloadEnd::kDamaged;
    std::uint32_t padding = 0;
    while (padding < sizeof before && before[sizeof before - 1 - padding] == 0) ++padding;
    *end = offset - padding;
    return PayloadEnd::kFound;
}

}  // namespace package
