// Links and safe replacement on posix.
#include "platform/fileops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/errno_map.h"
#include "platform/replace_impl.h"

namespace platform {

namespace {

// The names of a file's extended attributes (path, or fd when path is null); empty when
// the file system keeps none.
bool AttributeNames(const char* path, int fd, std::vector<std::string>* names) {
    names->clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t need = path ? listxattr(path, nullptr, 0) : flistxattr(fd, nullptr, 0);
        if (need < 0) return errno == ENOTSUP;
        if (need == 0) return true;
        list.resize(static_cast<std::size_t>(need));
        const ssize_t got = path ? listxattr(path, list.data(), list.size()) : flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // grew meanwhile: ask again
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t len = std::strlen(list.data() + at);
        if (len) names->emplace_back(list.data() + at, len);
        at += len + 1;
    }
    return true;
}

// Gives the new file (fd) exactly the target's extended attributes, access ACL included;
// false when one cannot be read or set (the swap would then lose it).
bool CopyAttributes(const std::string& target, int fd) {
    std::vector<std::string> wanted, present;
    if (!AttributeNames(target.c_str(), -1, &wanted) || !AttributeNames(nullptr, fd, &present)) return false;
    // What the folder's default ACL gave the new file, the target may not have.
    for (const std::string& name : present) {
        bool keep = false;
        for (const std::string& w : wanted) keep = keep || w == name;
        if (!keep && fremovexattr(fd, name.c_str()) != 0) return false;
    }
    std::vector<char> value;
    for (const std::string& name : wanted) {
        const ssize_t need = getxattr(target.c_str(), name.c_str(), nullptr, 0);
        if (need < 0) return false;
        value.resize(static_cast<std::size_t>(need) + 1);
        const ssize_t got = getxattr(target.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 || fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

enum class Swap { Ready, InPlace, Failed };

// Makes the new file (fd) what the target is: owner and group, extended attributes, mode
// (last: a change of owner clears the set-id bits). InPlace where that cannot be done
// or a rename would cut the file off from its other names.
Swap PrepareSwap(const std::string& target, int fd, ErrorCode* error) {
    struct stat st {}, own {};
    if (stat(target.c_str(), &st) != 0 || fstat(fd, &own) != 0) {
        *error = MapErrno(errno);
        return Swap::Failed;
    }
    if (st.st_nlink > 1) return Swap::InPlace;
    if ((st.st_uid != own.st_uid || st.st_gid != own.st_gid) && fchown(fd, st.st_uid, st.st_gid) != 0)
        return Swap::InPlace;  // not root: another user's file, or a group the user is not in
    if (!CopyAttributes(target, fd)) return Swap::InPlace;
    if (fchmod(fd, st.st_mode & 07777) != 0) {
        *error = MapErrno(errno);
        return Swap::Failed;
    }
    return Swap::Ready;
}

}  // namespace

namespace replace_impl {

void CarryMode(const std::string& from, const std::string& copyPath) {
    struct stat st {};
    if (stat(from.c_str(), &st) == 0) (void)chmod(copyPath.c_str(), st.st_mode & 07777);
}

}  // namespace replace_impl

// A writer holds its file with flock from creation to close; a lock that can be taken
// at once belongs to nobody.
ErrorCode RemoveIfUnheld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? kOk : MapErrno(errno);  // gone already: the name is free
    struct stat held {}, there {};
    ErrorCode e = kOk;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) e = kErrAccessDenied;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0) e = kErrSharingViolation;
    else if (lstat(path.c_str(), &there) != 0 || there.st_ino != held.st_ino || there.st_dev != held.st_dev)
        e = kErrSharingViolation;  // another file has the name by now
    else if (::unlink(path.c_str()) != 0) e = MapErrno(errno);
    ::close(fd);
    return e;
}

std::string FinalPath(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX + 1];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX + 1];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

ErrorCode ReplacementFile::Commit() {
    if (!content_.IsOpen()) return kErrInvalidHandle;
    // A writer that took the path may have deleted the file and made it anew: what is
    // swapped in is the file that stands there now.
    struct stat held {}, there {};
    if (fstat(static_cast<int>(content_.handle_), &held) == 0 && lstat(contentPath_.c_str(), &there) == 0 &&
        S_ISREG(there.st_mode) && (held.st_ino != there.st_ino || held.st_dev != there.st_dev)) {
        File current;
        ErrorCode reopened = current.Open(contentPath_, File::Mode::Write);
        if (reopened == kOk) reopened = current.HoldExclusively(contentPath_);
        if (reopened != kOk) {
            Abandon();
            return reopened;
        }
        content_ = std::move(current);
    }
    // The content stays open, and so held, until it has its place: until then another
    // run would take it for a leftover.
    ErrorCode e = content_.Flush();
    if (e == kOk && !targetExists_) {
        e = MoveFileTo(contentPath_, target_);
        if (e == kOk) contentPath_.clear();
    } else if (e == kOk) {
        Swap swap = beside_ ? PrepareSwap(target_, static_cast<int>(content_.handle_), &e) : Swap::InPlace;
        if (swap == Swap::Ready) {
            if (::rename(contentPath_.c_str(), target_.c_str()) == 0) {
                contentPath_.clear();
                return kOk;
            }
            // A sticky folder refuses to let a rename replace another user's file.
            if (errno == EACCES || errno == EPERM) swap = Swap::InPlace;
            else e = MapErrno(errno);
        }
        if (swap == Swap::InPlace) e = replace_impl::CopyInPlace(target_, contentPath_);
    }
    Abandon();
    if (e != kOk) SetLastError(e);
    return e;
}

}  // namespace platform
