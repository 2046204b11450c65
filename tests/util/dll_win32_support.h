// Shared helpers of the QzUtil.dll tests under Wine: the library loaded by its file name and scratch folders;
// files come from the test support.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "util/qzutil.h"

namespace qztest {

// QzUtil.dll, loaded by its file name and looked up by the exports' names, as a caller does.
struct QzUtilDll {
    HMODULE module = nullptr;
    UTOpenArchiveProc open = nullptr;
    UTCloseArchiveProc close = nullptr;
    UTZipAddFileProc addFile = nullptr;
    UTZipDeleteFileProc deleteFile = nullptr;
    UTZipExtractFileProc extract = nullptr;
    UTZipAddDirectoryProc addDirectory = nullptr;
    UTKillTasksProc killTasks = nullptr;

    template <typename Proc>
    Proc Find(const char* name) {
        return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    bool Load() {
        module = LoadLibraryA(WinePath(QZ_UTIL_DLL).c_str());
        if (!module) return false;
        open = Find<UTOpenArchiveProc>("UTOpenArchive");
        close = Find<UTCloseArchiveProc>("UTCloseArchive");
        addFile = Find<UTZipAddFileProc>("UTZipAddFile");
        deleteFile = Find<UTZipDeleteFileProc>("UTZipDeleteFile");
        extract = Find<UTZipExtractFileProc>("UTZipExtractFile");
        addDirectory = Find<UTZipAddDirectoryProc>("UTZipAddDirectory");
        killTasks = Find<UTKillTasksProc>("UTKillTasks");
        return open && close && addFile && deleteFile && extract && addDirectory && killTasks;
    }
};

// A fresh folder in the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        char temp[MAX_PATH + 1] = {};
        GetTempPathA(MAX_PATH, temp);
        for (unsigned n = GetCurrentProcessId() * 1000u; path_.empty(); ++n) {
            const std::string candidate = std::string(temp) + "qz-util-dll-" + std::to_string(n);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
            else if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

}  // namespace qztest
