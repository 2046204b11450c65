// The standard texts, the reset values of a project and the rule for its paths.
#include "builder/project/project.h"

#include "platform/file.h"  // IsRootedPath, FolderPart, NativeSeparators
#include "platform/text.h"  // EqualsIgnoringAsciiCase

namespace project {

namespace {

// Table order is the message number of the patch script.
constexpr const char* kBuiltInTexts[kStandardTextCount] = {
    "ist bereits die neue Version.",
    "Das Update war erfolgreich.",
    "Datei nicht gefunden.",
    "Falsche Checksumme.",
    "Falsche Zieldatei! Checksummen stimmen nicht überein.",
    "Zieldatei lässt sich nicht exklusiv öffnen.",
    "Entpacken schlug fehl.",
    "Es ließ sich kein Backup erstellen.",
    "Patchen schlug fehl.",
    "Gepatche Datei hat falsche Checksumme.",
    "Ersetzen schlug fehl.",
};

}  // namespace

// The static's initializer runs on the first call only, so the returned reference stays valid and
// later calls escape nothing again.
const std::vector<std::string>& StandardTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> list;
        for (const char* text : kBuiltInTexts) list.push_back(package::EscapeScriptValue(text));
        return list;
    }();
    return texts;
}

int StandardTextCount() { return static_cast<int>(StandardTexts().size()); }

// at() throws std::out_of_range for a bad n; a negative one turns into a huge index and throws
// too.
const std::string& StandardText(int n) { return StandardTexts().at(static_cast<std::size_t>(n)); }

// The defaults come from the member initializers, so a new field needs only its own there.
void Project::Reset() { *this = Project(); }

std::string ResolveProjectPath(const std::string& projectFile, const std::string& path) {
    if (path.empty() || platform::IsRootedPath(path)) return path;
    const std::string folder = platform::FolderPart(projectFile);
    // One separator style for the whole path, the folder's too (a command line may name it with slashes).
    return folder.empty() ? path : platform::NativePath(folder + platform::NativeSeparators(path));
}

Project WithPathsResolved(const Project& project, const std::string& projectFile) {
    Project resolved = project;
    resolved.oldFileName = ResolveProjectPath(projectFile, project.oldFileName);
    resolved.newFileName = ResolveProjectPath(projectFile, project.newFileName);
    const std::string placeholder = kDefaultPlaceholder;
    if (!platform::EqualsIgnoringAsciiCase(project.patchSavePath.substr(0, placeholder.size()), placeholder))
        resolved.patchSavePath = ResolveProjectPath(projectFile, project.patchSavePath);
    return resolved;
}

bool Project::IsTextSelected(int n) const {
    // With eleven selections, -1 and 11 both give false before the vector is indexed.
    return n >= 0 && n < static_cast<int>(textSelections.size()) && textSelections[static_cast<std::size_t>(n)] != 0;
}

}  // namespace project
