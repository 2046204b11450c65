// Links, resolved paths and ownership on Windows: ReplaceFileW keeps what matters for a replace.
#include "platform/fileops.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide.h"

namespace platform {

std::string FinalPath(const std::string& path) { return path; }

std::string ResolvedPath(const std::string& path) {
    // Folders open only with backup semantics; no access is needed to ask for the name.
    HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::vector<wchar_t> name(MAX_PATH + 1);
    DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n >= name.size()) {
        name.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= name.size()) return std::string();
    std::wstring text(name.data(), n);
    // The system answers with its long-path prefix: \\?\C:\... or \\?\UNC\server\share\...
    if (text.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        text = L"\\" + text.substr(7);
    else if (text.compare(0, 4, L"\\\\?\\") == 0)
        text = text.substr(4);
    return Narrow(text);
}

ErrorCode MatchOwner(const std::string&, const std::string&) { return kOk; }

}  // namespace platform
