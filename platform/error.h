// System error codes as the rest of the system sees them: Windows' numbering on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// 0 is success. Every other value is a Windows system error number; the posix
// backend maps errno onto these in one place (MapErrno), so callers that test
// for "access denied" (5) or "sharing violation" (32) work the same everywhere.
using ErrorCode = std::uint32_t;

enum : ErrorCode {
    kOk = 0,
    kErrInvalidFunction = 1,  // also: not a regular file (a device, pipe or socket)
    kErrFileNotFound = 2,
    kErrPathNotFound = 3,
    kErrTooManyOpenFiles = 4,
    kErrAccessDenied = 5,
    kErrInvalidHandle = 6,
    kErrNotEnoughMemory = 8,
    kErrSharingViolation = 32,
    kErrLockViolation = 33,
    kErrHandleEof = 38,
    kErrFileExists = 80,
    kErrInvalidParameter = 87,
    kErrDiskFull = 112,
    kErrInsufficientBuffer = 122,
    kErrDirNotEmpty = 145,
    kErrAlreadyExists = 183,
    kErrFilenameTooLong = 206,
    kErrFileTooLarge = 223,
    kErrNoMoreItems = 259,
    kErrNotSupported = 50,
    kErrGeneric = 31,  // "a device attached to the system is not functioning": catch-all
};

// The calling thread's last error, as set by the platform functions that fail.
ErrorCode LastError();
void SetLastError(ErrorCode code);

// The system's own wording of an error code, in the user's language where the
// system has one (UTF-8). Empty for 0.
std::string ErrorText(ErrorCode code);

}  // namespace platform
