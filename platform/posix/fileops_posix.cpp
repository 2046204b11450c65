// Links and ownership on posix.
#include "platform/fileops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errno_map.h"

namespace platform {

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

ErrorCode MatchOwner(const std::string& reference, const std::string& path) {
    struct stat ref {}, own {};
    if (stat(reference.c_str(), &ref) != 0 || stat(path.c_str(), &own) != 0) return MapErrno(errno);
    if (ref.st_uid == own.st_uid && ref.st_gid == own.st_gid) return kOk;
    if (chown(path.c_str(), ref.st_uid, ref.st_gid) == 0) return kOk;
    // Only the owner's group may be set by an ordinary user, and only to one of its groups.
    if (errno == EPERM && chown(path.c_str(), static_cast<uid_t>(-1), ref.st_gid) == 0) return kOk;
    return errno == EPERM ? kOk : MapErrno(errno);
}

}  // namespace platform
