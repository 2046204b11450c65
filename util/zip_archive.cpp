// The archive layer: libzip underneath, member names, shape and safe extraction on top.
#include "util/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/system_text.h"  // member names in the OEM code page
#include "platform/text.h"  // IsAsciiLetter
#include "platform/worker_threads.h"
#include "util/parallel_deflate.h"
#include "util/text.h"

namespace util {

namespace {

// The buffer size in which members are read while extracting, and the size of
// the pieces in which a file is read when it is added.
constexpr std::size_t kExtractBuffer = 65535;
constexpr std::size_t kAddPiece = 65535;
// A member is marked as made by DOS with the archive attribute, as a Windows
// tool files an ordinary file.
constexpr zip_uint32_t kDosArchiveAttribute = 0x20;
// The end-of-central-directory record of an archive without members: its
// signature and eighteen zero bytes.
constexpr unsigned char kEmptyArchive[22] = {0x50, 0x4B, 0x05, 0x06};

// The wording belongs to the error object and goes away with zip_error_fini, so it is copied into
// a string here; callers build the status first and clean up afterwards.
ZipStatus FromZipError(zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    std::string why = zip_error_strerror(error);
    return ZipStatus::Fail(std::move(why), code == ZIP_ER_NOZIP ? ZipFailure::NotAnArchive : ZipFailure::Other);
}

ZipStatus FromArchive(zip_t* za) { return FromZipError(zip_get_error(za)); }

// For an error that its owner does not clean up: its wording is made on a copy.
ZipStatus FromSource(zip_source_t* source) {
    const zip_error_t* kept = zip_source_error(source);
    zip_error_t error;
    zip_error_init_with_code(&error, zip_error_code_zip(kept));
    ZipStatus status = FromZipError(&error);
    zip_error_fini(&error);
    return status;
}

bool WriteEmptyArchive(const std::string& path) {
    platform::File f;
    if (f.Open(path, platform::File::Mode::CreateNew) != platform::kOk) return false;
    if (f.Write(kEmptyArchive, sizeof kEmptyArchive) != platform::kOk || f.Flush() != platform::kOk) {
        // The file is closed before it is removed, because Windows does not normally delete an
        // open file. A half-written record must not stay behind as a broken archive.
        f.Close();
        (void)platform::RemoveFile(path);
        return false;
    }
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Creates every folder of relative below base (relative uses the native separator).
ZipStatus CreateFolders(const std::string& base, const std::string& relative) {
    std::string path = base;
    if (!platform::IsFolder(path)) {
        // The destination itself may be missing too; build it from its root.
        std::string partial;
        // The index runs one past the end so that the last folder is made even without a trailing
        // separator. For "/a/b" the empty text before the first slash is skipped, "/a" is checked
        // at index 2 and "/a/b" at index 4.
        for (std::size_t i = 0; i <= base.size(); ++i) {
            if (i == base.size() || platform::IsPathSeparator(base[i])) {
                // The second IsFolder covers a folder that someone else creates between the first
                // check and CreateFolder: the call then fails, yet the folder is there, which is
                // all that is needed.
                if (!partial.empty() && !platform::IsFolder(partial) &&
                    platform::CreateFolder(partial) != platform::kOk && !platform::IsFolder(partial))
                    return ZipStatus::Fail("cannot create folder " + partial);
            }
            if (i < base.size()) partial += base[i];
        }
    }
    // Each round adds one part of relative to path, so parents exist before their children. An
    // empty relative leaves just the base folder.
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find(platform::PathSeparator(), start);
        if (end == std::string::npos) end = relative.size();
        path = platform::JoinPath(path, relative.substr(start, end - start));
        if (!platform::IsFolder(path) && platform::CreateFolder(path) != platform::kOk && !platform::IsFolder(path))
            return ZipStatus::Fail("cannot create folder " + path);
        start = end + 1;
    }
    return ZipStatus::Ok();
}

// Reads the whole file at path through libzip's own file reader, in pieces of
// kAddPiece bytes, and its modification time.
ZipStatus ReadWhole(const std::string& path, std::string* bytes, time_t* mtime) {
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 mean the whole file, up to its end.
    zip_source_t* file = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!file) {
        ZipStatus status = FromZipError(&error);
        zip_error_fini(&error);
        return status;
    }
    zip_error_fini(&error);
    zip_stat_t st;
    zip_stat_init(&st);
    // A failing stat is no error here: the size serves to reserve memory ahead, and the reading
    // loop finds the real end by itself.
    if (zip_source_stat(file, &st) == 0) {
        if ((st.valid & ZIP_STAT_MTIME) != 0) *mtime = st.mtime;
        if ((st.valid & ZIP_STAT_SIZE) != 0) bytes->reserve(static_cast<std::size_t>(st.size));
    }
    // *mtime has to come in as 0, since this test also covers the case that stat gave no time. The
    // current time then stands in.
    if (*mtime == 0) *mtime = time(nullptr);
    if (zip_source_open(file) != 0) {
        ZipStatus status = FromSource(file);
        zip_source_free(file);
        return status;
    }
    ZipStatus status;
    for (;;) {
        const std::size_t at = bytes->size();
        // The string grows by a full piece and shrinks back to what was read. If reads fill their
        // pieces, a file of 100000 bytes goes from 65535 to 131070, back to 100000, then to 165535
        // and back again when the next read returns 0.
        bytes->resize(at + kAddPiece);
        const zip_int64_t got = zip_source_read(file, &(*bytes)[at], kAddPiece);
        bytes->resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
        // The error is taken while the source still exists. The bytes read so far stay in *bytes,
        // so a caller must look at the status before using them.
        if (got < 0) status = FromSource(file);
        if (got <= 0) break;
    }
    zip_source_close(file);
    zip_source_free(file);
    return status;
}

// A member's data deflated ahead: libzip writes it as it is, with the CRC, the sizes
// and the maximum-compression flag bit given here.
class DeflatedSource {
public:
    // Sharing the content keeps the deflated bytes alive as long as libzip may read them. Once
    // zip_source_function_create has succeeded, libzip owns this object and ends it through
    // ZIP_SOURCE_FREE.
    explicit DeflatedSource(std::shared_ptr<const ZipArchive::Content> content) : content_(std::move(content)) {
        zip_error_init(&error_);
    }
    ~DeflatedSource() { zip_error_fini(&error_); }

