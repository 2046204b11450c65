// The user's own folders, for what a program may not keep beside itself, and the test whether it may.
#pragma once

#include <string>

namespace platform {

// QzPatch's folder for the user's documents (projects, patch programs): posix
// "$XDG_DATA_HOME/qzpatch" (an absolute $XDG_DATA_HOME, else "$HOME/.local/share"),
// Windows "<Documents>\QzPatch". Empty when the system names no such place.
std::string UserDataFolder();
// QzPatch's folder for the user's settings and working files: posix "$XDG_CONFIG_HOME/qzpatch"
// (else "$HOME/.config"), Windows "<Local AppData>\QzPatch". Empty when the system names none.
std::string UserSettingsFolder();

// True when a new file can be made in the existing folder (one is made and removed again):
// the answer of the file system itself, its permissions, a read-only mount or an access list.
bool CanCreateFilesIn(const std::string& folder);

// Creates the folder and every missing parent; true when it stands as a folder afterwards.
bool CreateFolders(const std::string& path);

}  // namespace platform
