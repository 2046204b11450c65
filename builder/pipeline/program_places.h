// Where the builder keeps what it writes: beside itself when it may, in the user's own folders when not.
#pragma once

#include <string>

namespace pipeline {

// The builder's places. A program folder the user can write (the portable build, a copy
// in a home folder) holds everything, as it always has. An installed one (/usr/lib/qzpatch,
// Program Files) is only read: the projects, the build folders and the update folder go to
// the user's data folder, the settings file to the user's settings folder.
struct ProgramPlaces {
    // The program's own files: Tools, the help file, the utility library.
    std::string programFolder;
    // "Project" (the file dialogs' first folder) and "Patch" (the build folders) lie below it.
    std::string workFolder;
    // Holds "qzpatchstd.ini".
    std::string settingsFolder;
    // "UpdateDir" lies below it.
    std::string updateBase;
    // The program folder could not be written, so the places above are the user's.
    bool redirected = false;
};

// The rule itself. Without a user folder to go to (no home), the program folder stays the
// place for everything; without a settings folder the data folder takes the settings too.
ProgramPlaces DecideProgramPlaces(const std::string& programFolder, bool programFolderWritable,
                                  const std::string& userDataFolder, const std::string& userSettingsFolder);

// The rule for the running program: asks the system whether programFolder can be written
// and where the user's folders are, and creates the user's folders it picks (with "Project").
ProgramPlaces ProgramPlacesFor(const std::string& programFolder);

}  // namespace pipeline