    // libzip takes a plain C function and a state pointer, so this static function turns the state
    // back into the object and passes the command on.
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<DeflatedSource*>(state)->Handle(data, length, command);
    }

private:
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        const std::string& deflated = content_->deflated;
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Opening rewinds, so a source that is opened again delivers its data from the start.
            at_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Limits the copy to what is left: with 100 deflated bytes, at_ 90 and a length of
            // 8192, this gives 10, and the next read gives 0, which libzip takes as the end.
            const std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(length, deflated.size() - at_));
            std::memcpy(data, deflated.data() + at_, n);
            at_ += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            // The macro gives null and sets error_ when the buffer is too small for the structure.
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (!st) return -1;
            zip_stat_init(st);
            // size is the length before compression and comp_size the length of the bytes that
            // READ delivers. Together with comp_method they tell libzip that the data is already
            // deflated; mixing them up would put wrong sizes into the archive.
            st->size = content_->bytes.size();
            st->comp_size = deflated.size();
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = content_->crc;
            st->mtime = content_->mtime;
            // libzip regards a field as unknown unless its bit is set here, so a field added above
            // needs its bit too.
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD |
                        ZIP_STAT_CRC | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &error_);
            if (!attributes) return -1;
            // Bits 1 and 2 tell the Deflate level: bit 1 alone is maximum compression.
            attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
            // The mask 2 + 4 = 6 claims both level bits, so bit 2 is stated to be clear rather
            // than left open. Flag bits outside the mask remain libzip's own.
            attributes->general_purpose_bit_flags = 0x0002;
            attributes->general_purpose_bit_mask = 0x0006;
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE:
            // No member may be touched after this, and the object must have come from new, as it
            // does in AddFile.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Lists the commands this switch answers; the -1 ends the argument list. A command
            // added to the switch has to be added here as well, or libzip takes it as unsupported.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                                  ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            // The code is stored because libzip asks for the reason with ZIP_SOURCE_ERROR after a
            // -1.
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::shared_ptr<const ZipArchive::Content> content_;
    zip_error_t error_;
    // Read position in the deflated bytes; it does not pass their size, so the subtraction in READ
    // cannot wrap.
    std::size_t at_ = 0;
};

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A member's name as UTF-8. A name without the UTF-8 flag that is not plain ASCII is in
// the OEM code page of the system that wrote it; where this system has one, it is read
// that way (the strict reading, code page 437, then differs from the raw bytes).
std::string NameOf(zip_t* zip, zip_uint64_t index) {
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    if (!raw) return std::string();
    const std::string rawName = raw;
    const char* strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
    std::string name;
    if (strict && rawName != strict && platform::OemTextToUtf8(rawName, &name)) return name;
    const char* guessed = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    return guessed ? std::string(guessed) : rawName;
}

}  // namespace

