// What the tests of the Windows patch program under Wine share: the program (Wine's view of paths is in
// tests/support/files.h).
#pragma once

#include <string>

#include "platform/file.h"
#include "tests/support/commands.h"  // WinPath

namespace qztest {

// QzPatch.exe as the Windows build left it: the shared program folder, else its build folder.
inline std::string WindowsStub() {
    for (const std::string& path : {std::string(QZ_DIST_DIR) + "/QzPatch.exe",
                                    std::string(QZ_WINDOWS_BUILD_DIR) + "/dist/QzPatch.exe",
                                    std::string(QZ_WINDOWS_BUILD_DIR) + "/patcher/QzPatch.exe"})
        if (!path.empty() && platform::Exists(path)) return path;
    return std::string();
}

}  // namespace qztest
