// Replacing a file's content safely: the one way the system writes over a file that may exist.
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/file.h"

namespace platform {

// The path of the file itself when path is a symbolic link (all links resolved), else
// path unchanged. Replacing the result keeps the links that lead to it.
std::string FinalPath(const std::string& path);

// The absolute path of what stands at path, file or folder, with every symbolic
// link and every "." and ".." resolved: two paths to the same place give the same
// text. Empty when nothing is there or the system cannot say.
std::string ResolvedPath(const std::string& path);

// A file's new content, written beside the file and then swapped in:
//
//     ReplacementFile replacement;
//     ErrorCode e = replacement.Begin(path);       // an empty file to write, open read/write
//     if (e == kOk) e = replacement.Content().Write(bytes, n);
//     if (e == kOk) e = replacement.Commit();       // path now holds the new content
//
// Writers that take a path instead write the file at ContentPath() (it exists, empty);
// one that deletes it and makes it anew gives up the owner-only mode below until Commit.
// The target holds either its old or its new content at every moment: the new content
// is flushed and swapped in with one rename (ReplaceFileW on Windows). A link stays a
// link; the file it leads to is replaced. The target keeps what makes it the same file:
// its mode, owner, group and extended attributes on posix (ACLs are among them), its
// attributes and security settings on Windows. Until the swap the new file is the
// owner's alone (mode 0600), so nobody reads the new content under laxer rules than
// the target's. A target that does not exist yet is created with the usual mode.
//
// The swap is the rule; writing in place is the fallback, taken only where a swap
// would fail or change what the file is: the folder refuses a new file or the rename
// (a folder the user may not write, another user's file in a sticky folder), the owner
// or an extended attribute cannot be carried over, or the file has other hard links
// that must see the new content too. Commit then copies the finished content into the
// target itself, as a plain copy would. That keeps the file's identity, but it is not
// atomic: a failure in the middle of the copy (disk full, a crash) leaves the target
// partly written. The content is complete before the first byte of the target changes.
//
// A failed Commit and an abandoned replacement (destroyed without Commit) remove the
// new file; the target is then unchanged, except after a failed in-place copy.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    [[nodiscard]] ErrorCode Begin(const std::string& target);
    File& Content() { return content_; }
    const std::string& ContentPath() const { return contentPath_; }
    // Closes the content and puts it in place of the target.
    [[nodiscard]] ErrorCode Commit();
    // Drops the new content; the target stays as it is.
    void Abandon();

private:
    std::string target_;       // the file itself, links resolved
    std::string contentPath_;  // the new content: beside the target, or in the temporary folder
    File content_;
    bool targetExists_ = false;
    bool beside_ = false;      // false: the folder refused a new file, only the in-place copy is left
};

// What is left to do after swapping replacement in for target failed with error. While
// the target is there, it still holds the old content: the replacement is removed and
// error returned. A swap may also fail after the target has gone (Windows reports
// ERROR_UNABLE_TO_MOVE_REPLACEMENT then): the replacement, the new content, is all that
// is left, so it takes the target's name (kOk), or stays beside it when even that fails.
[[nodiscard]] ErrorCode SettleFailedSwap(const std::string& target, const std::string& replacement, ErrorCode error);

}  // namespace platform
