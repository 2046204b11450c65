// The builder's one document: which file to patch, where the patcher finds it, its eleven texts and where the patch program goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/script.h"  // the patch script's message count and path types

namespace project {

// One text per outcome of the patcher (0 = already new ... 10 = replace failed);
// the project file, the patch script and the texts page all carry this many.
constexpr int kStandardTextCount = package::kMessageCount;

// Path types: how the patcher finds the folder of the installed file. The project
// stores the script's own numbers: kPathFixed "festem Pfad" (FIXPATH), kPathRegistry
// "Registry" (the value named by REGPATH), kPathCommandLine "per Shell-Übergabe" (the
// patch program's "path" switch), kPathUserChoice "per Benutzerauswahl" (a folder dialog).
using package::PathType;
using package::kPathFixed;
using package::kPathRegistry;
using package::kPathCommandLine;
using package::kPathUserChoice;

// The text that stands for the build folder in PATCHSAVEPATH and PATCHNAME.
inline constexpr const char* kDefaultPlaceholder = "<DEFAULT>";
inline constexpr const char* kDefaultPatchName = "Setup.exe";

// The eleven built-in texts, each made one line (line feed -> "\n", carriage
// return -> "\r" as two characters). Built once, on first use.
const std::vector<std::string>& StandardTexts();
int StandardTextCount();
const std::string& StandardText(int n);

// The project's fields, named after the elements of the project file. Texts are UTF-8.
struct Project {
    std::string fileName;       // FILENAME: name of the installed file, no folder
    std::string fixPath;        // FIXPATH
    std::string regPath;        // REGPATH: hive\key\value
    std::string installDir;     // INSTALLDIR: stands for "<INSTALLDIR>"
    std::string oldFileName;    // OLDFILENAME: full path on the builder's machine
    std::string newFileName;    // NEWFILENAME
    std::string patchName = kDefaultPatchName;         // PATCHNAME
    std::string patchSavePath = kDefaultPlaceholder;   // PATCHSAVEPATH
    std::int32_t installPathType = kPathRegistry;      // INSTALLPATHTYP
    std::vector<std::string> texts = StandardTexts();  // own text N
    std::vector<std::int32_t> textSelections = std::vector<std::int32_t>(kStandardTextCount, 1);

    // Every field back to its value of a new project.
    void Reset();
    // Non-zero selection: own text N goes into the patch script; 0: an empty message.
    bool IsTextSelected(int n) const;
};

// The document around the project: the path it was opened from or saved to and
// the modified flag. The GUI's document class builds on it.
class ProjectDocument {
public:
    Project& Data() { return project_; }
    const Project& Data() const { return project_; }

    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // A new, untitled, unmodified project.
    void Reset() {
        project_.Reset();
        path_.clear();
        modified_ = false;
    }

private:
    Project project_;
    std::string path_;
    bool modified_ = false;
};

// The rule for every path of a project (old file, new file, save path), in the window
// and unattended alike: a relative one stands for a path beside the project file, so a
// project can live in a repository and be built from anywhere. Rooted paths, empty
// ones, a save path that starts with "<DEFAULT>" and every path of a project without
// a file stay as they are; backslashes of a project written on Windows are separators.
std::string ResolveProjectPath(const std::string& projectFile, const std::string& path);
// The project with that rule applied to its three paths.
Project WithPathsResolved(const Project& project, const std::string& projectFile);

}  // namespace project
