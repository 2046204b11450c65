// The parts of ReplacementFile that both backends share: the name beside the target,
// Begin, Abandon, the in-place copy and what is left after a failed swap.
#include "platform/replace_impl.h"

#include <memory>
#include <new>

#include "platform/file.h"
#include "platform/fileops.h"

namespace platform {

namespace replace_impl {

namespace {

// Attempts at a free name for the new content.
constexpr int kNames = 100;
// Tries at one name: created, or a leftover removed and the name taken.
constexpr int kAttemptsPerName = 3;
constexpr std::size_t kCopyBuffer = 64 * 1024;

// A new file "." + name + ".qzpatchN" in folder, the first free N; just ".qzpatchN" when
// the name is as long as the system allows. The file is held (File::HoldExclusively)
// from its creation until it is closed, so a name of this pattern that nobody holds is
// the leftover of a writer that was killed: it is removed and its name taken. Other
// errors than an existing name end the search at once.
ErrorCode CreateNamed(const std::string& folder, const std::string& name, File::Mode mode, File* file,
                      std::string* path) {
    ErrorCode e = kErrFileExists;
    std::string stem = folder + "." + name + ".qzpatch";
    for (int n = 0; n < kNames; ++n) {
        *path = stem + std::to_string(n);
        for (int attempt = 0; attempt < kAttemptsPerName; ++attempt) {
            e = file->Open(*path, mode);
            if (e == kOk) {
                // Between creating and holding it, another run may have taken the new
                // file for a leftover and removed it: then the name is tried again.
                if (file->HoldExclusively(*path) == kOk) return kOk;
                file->Close();
                e = kErrFileExists;
                continue;
            }
            if (e != kErrFileExists && e != kErrAlreadyExists) break;
            if (RemoveIfUnheld(*path) != kOk) break;  // a running writer's: the next name
        }
        if (e == kErrFilenameTooLong && stem.size() > folder.size() + 8) {
            stem = folder + ".qzpatch";
            n = -1;
            continue;
        }
        if (e != kErrFileExists && e != kErrAlreadyExists) break;
    }
    path->clear();
    return e;
}

ErrorCode CopyContent(File& in, File& out) {
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBuffer]);
    if (!buffer) return kErrNotEnoughMemory;
    ErrorCode e = kOk;
    for (std::size_t got = 1; e == kOk && got > 0;) {
        e = in.Read(buffer.get(), kCopyBuffer, &got);
        if (e == kOk && got > 0) e = out.Write(buffer.get(), got);
    }
    return e;
}

}  // namespace

// The fallback of Commit: content's bytes written into the target itself, then cut to
// their length. Not atomic (see ReplacementFile).
ErrorCode CopyInPlace(const std::string& target, const std::string& content) {
    File in, out;
    ErrorCode e = in.Open(content, File::Mode::Read);
    if (e == kOk) e = out.Open(target, File::Mode::Write);
    if (e == kOk) e = CopyContent(in, out);
    if (e == kOk) e = out.Truncate();
    if (e == kOk) e = out.Flush();
    return e;
}

ErrorCode MoveByCopy(const std::string& from, const std::string& to) {
    File in;
    ErrorCode e = in.Open(from, File::Mode::Read);
    if (e != kOk) return e;
    if (Exists(to)) return kErrAlreadyExists;
    ReplacementFile copy;
    e = copy.Begin(to);
    if (e == kOk) e = CopyContent(in, copy.Content());
    if (e != kOk) return e;  // the copy is dropped with the replacement
    CarryMode(from, copy.ContentPath());
    in.Close();
    e = copy.Commit();  // a new target: takes its name by a move that refuses an existing one
    if (e != kOk) return e;
    e = RemoveFile(from);
    // Under both names is no move: the copy goes again.
    if (e != kOk) (void)RemoveFile(to);
    return e;
}

}  // namespace replace_impl

ReplacementFile::~ReplacementFile() { Abandon(); }

void ReplacementFile::Abandon() {
    content_.Close();
    if (!contentPath_.empty()) (void)RemoveFile(contentPath_);
    contentPath_.clear();
}

ErrorCode ReplacementFile::Begin(const std::string& target) {
    Abandon();
    target_ = FinalPath(target);
    targetExists_ = Exists(target_);
    // Only a regular file is replaced: a folder, device or pipe stays what it is.
    if (targetExists_) {
        File probe;
        ErrorCode kind = kOk;
        if (IsFolder(target_)) kind = kErrAccessDenied;
        else if (probe.Open(target_, File::Mode::Read) == kErrInvalidFunction) kind = kErrInvalidFunction;
        if (kind != kOk) {
            SetLastError(kind);
            return kind;
        }
    }
    // Beside the target, so the swap stays on one file system. A new target is made
    // with the usual mode; new content for an existing one is private until the swap.
    const File::Mode mode = targetExists_ ? File::Mode::CreatePrivate : File::Mode::CreateNew;
    ErrorCode e = replace_impl::CreateNamed(FolderPart(target_), FileNamePart(target_), mode, &content_, &contentPath_);
    beside_ = e == kOk;
    // A folder that refuses new files may still hold a file the user may write: the
    // content waits in the temporary folder for the in-place copy.
    if (e == kErrAccessDenied && targetExists_)
        e = replace_impl::CreateNamed(TempFolder(), FileNamePart(target_), File::Mode::CreatePrivate, &content_,
                                      &contentPath_);
    if (e != kOk) SetLastError(e);
    return e;
}

ErrorCode SettleFailedSwap(const std::string& target, const std::string& replacement, ErrorCode error) {
    if (Exists(target) || !Exists(replacement)) {
        (void)RemoveFile(replacement);
    } else if (MoveFileTo(replacement, target) == kOk) {
        return kOk;
    }
    SetLastError(error);
    return error;
}

}  // namespace platform
