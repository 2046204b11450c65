// One ZIP archive on disk, read and changed through libzip, with the member shape the patcher reads.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace util {

// Why an archive operation failed. Only a missing central directory is told
// apart from the rest, because the caller asks the user about it.
enum class ZipFailure { None, NotAnArchive, Other };

struct ZipStatus {
    ZipFailure failure = ZipFailure::None;
    std::string detail;  // the library's wording, for diagnostics only

    bool ok() const { return failure == ZipFailure::None; }
    static ZipStatus Ok() { return {}; }
    static ZipStatus Fail(std::string why, ZipFailure kind = ZipFailure::Other) { return {kind, std::move(why)}; }
};

class ZipArchive {
public:
    // A file's content as read when it was added, and the member data made of it.
    struct Content {
        std::string bytes;
        std::string deflated;  // empty when libzip compresses (and encrypts) it
        std::uint32_t crc = 0;
        time_t mtime = 0;
    };

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive at path for reading and changing, or, with create,
    // starts a new empty archive that is written there on Close. A path that
    // is a symbolic link stands for the file it leads to: that file is
    // updated, and the link stays.
    [[nodiscard]] ZipStatus Open(const std::string& path, bool create);
    // Members added later are encrypted with the traditional PKWARE scheme and
    // members read later decrypted. An empty password switches that off.
    void SetPassword(const std::string& password);
    // Writes central directory and end record when anything changed; a new or
    // emptied archive becomes the 22-byte empty archive. The object is closed
    // afterwards whatever happened.
    [[nodiscard]] ZipStatus Close();
    // Drops every change without writing.
    void Discard();
    bool IsOpen() const { return zip_ != nullptr; }

    // The indexes of the members, in archive order.
    std::vector<std::uint64_t> Members() const;
    std::uint64_t Count() const;
    // The index of the member called name, compared without regard to case
    // ('\\' and '/' count alike); none when no member has it.
    std::optional<std::uint64_t> Find(const std::string& name) const;
    [[nodiscard]] ZipStatus Delete(std::uint64_t index);
    // Adds the file at path as member name: Deflate at level 9, sizes and CRC
    // in the local header, no extra fields, made by DOS, the file's time. The
    // file is read here, whole, so later changes to it or its removal do not
    // reach the archive. Without a password it is compressed here too, on all
    // cores; with one, Close compresses and encrypts what was read.
    [[nodiscard]] ZipStatus AddFile(const std::string& path, const std::string& name);
    // Extracts one member below destination, creating its stored folders. A
    // name that would land outside destination is refused. A file already
    // there is replaced only once the member has been read completely.
    [[nodiscard]] ZipStatus Extract(std::uint64_t index, const std::string& destination);

private:

    zip* zip_ = nullptr;
    std::string path_;
    std::string password_;
    // Members added since the archive was opened, by index: libzip can read
    // them only once Close has written them, so until then they are read here.
    std::map<std::uint64_t, std::shared_ptr<const Content>> pending_;
    // Every content handed to libzip, kept until Close or Discard, which are
    // the last to read it (a replaced member's too).
    std::vector<std::shared_ptr<const Content>> held_;
};

// The member name as stored: '\\' becomes '/'.
std::string StoredName(const std::string& name);
// The components of a member name below a destination folder, or false when
// the name is absolute, carries a drive letter or climbs out with "..".
bool SafeMemberPath(const std::string& name, std::string* relative, bool* isFolder);

}  // namespace util