// ZIP member names use forward slashes, so "dir\a.txt" becomes "dir/a.txt". Find applies this to
// both sides, which makes the two spellings equal.
std::string StoredName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Rebuilds the name from its parts with the native separator: "a//./b\c" becomes a, b, c. Any ".."
// is refused, even in "a/../b", which would stay inside. On false, *relative may hold a partial
// path and must not be used.
bool SafeMemberPath(const std::string& name, std::string* relative, bool* isFolder) {
    relative->clear();
    *isFolder = !name.empty() && IsSeparator(name.back());
    if (name.empty() || IsSeparator(name[0])) return false;
    // "C:..." names a drive on the system that wrote the archive.
    if (name.size() >= 2 && name[1] == ':' && platform::IsAsciiLetter(name[0])) return false;
    std::size_t start = 0;
    // The <= lets the loop see the empty part after a trailing separator, which is dropped like
    // other empty parts.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!relative->empty()) *relative += platform::PathSeparator();
            *relative += part;
        }
        start = end + 1;
    }
    // A name such as "./" leaves relative empty but counts as a folder, meaning the destination
    // itself; a plain "." names nothing and is refused.
    return !relative->empty() || *isFolder;
}

ZipArchive::~ZipArchive() { Discard(); }

ZipStatus ZipArchive::Open(const std::string& linkOrPath, bool create) {
    // An archive that is still open is dropped with its unsaved changes, so call Close first to
    // keep them.
    Discard();
    // libzip writes a changed archive beside it and renames it into place,
    // which would put a file where a link stood.
    const std::string path = platform::FinalPath(linkOrPath);
    int flags = 0;
    if (create) {
        // libzip writes a new archive only on close; a place where no file can
        // be made must fail now, while the caller can still be told.
        platform::File probe;
        if (probe.Open(path, platform::File::Mode::CreateNew) != platform::kOk)
            return ZipStatus::Fail("cannot create " + path);
        probe.Close();
        (void)platform::RemoveFile(path);
        // ZIP_EXCL makes the open fail if a file has appeared at path since the probe was removed.
        flags = ZIP_CREATE | ZIP_EXCL;
    }
    int code = 0;
    zip_ = zip_open(path.c_str(), flags, &code);
    if (!zip_) {
        zip_error_t error;
        // zip_open reports a bare code, which needs an error object around it to get its wording.
        zip_error_init_with_code(&error, code);
        ZipStatus status = FromZipError(&error);
        zip_error_fini(&error);
        return status;
    }
    path_ = path;
    return ZipStatus::Ok();
}

