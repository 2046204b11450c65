// The parts of File that do not depend on the system.
#include "platform/file.h"

namespace platform {

ErrorCode File::ReadExact(void* buffer, std::size_t n) {
    std::size_t got = 0;
    const ErrorCode e = Read(buffer, n, &got);
    if (e != kOk) return e;
    if (got == n) return kOk;
    SetLastError(kErrHandleEof);
    return kErrHandleEof;
}

}  // namespace platform
