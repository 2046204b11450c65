// Reading the package trailer (the patcher's half).
#include "package/trailer.h"

#include <cstring>

#include "platform/byte_cursor.h"
#include "platform/file.h"

namespace package {

namespace {

class FileAccess : public RandomAccess {
public:
    explicit FileAccess(platform::File& file) : file_(file) {}
    bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t n) override {
        return file_.Seek(offset) == platform::kOk && file_.ReadExact(out, n) == platform::kOk;
    }

private:
    platform::File& file_;
};

}  // namespace

// Locates the trailer from the end of a file and decodes its three integers. ReadPackageTrailer
// fills a 25-byte buffer in two reads and passes it to DecodePackageTrailer, which checks the
// marker again because it also accepts tails from other callers.
TrailerResult DecodePackageTrailer(const unsigned char* tail, std::size_t size, PackageTrailer* out) {
    if (size < kMarkerSize || std::memcmp(tail + size - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    if (size < kTrailerSize) return TrailerResult::kNoMarker;
    platform::ByteCursor cursor(tail + size - kTrailerSize, kTrailerSize - kMarkerSize);
    PackageTrailer t;
    t.scriptOffset = cursor.U32();
    t.scriptLength = cursor.U32();
    t.reserved = cursor.U32();
    if (!cursor.ok()) return TrailerResult::kNoMarker;
    *out = t;
    return TrailerResult::kOk;
}

TrailerResult LocatePackageTrailer(RandomAccess& file, std::uint64_t fileSize, PackageTrailer* out) {
    std::uint64_t end = 0;
    if (FindPayloadEnd(file, fileSize, &end) != PayloadEnd::kFound) return TrailerResult::kDamaged;
    unsigned char tail[kTrailerSize];
    // The marker first: a file that lacks it is left alone after one read.
    if (end < kMarkerSize || !file.ReadAt(end - kMarkerSize, tail + kTrailerSize - kMarkerSize, kMarkerSize))
        return TrailerResult::kNoMarker;
    if (std::memcmp(tail + kTrailerSize - kMarkerSize, kTrailerMarker, kMarkerSize) != 0)
        return TrailerResult::kNoMarker;
    if (end < kTrailerSize || !file.ReadAt(end - kTrailerSize, tail, kTrailerSize - kMarkerSize))
        return TrailerResult::kNoMarker;
    return DecodePackageTrailer(tail, kTrailerSize, out);
}

TrailerResult ReadPackageTrailer(const std::string& path, PackageTrailer* out) {
    platform::File f;
    if (f.Open(path, platform::File::Mode::Read) != platform::kOk) return TrailerResult::kCannotOpen;
    std::uint64_t size = 0;
    if (f.Size(&size) != platform::kOk) return TrailerResult::kNoMarker;
    FileAccess access(f);
    return LocatePackageTrailer(access, size, out);
}

}  // namespace package
