// The update check's preparations: the update folder, the copy of the update tool and its parameter file.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The update tool's file name in Tools and in the update folder ("Neuzug.exe" on
// Windows, "Neuzug" elsewhere).
std::string UpdateToolName();

// Creates the update folder, empties it as the start-up does, copies Tools' update
// tool into it (a failed copy is not reported) and writes "udt_scr.ini". Returns the
// path of the copied tool.
// The update folder lies below updateBase (the program folder unless that cannot be written).
std::string PrepareUpdate(const std::string& programFolder, const std::string& updateBase,
                          const std::string& programPath, std::int64_t mainWindowHandle);

}  // namespace app
