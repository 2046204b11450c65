// The user's documents and local application data folders, and the write test, on Windows.
#include <windows.h>
#include <shlobj.h>

#include "platform/file.h"
#include "platform/user_folders.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path && *path)
        folder = JoinPath(Narrow(path), "QzPatch");
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::string UserDataFolder() { return KnownFolder(FOLDERID_Documents); }

std::string UserSettingsFolder() { return KnownFolder(FOLDERID_LocalAppData); }

bool CanCreateFilesIn(const std::string& folder) {
    // A file of its own name, gone again when the handle closes: the folder's access list,
    // its read-only mount or a virtualised Program Files answer as they would for any file.
    const std::wstring probe =
        Widen(JoinPath(folder, ".qzpatch-write-" + std::to_string(GetCurrentProcessId()) + ".tmp"));
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace platform
