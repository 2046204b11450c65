// errno <-> system error codes.
#include "platform/posix/errno_map.h"

#include <cerrno>

namespace platform {

namespace {

// Translates between errno values and ErrorCode through one ordered table that both functions scan
// from the top, so the order of its rows decides which errno stands for a code that several share.
struct Pair {
    int error;
    ErrorCode code;
};

// First match wins in both directions.
constexpr Pair kPairs[] = {
    {ENOENT, kErrFileNotFound},     {ENOTDIR, kErrPathNotFound},   {EMFILE, kErrTooManyOpenFiles},
    {EACCES, kErrAccessDenied},     {EPERM, kErrAccessDenied},     {EROFS, kErrAccessDenied},
    {EISDIR, kErrAccessDenied},     {EBADF, kErrInvalidHandle},    {ENOMEM, kErrNotEnoughMemory},
    {ETXTBSY, kErrSharingViolation}, {EBUSY, kErrSharingViolation}, {EAGAIN, kErrLockViolation},
    {EEXIST, kErrAlreadyExists},    {EINVAL, kErrInvalidParameter}, {ENOSPC, kErrDiskFull},
    {EFBIG, kErrDiskFull},          {ENAMETOOLONG, kErrFilenameTooLong}, {ENOTEMPTY, kErrDirNotEmpty},
    {ENOSYS, kErrNotSupported},     {EIO, kErrGeneric},           {ENODEV, kErrInvalidFunction},
    {EFBIG, kErrFileTooLarge},  // the system's text for a file over a reader's limit
};

}  // namespace

ErrorCode MapErrno(int error) {
    if (error == 0) return kErrGeneric;
    for (const Pair& p : kPairs)
        if (p.error == error) return p.code;
    return kErrGeneric;
}

int UnmapErrno(ErrorCode code) {
    // EACCES, EPERM, EROFS and EISDIR all become kErrAccessDenied, but the way back gives EACCES,
    // the first of them, so a round trip can change the errno.
    for (const Pair& p : kPairs)
        if (p.code == code) return p.error;
    return 0;
}

}  // namespace platform
