// What the pages decide without a window: where the save-path choice starts, what a chosen folder becomes.
#pragma once

#include <string>

#include "builder/pipeline/program_places.h"
#include "builder/project/project.h"

namespace pages {

// The project's build folder without its final separator: program folder, "Patch", and the
// old file's base name when there is an old file.
std::string BuildFolderWithoutSeparator(const std::string& programFolder, const project::Project& project);

// The save path choice starts at the build folder while the save path is empty or
// "<DEFAULT>" (without regard to case), otherwise at the save path.
// For an installed builder, whose "<DEFAULT>" is a folder of the user's: the save path
// field's tip naming that folder. Empty where the program folder holds the build folders.
std::string DefaultSaveFolderHint(const pipeline::ProgramPlaces& places);

std::string SavePathChoiceStart(const std::string& programFolder, const project::Project& project,
                                const std::string& savePath);

// A chosen save folder always ends in a separator.
std::string ChosenSaveFolder(const std::string& folder);

// The check boxes' new states against the project's selections: true when any differs
// (the project is then marked modified).
bool SelectionsDiffer(const project::Project& project, const bool* checked, int count);

}  // namespace pages
