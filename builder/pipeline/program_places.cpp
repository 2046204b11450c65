// Where the builder keeps what it writes.
#include "builder/pipeline/program_places.h"

#include "platform/file.h"
#include "platform/user_folders.h"

namespace pipeline {

ProgramPlaces DecideProgramPlaces(const std::string& programFolder, bool programFolderWritable,
                                  const std::string& userDataFolder, const std::string& userSettingsFolder) {
    ProgramPlaces places;
    places.programFolder = programFolder;
    if (programFolderWritable || userDataFolder.empty()) {
        places.workFolder = places.settingsFolder = places.updateBase = programFolder;
        return places;
    }
    places.redirected = true;
    places.workFolder = userDataFolder;
    places.settingsFolder = userSettingsFolder.empty() ? userDataFolder : userSettingsFolder;
    places.updateBase = places.settingsFolder;
    return places;
}

ProgramPlaces ProgramPlacesFor(const std::string& programFolder) {
    const bool writable = platform::CanCreateFilesIn(programFolder);
    ProgramPlaces places = DecideProgramPlaces(programFolder, writable, writable ? std::string() : platform::UserDataFolder(),
                                               writable ? std::string() : platform::UserSettingsFolder());
    if (places.redirected) {
        // The file dialogs start in "Project"; the build makes "Patch" itself.
        (void)platform::CreateFolders(platform::JoinPath(places.workFolder, "Project"));
        (void)platform::CreateFolders(places.settingsFolder);
    }
    return places;
}

}  // namespace pipeline
