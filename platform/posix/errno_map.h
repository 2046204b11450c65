// The one place where errno values become the system's error codes, and back.
#pragma once

#include "platform/error.h"

namespace platform {

ErrorCode MapErrno(int error);
// The errno that best matches a code, or 0 when none does.
int UnmapErrno(ErrorCode code);

}  // namespace platform
