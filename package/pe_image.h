// Where the bytes a patch program was built with end: before the certificate table of a signed PE image.
//
// A code signature (Authenticode) goes behind everything else in the file as the
// certificate table, which the image's security directory locates; the package
// trailer then ends just before it. Unsigned images and programs of other systems
// (an ELF patcher) end with the trailer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace package {

// Reads bytes at absolute offsets; false on a short read or any failure.
class RandomAccess {
public:
    virtual ~RandomAccess() = default;
    [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t n) = 0;
};

// The PE facts the reader relies on (Microsoft's PE/COFF layout; fixed by the format).
namespace pe {
constexpr std::uint32_t kNewHeaderPointer = 0x3C;  // e_lfanew in the DOS header
constexpr std::size_t kCoffHeaderSize = 20;        // after the four signature bytes "PE\0\0"
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
// Where the data directories start in the optional header, and where their count stands.
constexpr std::uint32_t kDirectoriesPe32 = 96;
constexpr std::uint32_t kDirectoriesPe32Plus = 112;
constexpr std::uint32_t kSecurityDirectory = 4;  // the fifth entry: file offset and size of the certificate table
constexpr std::uint32_t kDirectoryEntrySize = 8;
// Every certificate entry (WIN_CERTIFICATE) starts on an 8-byte boundary with its length,
// revision 2.0 and type PKCS#7 signed data; the table's start is aligned the same way, and
// a signing tool pads the bytes before it with up to 7 zeros.
constexpr std::uint32_t kCertificateAlignment = 8;
constexpr std::uint32_t kCertificateHeaderSize = 8;
constexpr std::uint16_t kCertificateRevision = 0x0200;
constexpr std::uint16_t kCertificateTypePkcsSignedData = 0x0002;
// More entries than this are no signature any tool writes (nested signatures live inside the first).
constexpr int kMaxCertificates = 8;
}  // namespace pe

enum class PayloadEnd {
    kFound,    // *end: where the trailer must end
    kDamaged,  // a security directory that points anywhere but a sound table at the file's end
};

// The end of the patch program's own bytes in a file of fileSize bytes: the start of the
// certificate table (less its zero padding) when the file is a PE image whose security
// directory names one, the file's end otherwise. Bytes appended behind a signature, a
// table cut short or reaching past the file, and a table of entries that do not fill it
// exactly are damage, never a place to look for a payload.
[[nodiscard]] PayloadEnd FindPayloadEnd(RandomAccess& file, std::uint64_t fileSize, std::uint64_t* end);

}  // namespace package
