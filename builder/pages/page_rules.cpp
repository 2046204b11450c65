// The pages' decisions.
#include "builder/pages/page_rules.h"

#include "builder/pipeline/file_tools.h"
#include "platform/file.h"
#include "platform/text.h"  // EqualsIgnoringAsciiCase

namespace pages {

std::string BuildFolderWithoutSeparator(const std::string& programFolder, const project::Project& project) {
    const std::string patch = platform::JoinPath(programFolder, "Patch");
    if (project.oldFileName.empty()) return patch;
    return platform::JoinPath(patch, platform::BaseName(project.oldFileName));
}

std::string DefaultSaveFolderHint(const pipeline::ProgramPlaces& places) {
    if (!places.redirected) return std::string();
    return std::string(project::kDefaultPlaceholder) + " = " +
           platform::JoinPath(platform::JoinPath(places.workFolder, "Patch"), "<Name der alten Datei>");
}

std::string SavePathChoiceStart(const std::string& programFolder, const project::Project& project,
                                const std::string& savePath) {
    // The placeholder counts only when it is the whole text; a path that merely begins with it is
    // returned unchanged.
    if (savePath.empty() || platform::EqualsIgnoringAsciiCase(savePath, project::kDefaultPlaceholder))
        return BuildFolderWithoutSeparator(programFolder, project);
    return savePath;
}

std::string ChosenSaveFolder(const std::string& folder) { return platform::WithTrailingSeparator(folder); }

bool SelectionsDiffer(const project::Project& project, const bool* checked, int count) {
    // The shorter of count and the stored selections ends the loop, so a box without a stored
    // selection is never reported as different.
    for (int n = 0; n < count && n < static_cast<int>(project.textSelections.size()); ++n) {
        const std::int32_t selection = project.textSelections[static_cast<std::size_t>(n)];
        // An unticked box matches only a stored 0 and a ticked one only a stored 1. A stored 2
        // under a ticked box therefore differs.
        if ((selection != 0) != checked[n] || (checked[n] && selection != 1)) return true;
    }
    return false;
}

}  // namespace pages
