// The parts of the user's folders that are the same on every system.
#include "platform/user_folders.h"

#include "platform/file.h"

namespace platform {

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    std::string folder = path;
    while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
    std::string parent = FolderPart(folder);
    while (parent.size() > 1 && IsPathSeparator(parent.back())) parent.pop_back();
    // A drive ("C:") or the root stands already; anything else is made first.
    if (!parent.empty() && parent != folder && parent.back() != ':' && !IsFolder(parent) && !CreateFolders(parent))
        return false;
    (void)CreateFolder(folder);
    return IsFolder(folder);
}

}  // namespace platform