void ZipArchive::SetPassword(const std::string& password) {
    password_ = password;
    // Call this after Open: without an open archive the password is merely kept for AddFile, and
    // libzip gets no default password for reading members.
    if (zip_) zip_set_default_password(zip_, password.empty() ? nullptr : password.c_str());
}

ZipStatus ZipArchive::Close() {
    if (!zip_) return ZipStatus::Ok();
    // Counted before zip_close, which frees the handle when it succeeds.
    const bool empty = Count() == 0;
    // On failure the handle stays valid, so its error can still be read, and it must then be given
    // up through Discard.
    if (zip_close(zip_) != 0) {
        ZipStatus status = FromArchive(zip_);
        Discard();
        return status;
    }
    zip_ = nullptr;
    // The contents may go only now: zip_close is what reads the added members, and a buffer source
    // points straight into their bytes.
    pending_.clear();
    held_.clear();
    // libzip leaves no file behind for an archive without members.
    if (empty && !platform::Exists(path_) && !WriteEmptyArchive(path_))
        return ZipStatus::Fail("cannot write the empty archive " + path_);
    return ZipStatus::Ok();
}

// The archive goes first, since its sources may still refer to the contents released after it.
// Calling this with nothing open is harmless.
void ZipArchive::Discard() {
    if (zip_) zip_discard(zip_);
    zip_ = nullptr;
    pending_.clear();
    held_.clear();
}

std::vector<std::uint64_t> ZipArchive::Members() const {
    std::vector<std::uint64_t> members;
    if (!zip_) return members;
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    // Deleted entries keep their index until the archive is written; they
    // have no name any more.
    for (zip_int64_t i = 0; i < n; ++i)
        if (zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS)) members.push_back(static_cast<std::uint64_t>(i));
    return members;
}

std::uint64_t ZipArchive::Count() const { return Members().size(); }

std::optional<std::uint64_t> ZipArchive::Find(const std::string& name) const {
    if (!zip_) return std::nullopt;
    const std::string wanted = StoredName(name);
    for (std::uint64_t i : Members())
        if (EqualNoCase(StoredName(NameOf(zip_, i)), wanted)) return i;
    return std::nullopt;
}

ZipStatus ZipArchive::Delete(std::uint64_t index) {
    if (!zip_) return ZipStatus::Fail("archive not open");
    if (zip_delete(zip_, index) != 0) return FromArchive(zip_);
    // The index no longer names a member, so Extract must not find bytes under it. held_ keeps the
    // content until the archive is closed or discarded.
    pending_.erase(index);
    return ZipStatus::Ok();
}

ZipStatus ZipArchive::AddFile(const std::string& path, const std::string& name) {
    if (!zip_) return ZipStatus::Fail("archive not open");
    const std::string stored = StoredName(name);
    if (stored.empty() || stored.back() == '/') return ZipStatus::Fail("no file name in " + path);
    if (platform::IsFolder(path)) return ZipStatus::Fail("cannot read " + path);
    auto content = std::make_shared<Content>();
    ZipStatus status = ReadWhole(path, &content->bytes, &content->mtime);
    if (!status.ok()) return status;

    // A source of known length: libzip then writes CRC and sizes into the
    // local header and needs neither a data descriptor nor a Zip64 field.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    if (password_.empty()) {
        if (!DeflateInPieces(content->bytes, platform::WorkerThreads(), &content->deflated, &content->crc)) {
            zip_error_fini(&error);
            return ZipStatus::Fail("cannot compress " + path);
        }
        auto* deflated = new DeflatedSource(content);
        source = zip_source_function_create(&DeflatedSource::Callback, deflated, &error);
        if (!source) delete deflated;
    } else {
        source = zip_source_buffer_create(content->bytes.data(), content->bytes.size(), 0, &error);
    }
    if (!source) {
        status = FromZipError(&error);
        zip_error_fini(&error);
        return status;
    }
    zip_error_fini(&error);
    // Names as this system's archivers store them: on Windows in the OEM code page and
    // without the UTF-8 flag, wherever the code page holds every character; else UTF-8.
    std::string oem;
    const bool inOem = !IsAscii(stored) && platform::Utf8ToOemText(stored, &oem);
    const zip_int64_t index =
        zip_file_add(zip_, inOem ? oem.c_str() : stored.c_str(), source, inOem ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(source);
        return FromArchive(zip_);
    }
    held_.push_back(content);
    const auto i = static_cast<zip_uint64_t>(index);
    bool ok = zip_set_file_compression(zip_, i, ZIP_CM_DEFLATE, 9) == 0 &&
              zip_file_set_external_attributes(zip_, i, 0, ZIP_OPSYS_DOS, kDosArchiveAttribute) == 0 &&
              zip_file_extra_field_delete(zip_, i, ZIP_EXTRA_FIELD_ALL, ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0 &&
              zip_file_set_mtime(zip_, i, content->mtime, 0) == 0;
    if (ok && !password_.empty())
        ok = zip_file_set_encryption(zip_, i, ZIP_EM_TRAD_PKWARE, password_.c_str()) == 0;
    if (!ok) {
        status = FromArchive(zip_);
        (void)zip_delete(zip_, i);
        return status;
    }
    pending_[i] = std::move(content);
    return ZipStatus::Ok();
}

