// Reads the one ZIP member that starts an archive inside the patch program, and inflates
// (or, for an XZ member, decompresses) it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "package/zip_member.h"

namespace patcher {

// Where the member's bytes come from: the patch program, positioned at the member.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; *got is 0 at the end. False on a read error.
    virtual bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) = 0;
};

// Where the member's content goes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const unsigned char* data, std::size_t n) = 0;
};

// The boxes the reader itself shows ("Packmodus unbekannt!", the length message).
class ReaderNotices {
public:
    virtual ~ReaderNotices() = default;
    virtual void Warn(const std::string& text) = 0;
};

// Local file header, as far as the reader looks at it. Offsets are part of the ZIP format.
constexpr std::uint32_t kLocalHeaderSignature = package::kZipLocalHeaderSignature;
constexpr std::size_t kLocalHeaderSize = package::kZipLocalHeaderSize;
constexpr std::size_t kOffsetFlags = 6;        // low byte of the general purpose flags
constexpr std::size_t kOffsetMethod = 8;       // low byte of the compression method
constexpr std::size_t kOffsetCrc = 14;
constexpr std::size_t kOffsetCompressedSize = 18;
constexpr std::size_t kOffsetSize = 22;
constexpr std::size_t kOffsetNameLength = 26;
constexpr std::size_t kOffsetExtraLength = 28;
constexpr std::size_t kDataDescriptorSize = 16;  // signature, CRC-32, compressed size, size
constexpr unsigned kFlagEncrypted = 0x01;
constexpr unsigned kFlagDataDescriptor = 0x08;
constexpr unsigned kMethodStored = package::kZipMethodStored;
constexpr unsigned kMethodDeflate = package::kZipMethodDeflate;
constexpr unsigned kMethodXz = package::kZipMethodXz;  // read through liblzma
// The XZ decoder's memory is refused beyond this (the builder's dictionaries are far smaller).
constexpr std::uint64_t kXzMemoryLimit = 256u << 20;
// Blocks are decoded on threads of their own while they take no more than this together
// (and no more than a quarter of the machine's memory).
constexpr std::uint64_t kXzThreadsMemoryLimit = 1024u << 20;

// Input is read in pieces of this size; the whole local header must lie in the first one.
constexpr std::size_t kInputBufferSize = 32768;
// Output is written in pieces of at most this size (the Deflate window).
constexpr std::size_t kOutputBufferSize = 32768;
static_assert(kInputBufferSize >= kLocalHeaderSize + kDataDescriptorSize, "header and descriptor fit one fill");

// Lines that go to the diagnostics for an incomplete code set of a dynamic block.
constexpr char kDiagnosticLiteralSet[] = " Error 12";
constexpr char kDiagnosticDistanceSet[] = " Error 13";
constexpr char kTextUnknownMethod[] = "Packmodus unbekannt!";
constexpr char kTextLengthError[] = "invalid compressed data--length error";

enum class MemberResult {
    kOk,
    kNoLocalHeader,    // not a local header: "Packmodus unbekannt!" was shown
    kBadHeader,        // header beyond the first fill, method other than 0, 8 or 95, encrypted
    kBadStoredSizes,   // stored member whose two sizes differ
    kCorruptData,      // the Deflate or XZ stream cannot be decoded
    kTruncated,        // the input ended before the member was complete
    kCrcMismatch,
    kSecondMember,     // another local header follows: an archive holds one member here
    kReadError,
    kWriteError,
    kOutOfMemory,
};

// Reads one member from source into sink. Decoder diagnostics are appended to
// *diagnostics as lines ending in '\n'. A size that differs from the expected one
// shows kTextLengthError through notices and does not fail by itself.
[[nodiscard]] MemberResult ReadMember(ByteSource& source, ByteSink& sink, ReaderNotices& notices,
                                      std::string* diagnostics);

}  // namespace patcher
