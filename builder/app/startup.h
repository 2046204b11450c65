// The builder's start-up as far as it needs no window: program folder, settings file, update folder.
#pragma once

#include <string>

namespace app {

// Folder of the running program file, without a trailing separator.
std::string ProgramFolder();

// The settings file "qzpatchstd.ini" of the program folder: two little-endian
// 32-bit values, a format number (1) and the load-last-project flag.
std::string SettingsFilePath(const std::string& programFolder);
// The flag at offset 4; off when the file is missing or short.
bool ReadLoadLastProjectFlag(const std::string& settingsPath);
// Writes format number 1 and the flag; false when the file cannot be written.
[[nodiscard]] bool WriteSettingsFile(const std::string& settingsPath, bool loadLastProject);

// The update folder "UpdateDir" of the program folder, with a trailing separator.
std::string UpdateFolder(const std::string& programFolder);
// Deletes every file directly inside the folder whose name holds a dot, clearing
// read-only first; subfolders and the folder itself stay.
void EmptyUpdateFolder(const std::string& updateFolder);

}  // namespace app
