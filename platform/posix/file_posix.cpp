// Files and folders on posix systems.
#include "platform/file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>   // dladdr for ModulePathOf
#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/errno_map.h"
#include "platform/replace_impl.h"  // MoveByCopy

namespace platform {

namespace {

// Implements file handles, path operations and a few system queries on top of POSIX calls.
// Functions that return an ErrorCode report failures through Fail or FailWith, which store the
// code per thread and return it, so LastError still has it afterwards; success leaves the stored
// code as it was. File owns one descriptor, kept in handle_ with -1 for closed, and Open checks
// type, mode and locks before it stores the descriptor there. The path functions build on File and
// on one another: MoveFileTo falls back to CopyFileTo, which works through two File objects.
thread_local ErrorCode tLastError = kOk;

ErrorCode Fail() {
    // errno must still be that of the failing call, so nothing that may change it can come in
    // between; Open therefore calls this before it closes the descriptor.
    const ErrorCode code = MapErrno(errno);
    tLastError = code;
    return code;
}

ErrorCode FailWith(ErrorCode code) {
    tLastError = code;
    return code;
}

// Another process holds a lock on the file. The two kinds of lock are separate on
// Linux and each is seen only by its own probe: a record lock (fcntl, lockf) on any
// part of the file, or a whole-file lock (flock), shared or exclusive.
bool LockedByOthers(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK only asks: the kernel writes a conflicting lock into probe, or F_UNLCK when a write
    // lock could be had. Start and length are zero, which covers the file to its end.
    if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
    // flock offers no query, so the lock is really taken, without waiting, and given back. Failure
    // for another reason than EWOULDBLOCK counts as not locked.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    (void)flock(fd, LOCK_UN);
    return false;
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

bool HasWriteBit(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// A program some process is running right now: its file is mapped as the executable.
bool IsRunningExecutable(const struct stat& st) {
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char link[300];
        std::snprintf(link, sizeof link, "/proc/%s/exe", e->d_name);
        struct stat exe {};
        // stat follows the link to the program's file, so device and inode match it under whatever
        // name it was started. A process whose link may not be read is passed over.
        if (stat(link, &exe) == 0 && exe.st_dev == st.st_dev && exe.st_ino == st.st_ino) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

}  // namespace

ErrorCode LastError() { return tLastError; }
void SetLastError(ErrorCode code) { tLastError = code; }

std::string ErrorText(ErrorCode code) {
    if (code == kOk) return std::string();
    // Where several errno values share a code, the text is that of the first in the table:
    // kErrDiskFull reads as ENOSPC even if EFBIG caused it.
    const int e = UnmapErrno(code);
    return e ? std::string(std::strerror(e)) : "Fehler " + std::to_string(code);
}

char PathSeparator() { return '/'; }
bool IsPathSeparator(char c) { return c == '/'; }
bool SamePath(const std::string& a, const std::string& b) { return a == b; }

ErrorCode File::Open(const std::string& path, Mode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Write: flags |= O_RDWR; break;
    case Mode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    case Mode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    // O_EXCL refuses an existing name, a dangling symbolic link included. The two modes differ in
    // the permissions given to open below: 0600 against 0666, both less the umask.
    case Mode::CreateNew:
    case Mode::CreatePrivate: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case Mode::ExclusiveWrite: flags |= O_WRONLY; break;
    }
    if (mode == Mode::ExclusiveWrite || mode == Mode::Write) {
        // Root may write anything; the read-only attribute must still hold, as on Windows.
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !HasWriteBit(st))
            return FailWith(kErrAccessDenied);
    }
    // O_NONBLOCK: a pipe without a writer must not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, mode == Mode::CreatePrivate ? 0600 : 0666);
    if (fd < 0) {
        if (errno == EEXIST) return FailWith(kErrFileExists);
        return Fail();
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const ErrorCode e = Fail();
        ::close(fd);
        return e;
    }
    // Only regular files: a folder reads as empty, a device or pipe never ends.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FailWith(S_ISDIR(st.st_mode) ? kErrAccessDenied : kErrInvalidFunction);
    }
    if (mode == Mode::ExclusiveWrite && (LockedByOthers(fd) || IsRunningExecutable(st))) {
        ::close(fd);
        return FailWith(kErrSharingViolation);
    }
    // Reads and writes must block as usual, so O_NONBLOCK goes again while the other status flags
    // stay.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const ErrorCode e = Fail();
        ::close(fd);
        return e;
    }
    handle_ = fd;
    return kOk;
}

