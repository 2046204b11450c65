// Files and folders: handle-level I/O, attributes, copy/move/delete, listing and the system folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

// All paths are UTF-8. On Windows the backend converts them to UTF-16 for the
// wide API; on posix they are used as they are.

// The native folder separator: '\\' on Windows, '/' on posix.
char PathSeparator();
// True for every character the platform accepts as a separator ('\\' and '/' on
// Windows, '/' on posix).
bool IsPathSeparator(char c);
// The path with one native separator appended unless it is empty or already ends in one.
std::string WithTrailingSeparator(const std::string& path);
// Folder + name, with exactly the separator the folder lacked.
std::string JoinPath(const std::string& folder, const std::string& name);
// The last component: "C:\a\b.txt" -> "b.txt".
std::string FileNamePart(const std::string& path);
// Name without its last extension: "my.tool.exe" -> "my.tool".
std::string BaseName(const std::string& path);
// Everything up to and including the last separator, or empty.
std::string FolderPart(const std::string& path);
// A path written on either system in this system's form: every backslash becomes the
// native separator, then runs of separators shrink to one. Texts written on Windows
// (project files, patch scripts) name folders with backslashes wherever they are read.
std::string NativeSeparators(const std::string& path);
// The path with every character the system takes as a separator (the slash on Windows too)
// written as the native one, as the system's own dialogs and messages write paths; nothing
// else changes.
std::string NativePath(const std::string& path);
// A path of this system in its own spelling: every separator the system accepts ('\\' and
// '/' on Windows, '/' on posix) becomes the native one, and runs of them shrink to one,
// so that two spellings of one place compare alike.
std::string CollapsedSeparators(const std::string& path);
// True when the path does not lead from the current folder: it begins with a
// separator or a backslash, or with a drive letter and a colon as Windows writes it
// (a project written there names such paths; they never lie beside the project).
bool IsRootedPath(const std::string& path);
// Two paths compared as the file system compares names: folded by FoldPathCase where
// its names ignore case (Windows), byte for byte elsewhere.
bool SamePath(const std::string& a, const std::string& b);

// An open file. Move-only; closes itself.
class File {
public:
    enum class Mode {
        Read,            // existing file, read only, others may read and write
        Write,           // existing file, read/write, no truncation
        ReadWriteCreate, // read/write, created when missing, never truncated
        CreateAlways,    // read/write, created or truncated to 0
        CreateNew,       // read/write, fails with kErrFileExists when anything has the name
        CreatePrivate,   // as CreateNew, but only the owner may read or write it (mode 0600 on posix)
        ExclusiveWrite,  // existing file, write access, no sharing at all (see IsExclusivelyWritable)
    };

    // Every mode refuses anything but a regular file (a link to one is fine): a folder
    // fails with kErrAccessDenied, a device, pipe or socket with kErrInvalidFunction.
    // Opening never blocks, not even on a pipe without a writer.
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] ErrorCode Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const;

    // Reads up to n bytes; *got receives how many arrived (0 at the end).
    [[nodiscard]] ErrorCode Read(void* buffer, std::size_t n, std::size_t* got);
    // Reads exactly n bytes or fails with kErrHandleEof.
    [[nodiscard]] ErrorCode ReadExact(void* buffer, std::size_t n);
    // Writes all n bytes or fails (a short write is kErrDiskFull).
    [[nodiscard]] ErrorCode Write(const void* buffer, std::size_t n);
    [[nodiscard]] ErrorCode Seek(std::uint64_t offset);
    [[nodiscard]] ErrorCode SeekToEnd();
    [[nodiscard]] ErrorCode Position(std::uint64_t* offset) const;
    [[nodiscard]] ErrorCode Size(std::uint64_t* size) const;
    // Cuts the file off at the current position.
    [[nodiscard]] ErrorCode Truncate();
    // Pushes written bytes to the device (fsync / FlushFileBuffers).
    [[nodiscard]] ErrorCode Flush();
    // Marks the file, opened by path, as in use by this process for as long as it stays
    // open, so that another process can tell it from a leftover: an exclusive flock on
    // posix (waited for while another process holds it), then kErrFileNotFound when path
    // no longer names this file (another process removed it first). On Windows an open
    // file cannot be deleted anyway, so there is nothing to do.
    [[nodiscard]] ErrorCode HoldExclusively(const std::string& path);

