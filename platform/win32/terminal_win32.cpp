// Terminals on Windows: a standard handle that is a character device, as the C runtime's _isatty tells.
#include "platform/terminal.h"

#include <windows.h>

namespace platform {

bool IsTerminal(StandardStream stream) {
    const DWORD which = stream == StandardStream::kInput ? STD_INPUT_HANDLE
                        : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                            : STD_ERROR_HANDLE;
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
}

}  // namespace platform