ZipStatus ZipArchive::Extract(std::uint64_t index, const std::string& destination) {
    if (!zip_) return ZipStatus::Fail("archive not open");
    if (!zip_get_name(zip_, index, ZIP_FL_ENC_RAW)) return FromArchive(zip_);
    const std::string stored = NameOf(zip_, index);
    std::string relative;
    bool isFolder = false;
    if (!SafeMemberPath(stored, &relative, &isFolder))
        return ZipStatus::Fail("member name leaves the destination: " + stored);

    if (isFolder) return CreateFolders(destination, relative);
    const std::string folderPart = platform::FolderPart(relative);
    ZipStatus status =
        CreateFolders(destination, folderPart.empty() ? std::string() : folderPart.substr(0, folderPart.size() - 1));
    if (!status.ok()) return status;
    const std::string target = platform::JoinPath(destination, relative);
    if (platform::IsFolder(target)) return ZipStatus::Fail("a folder stands at " + target);
    // A read-only file may not be written over, as on Windows.
    if (platform::Exists(target) && platform::IsReadOnly(target))
        return ZipStatus::Fail("read-only file at " + target);

    const auto pendingFile = pending_.find(index);
    const Content* held = pendingFile != pending_.end() ? pendingFile->second.get() : nullptr;
    std::size_t heldAt = 0;
    zip_file_t* member = nullptr;
    if (!held && !(member = zip_fopen_index(zip_, index, 0))) return FromArchive(zip_);
    platform::ReplacementFile replacement;
    if (replacement.Begin(target) != platform::kOk) {
        if (member) zip_fclose(member);
        return ZipStatus::Fail("cannot create a file next to " + target);
    }
    platform::File& out = replacement.Content();
    std::vector<char> buffer(kExtractBuffer);
    for (;;) {
        std::size_t got = 0;
        const char* from = buffer.data();
        if (member) {
            const zip_int64_t n = zip_fread(member, buffer.data(), buffer.size());
            if (n < 0) {
                status = FromZipError(zip_file_get_error(member));
                break;
            }
            got = static_cast<std::size_t>(n);
        } else {
            got = std::min(kExtractBuffer, held->bytes.size() - heldAt);
            from = held->bytes.data() + heldAt;
            heldAt += got;
        }
        if (got == 0) break;
        if (out.Write(from, got) != platform::kOk) {
            status = ZipStatus::Fail("cannot write " + replacement.ContentPath());
            break;
        }
    }
    if (member) zip_fclose(member);
    if (status.ok() && replacement.Commit() != platform::kOk)
        status = ZipStatus::Fail("cannot put the file in place at " + target);
    return status;
}

}  // namespace util
