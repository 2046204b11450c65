// The document commands' decisions.
#include "builder/document/document_rules.h"

#include "builder/choosers/choosers.h"
#include "builder/project/project_file.h"
#include "platform/file.h"

namespace document {

bool SaveNeedsDialog(const std::string& path) {
    // The tests run left to right, so the file system is not asked about an empty path. A folder
    // standing at the path counts as unusable too.
    return path.empty() || !platform::Exists(path) || platform::IsFolder(path) || platform::IsReadOnly(path);
}

std::string OpenDialogStart(const std::string& lastOpenFolder, const std::string& programFolder) {
    if (!lastOpenFolder.empty()) return platform::WithTrailingSeparator(lastOpenFolder);
    return SaveDialogStart(programFolder);
}

std::string SaveDialogStart(const std::string& programFolder) {
    // "/opt/qz" gives "/opt/qz/Project/". Without the last separator the choosers would split
    // "Project" off as a file name.
    return platform::WithTrailingSeparator(platform::JoinPath(programFolder, "Project"));
}

std::string SaveDialogFilter() {
    // The all-files text follows a "|", so it forms the next pair of the list.
    return std::string("Dateityp QzPatchStd (*.QzPatchStd)|*") + project::kProjectExtension + "|" +
           choosers::kAllFilesFilter;
}

}  // namespace document
