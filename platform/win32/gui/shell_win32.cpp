// The folder in Explorer, through the shell's "explore" verb.
#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"
#include "platform/win32/wide.h"

namespace platform {

bool ExploreFolder(const std::string& folder) {
    const std::wstring path = Widen(folder);
    const HINSTANCE result = ShellExecuteW(nullptr, L"explore", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The shell's old convention: 32 and below are its error numbers.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