void File::Close() {
    if (handle_ >= 0) ::close(Fd(handle_));
    handle_ = -1;
}

bool File::IsOpen() const { return handle_ >= 0; }

ErrorCode File::Read(void* buffer, std::size_t n, std::size_t* got) {
    *got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // One read may deliver less than asked, so it repeats until n bytes are in or the file ends. A
    // count below n with kOk therefore means the end of the file.
    while (*got < n) {
        const ssize_t r = ::read(Fd(handle_), out + *got, n - *got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        if (r == 0) break;
        *got += static_cast<std::size_t>(r);
    }
    return kOk;
}

ErrorCode File::Write(const void* buffer, std::size_t n) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    // A write may take only a part: after 4096 of 10000 bytes the next round offers the 5904 left,
    // starting at in + 4096.
    while (done < n) {
        const ssize_t w = ::write(Fd(handle_), in + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        if (w == 0) return FailWith(kErrDiskFull);
        done += static_cast<std::size_t>(w);
    }
    return kOk;
}

ErrorCode File::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return FailWith(kErrInvalidParameter);
    return lseek(Fd(handle_), static_cast<off_t>(offset), SEEK_SET) < 0 ? Fail() : kOk;
}

ErrorCode File::SeekToEnd() { return lseek(Fd(handle_), 0, SEEK_END) < 0 ? Fail() : kOk; }

ErrorCode File::Position(std::uint64_t* offset) const {
    const off_t p = lseek(Fd(handle_), 0, SEEK_CUR);
    if (p < 0) return Fail();
    *offset = static_cast<std::uint64_t>(p);
    return kOk;
}

ErrorCode File::Size(std::uint64_t* size) const {
    struct stat st {};
    if (fstat(Fd(handle_), &st) != 0) return Fail();
    *size = static_cast<std::uint64_t>(st.st_size);
    return kOk;
}

ErrorCode File::Truncate() {
    // The cut is made at the current position, which stays as it is; a position past the end makes
    // the file longer, filled with zeros.
    const off_t p = lseek(Fd(handle_), 0, SEEK_CUR);
    if (p < 0) return Fail();
    return ftruncate(Fd(handle_), p) != 0 ? Fail() : kOk;
}

ErrorCode File::Flush() { return fsync(Fd(handle_)) != 0 ? Fail() : kOk; }

ErrorCode File::HoldExclusively(const std::string& path) {
    while (flock(Fd(handle_), LOCK_EX) != 0)
        if (errno != EINTR) return Fail();
    struct stat held {}, there {};
    if (fstat(Fd(handle_), &held) != 0) return Fail();
    if (lstat(path.c_str(), &there) != 0 || held.st_ino != there.st_ino || held.st_dev != there.st_dev)
        return FailWith(kErrFileNotFound);
    return kOk;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat sees the link itself, so a symbolic link without a target exists here, while IsFolder
    // and FileSize follow links.
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSize(const std::string& path, std::uint64_t* size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

ErrorCode RemoveFile(const std::string& path) {
    if (IsFolder(path)) return FailWith(kErrAccessDenied);
    if (IsReadOnly(path)) return FailWith(kErrAccessDenied);  // as the Windows attribute would
    // unlink depends on the rights to the folder and not on the file's own mode, so the check
    // above is what protects a read-only file.
    return ::unlink(path.c_str()) != 0 ? Fail() : kOk;
}

ErrorCode CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return kOk;
    return errno == EEXIST ? FailWith(kErrAlreadyExists) : Fail();
}

ErrorCode CreatePrivateFolder(const std::string& path) {
    // mkdir never follows a symbolic link at the final component: an existing
    // link is EEXIST like anything else of that name.
    if (::mkdir(path.c_str(), 0700) == 0) return kOk;
    return errno == EEXIST ? FailWith(kErrAlreadyExists) : Fail();
}

std::size_t MaxFileNameLength(const std::string& folder) {
    constexpr std::size_t kUsual = 255;  // NAME_MAX of the common file systems
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kUsual;
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

ErrorCode RemoveFolder(const std::string& path) {
    return ::rmdir(path.c_str()) != 0 ? Fail() : kOk;
}

ErrorCode CopyFileTo(const std::string& from, const std::string& to, bool overwrite) {
    File in;
    ErrorCode e = in.Open(from, File::Mode::Read);
    if (e != kOk) return e;
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) return Fail();
    // Open tests the write bits for Write and ExclusiveWrite but not for CreateAlways, which would
    // let root empty a read-only target.
    if (overwrite && IsReadOnly(to)) return FailWith(kErrAccessDenied);
    File out;
    e = out.Open(to, overwrite ? File::Mode::CreateAlways : File::Mode::CreateNew);
    if (e != kOk) return e;
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        std::size_t got = 0;
        e = in.Read(buffer.data(), buffer.size(), &got);
        if (e != kOk) return e;
        // Read fills the buffer unless the file ends, so zero bytes is the end; a file of exactly
        // 1 MiB takes a second, empty round.
        if (got == 0) break;
        e = out.Write(buffer.data(), got);
        if (e != kOk) return e;
    }
    return kOk;
}

