// The names of the registry roots, shared by both backends.
#include "platform/registry.h"

#include "platform/text.h"  // AsciiUpper

namespace platform {

namespace {

struct RootName {
    RegistryRoot root;
    const char* name;
};

// Names must stay in upper case: the lookup raises only the caller's letters before comparing, so
// a lower-case letter here would never match.
constexpr RootName kRoots[] = {
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},   {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"}, {RegistryRoot::Users, "HKEY_USERS"},
    {RegistryRoot::CurrentConfig, "HKEY_CURRENT_CONFIG"},
};

}  // namespace

bool RegistryRootFromName(const std::string& name, RegistryRoot* root) {
    for (const RootName& r : kRoots) {
        std::size_t i = 0;
        while (r.name[i] && i < name.size() && AsciiUpper(name[i]) == r.name[i]) ++i;
        // Both texts must end together, so neither "HKEY_USER" nor "HKEY_USERS2" passes for
        // "HKEY_USERS".
        if (!r.name[i] && i == name.size()) {
            *root = r.root;
            return true;
        }
    }
    return false;
}

bool SplitRegistryValuePath(const std::string& text, RegistryValuePath* path) {
    const std::size_t first = text.find('\\');
    if (first == std::string::npos) return false;
    const std::size_t last = text.rfind('\\');
    path->hive = text.substr(0, first);
    // With a single backslash, as in "HKEY_USERS\X", last - first - 1 would wrap to the largest
    // size_t and substr would return "X" as the key too.
    path->key = first == last ? std::string() : text.substr(first + 1, last - first - 1);
    path->value = text.substr(last + 1);
    return true;
}

std::string JoinRegistryValuePath(const RegistryValuePath& path) {
    std::string text = path.hive;
    // An empty key adds no backslash of its own, so "HKEY_USERS\X" is joined back with one, not
    // two.
    if (!path.key.empty()) text += "\\" + path.key;
    return text + "\\" + path.value;
}

const char* RegistryRootName(RegistryRoot root) {
    for (const RootName& r : kRoots)
        if (r.root == root) return r.name;
    return "";
}

}  // namespace platform
