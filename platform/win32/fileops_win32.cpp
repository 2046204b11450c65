// Links, resolved paths and safe replacement on Windows: ReplaceFileW keeps attributes and security settings.
#include "platform/fileops.h"

#include <windows.h>

#include <vector>

#include "platform/replace_impl.h"
#include "platform/win32/wide.h"

namespace platform {

namespace replace_impl {

void CarryMode(const std::string&, const std::string&) {}

}  // namespace replace_impl

// Files are opened without delete sharing, so a writer's own file cannot be deleted
// while it is open.
ErrorCode RemoveIfUnheld(const std::string& path) {
    if (DeleteFileW(Widen(path).c_str())) return kOk;
    const DWORD e = ::GetLastError();
    return e == ERROR_FILE_NOT_FOUND ? kOk : e ? static_cast<ErrorCode>(e) : kErrGeneric;
}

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

ErrorCode ReplacementFile::Commit() {
    if (!content_.IsOpen()) return kErrInvalidHandle;
    ErrorCode e = content_.Flush();
    content_.Close();
    if (e == kOk && !targetExists_) {
        e = MoveFileTo(contentPath_, target_);
        if (e == kOk) contentPath_.clear();
    } else if (e == kOk && beside_) {
        if (ReplaceFileW(Widen(target_).c_str(), Widen(contentPath_).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr)) {
            contentPath_.clear();
            return kOk;
        }
        e = static_cast<ErrorCode>(::GetLastError());
        if (e == kOk) e = kErrGeneric;
        // Refused while the target still stands: the folder or the file's security
        // settings do not allow a swap, but the file may still be written.
        if (e == kErrAccessDenied && Exists(target_)) {
            e = replace_impl::CopyInPlace(target_, contentPath_);
        } else {
            // Removes the new content, or keeps it where it is all that is left.
            e = SettleFailedSwap(target_, contentPath_, e);
            contentPath_.clear();
        }
    } else if (e == kOk) {
        e = replace_impl::CopyInPlace(target_, contentPath_);
    }
    Abandon();
    if (e != kOk) SetLastError(e);
    return e;
}

}  // namespace platform