ErrorCode MoveFileTo(const std::string& from, const std::string& to) {
    if (!Exists(from)) return FailWith(kErrFileNotFound);
    // link + unlink refuses an existing target, like MoveFile on Windows.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return kOk;
        // Under both names is no move: the new name goes again.
        const ErrorCode e = Fail();
        (void)::unlink(to.c_str());
        return FailWith(e);
    }
    if (errno == EEXIST) return FailWith(kErrAlreadyExists);
    // Kept apart: the existence check below sets errno of its own.
    const int linkError = errno;
    if (linkError != EXDEV && linkError != EPERM && linkError != EOPNOTSUPP) return Fail();
    if (Exists(to)) return FailWith(kErrAlreadyExists);
    if (linkError == EXDEV) {
        const ErrorCode e = replace_impl::MoveByCopy(from, to);
        return e == kOk ? kOk : FailWith(e);
    }
    return ::rename(from.c_str(), to.c_str()) != 0 ? Fail() : kOk;
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !HasWriteBit(st);
}

ErrorCode SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return Fail();
    mode_t mode = st.st_mode & 07777;
    // Setting takes all three write bits, clearing gives back the owner's alone: 0664 becomes 0444
    // and then 0644.
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(path.c_str(), mode) != 0 ? Fail() : kOk;
}

ErrorCode SetAttributesNormal(const std::string& path) {
    if (!IsReadOnly(path)) return Exists(path) ? kOk : FailWith(kErrFileNotFound);
    return SetReadOnly(path, false);
}

ErrorCode ListFolder(const std::string& folder, std::vector<DirEntry>* entries) {
    entries->clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return Fail();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        DirEntry entry;
        entry.name = e->d_name;
        entry.isFolder = IsFolder(JoinPath(folder, entry.name));
        entries->push_back(std::move(entry));
    }
    closedir(dir);
    return kOk;
}

bool IsExclusivelyWritable(const std::string& path) {
    if (!Exists(path)) return false;
    File f;
    // f closes the file on return, so this is a test for the moment and holds nothing.
    return f.Open(path, File::Mode::ExclusiveWrite) == kOk;
}

std::string TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && *dir) ? dir : "/tmp";
    return WithTrailingSeparator(path);
}

// Linux has no Windows folder. The patcher's <WINDOWS> and <SYSTEM> stand for the
// closest equivalents: the system's configuration folder and its library folder.
std::string WindowsFolder() { return "/etc/"; }
std::string SystemFolder() { return "/usr/lib/"; }

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return WithTrailingSeparator(config);
    const char* home = std::getenv("HOME");
    if (home && *home) return WithTrailingSeparator(home) + ".config/";
    return std::string();
}

std::string ModulePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ModulePathOf(const void* address) {
    Dl_info info {};
    if (dladdr(address, &info) == 0 || !info.dli_fname) return ModulePath();
    char resolved[PATH_MAX + 1];
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

std::uint64_t FreePhysicalMemory() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for what it cannot tell, which as unsigned would be huge; 0 stands for
    // unknown.
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

void SleepMs(unsigned milliseconds) {
    // Split since nanosleep refuses a second or more in the nanoseconds: 2500 ms is 2 s and
    // 500000000 ns.
    timespec t {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // After a signal t holds the time left, so the next round sleeps only the rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
