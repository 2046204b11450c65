// ReadFileVersion, VersionText and FileInfoLabel: a file's version as the builder shows it.
#include <cstdio>

#include "delta/delta.h"
#include "delta/version_probe.h"
#include "platform/file.h"
#include "platform/startup.h"  // UserLanguageId
#include "platform/text.h"  // AsciiLower

namespace delta {

namespace {

// Finds a file's version and formats it for display. ReadFileVersion opens the file as a
// ByteSource, asks the PE probe first and turns to the type library probe only when there is no
// version resource. VersionText and FileInfoLabel build their texts on its result, where -1 means
// no version.
class FileByteSource : public ByteSource {
public:
    bool Open(const std::string& path) {
        return file_.Open(path, platform::File::Mode::Read) == platform::kOk && file_.Size(&size_) == platform::kOk;
    }
    bool ReadAt(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out) override {
        // Checking offset first keeps the subtraction from wrapping, and offset + n is never
        // formed, so it cannot overflow. With size 100 and offset 90, n may be at most 10.
        if (offset > size_ || n > size_ - offset) return false;
        out->resize(n);
        return file_.Seek(offset) == platform::kOk && (n == 0 || file_.ReadExact(out->data(), n) == platform::kOk);
    }

private:
    platform::File file_;
    std::uint64_t size_ = 0;
};

bool MentionsTypeLib(const std::string& path) {
    // Matches anywhere in the path, so a name with something after the extension, such as
    // lib.tlb.bak, counts too.
    return platform::AsciiLower(path).find(".tlb") != std::string::npos;
}

bool EndsWithDotZero(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0;
}

}  // namespace

std::string FormatVersionText(std::uint32_t ms, std::uint32_t ls) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    std::string result(text);
    for (int i = 0; i < 2 && EndsWithDotZero(result); ++i) result.resize(result.size() - 2);
    return result;
}

std::int64_t ReadFileVersion(const std::string& path, std::uint32_t* ms, std::uint32_t* ls) {
    *ms = 0;
    *ls = 0;
    FileByteSource file;
    if (!file.Open(path)) return -1;
    // The system's version functions read the block in the user's language first.
    const std::uint16_t language = platform::UserLanguageId();
    switch (ReadPeVersion(file, ms, ls, language)) {
    case PeVersion::kFound:
        // The MS word is the result; all ones reads as "no version".
        return *ms == 0xFFFFFFFFu ? -1 : std::int64_t{*ms};
    // A version resource that is present but unreadable ends the search; the type library is not
    // tried.
    case PeVersion::kUnreadable:
        *ms = *ls = 0;
        return -1;
    case PeVersion::kNoResource:
        break;
    }
    *ms = *ls = 0;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    if (!MentionsTypeLib(path) || !ReadTypeLibVersion(file, &major, &minor, language)) return -1;
    *ms = std::uint32_t{major} << 16 | minor;
    // Packed like a PE version, so major 2 and minor 1 give 0x00020001, shown as 2.1.
    return std::int64_t{*ms};
}

std::string VersionText(const std::string& path) {
    if (path.empty()) return std::string();
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    // Only -1 means no version; a version of zero is valid and reads 0.0.
    if (ReadFileVersion(path, &ms, &ls) == -1) return ">Keine<";
    return FormatVersionText(ms, ls);
}

void FileInfoLabel(const std::string& path, std::string& label) {
    // An empty path leaves the caller's label as it was.
    if (path.empty()) return;
    std::uint32_t checksum = 0;
    (void)FileChecksum(path, nullptr, &checksum);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(checksum));
    label = "Version: " + VersionText(path) + ", Checksumme: " + hex;
}

}  // namespace delta
