// The three outside choosers the builder asks for a file, a folder or a registry value; plain C++ so pages and tests share them.
#pragma once

#include <string>

namespace choosers {

// Filters as the choosers take them: display name and pattern pairs separated
// by "|" and ended by "||".
inline constexpr const char* kAllFilesFilter = "Alle Dateien (*.*)|*.*||";
inline constexpr const char* kProjectOpenFilter = "SetUp-Dateien (*.QzPatchStd)|*.QzPatchStd|Alle Dateien (*.*)|*.*||";
inline constexpr const char* kFolderTitle = "Wählen Sie das Verzeichnis";
inline constexpr const char* kProjectOpenTitle = "Projekt laden";

struct FileChoice {
    bool openMode = true;     // true: an existing file; false: a name to save under
    std::string initialPath;  // a folder ending in a separator, or a file path
    std::string filter;
    std::string title;        // empty: the chooser's own title
};

class Choosers {
public:
    virtual ~Choosers() = default;
    // True when the user confirmed; *path is then the chosen full path.
    virtual bool ChooseFile(const FileChoice& choice, std::string* path) = 0;
    // *folder holds the starting folder on entry; true when a folder was chosen, then in *folder.
    virtual bool ChooseFolder(const std::string& title, std::string* folder) = 0;
    // *value holds the starting point; true when a value was chosen: hive, key path and
    // value name joined by "\", as the patcher resolves it.
    virtual bool ChooseRegistryValue(std::string* value) = 0;
};

// The choosers in use (the window's, or a test's); never null once the window runs.
Choosers& Current();
// Installs other choosers; null puts the window's own back. Not owned.
void SetCurrent(Choosers* choosers);

}  // namespace choosers