private:
    friend class ReplacementFile;
    // The system's handle (a file descriptor on posix, a HANDLE on Windows); -1 when closed.
    std::intptr_t handle_ = -1;
};

struct DirEntry {
    std::string name;
    bool isFolder = false;
};

// Whole-file reads. Both read until the file ends, also where the system names no size
// (the files of /proc); on failure *bytes is left empty and the system's code returned.
// The file's first bytes, count of them or fewer where it ends sooner.
[[nodiscard]] ErrorCode ReadFileStart(const std::string& path, std::uint64_t count, std::string* bytes);
// The whole file; one of more than limit bytes fails with kErrFileTooLarge.
[[nodiscard]] ErrorCode ReadWholeFile(const std::string& path, std::uint64_t limit, std::string* bytes);
// The longest name a file in folder may have (in bytes of UTF-8 on posix, where the file
// system's limit is taken, usually 255; 255 on Windows).
std::size_t MaxFileNameLength(const std::string& folder);

// Anything (file or folder) exists at the path.
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// Length in bytes; false when the file cannot be examined.
[[nodiscard]] bool FileSize(const std::string& path, std::uint64_t* size);

[[nodiscard]] ErrorCode RemoveFile(const std::string& path);
// Removes the file at path when nobody holds it (see File::HoldExclusively): the leftover
// of a writer that has gone. kOk when removed or already gone; an error when a running
// writer still holds it or it cannot go.
[[nodiscard]] ErrorCode RemoveIfUnheld(const std::string& path);
[[nodiscard]] ErrorCode CreateFolder(const std::string& path);
// Creates a folder only the current user may enter (mode 0700 on posix). An
// existing name of any kind, a symbolic link included, fails with kErrAlreadyExists.
[[nodiscard]] ErrorCode CreatePrivateFolder(const std::string& path);
// True for a folder (not a link to one) that only the current user may enter, as
// CreatePrivateFolder makes it: on posix owned by the user with no access for group or
// others; on Windows every folder of the user's own temporary folder counts.
bool IsPrivateFolder(const std::string& path);
// Removes an empty folder.
[[nodiscard]] ErrorCode RemoveFolder(const std::string& path);
[[nodiscard]] ErrorCode CopyFileTo(const std::string& from, const std::string& to, bool overwrite);
// Renames or moves; fails when the target exists. To another file system the file is
// copied beside the target under a name of its own and takes the target's name only
// once it is complete, so the target's name never holds a cut copy.
[[nodiscard]] ErrorCode MoveFileTo(const std::string& from, const std::string& to);
// Read-only attribute; on posix a file without any write permission bit counts as read-only.
bool IsReadOnly(const std::string& path);
[[nodiscard]] ErrorCode SetReadOnly(const std::string& path, bool readOnly);
// Clears read-only (and hidden/system on Windows).
[[nodiscard]] ErrorCode SetAttributesNormal(const std::string& path);
// The entries of a folder except "." and "..", unsorted.
[[nodiscard]] ErrorCode ListFolder(const std::string& folder, std::vector<DirEntry>* entries);
// True when the existing file can be opened for writing with no sharing: fails for
// read-only files, running programs and files others hold open or locked.
bool IsExclusivelyWritable(const std::string& path);

// The system's temporary folder, Windows folder and System folder, each with a
// trailing separator, or empty when the system cannot say.
std::string TempFolder();
std::string WindowsFolder();
std::string SystemFolder();
// The user's folder for settings files, with a trailing separator: on posix
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config/; empty without
// a home folder, and on Windows, whose programs keep their settings in the registry.
std::string UserConfigFolder();
// Full path of the running program or library file.
std::string ModulePath();
// Full path of the file of the module (program or shared library) holding this address.
std::string ModulePathOf(const void* address);

// Free physical memory in bytes (0 when unknown).
std::uint64_t FreePhysicalMemory();
void SleepMs(unsigned milliseconds);

}  // namespace platform
