// Registry value paths and the listing of the per-user store.
#include "builder/choosers/registry_path.h"

#include <fstream>

#include "platform/registry.h"

namespace choosers {

// Cuts at the first and the last "\", so a key may hold further separators but a value name
// cannot. On false, path is left unchanged.
bool SplitRegistryValuePath(const std::string& text, RegistryValuePath* path) {
    const std::size_t first = text.find('\\');
    if (first == std::string::npos) return false;
    const std::size_t last = text.rfind('\\');
    path->hive = text.substr(0, first);
    // With a single "\", as in "HKEY_CURRENT_USER\Name", first equals last and no key lies between
    // them; the subtraction would otherwise wrap around.
    path->key = first == last ? std::string() : text.substr(first + 1, last - first - 1);
    // A text ending in "\" gives an empty value name, meaning the key's default value.
    path->value = text.substr(last + 1);
    return true;
}

std::string JoinRegistryValuePath(const RegistryValuePath& path) {
    std::string text = path.hive;
    // An empty key is left out with its separator, so the result has one "\" and splits back into
    // the same parts.
    if (!path.key.empty()) text += "\\" + path.key;
    return text + "\\" + path.value;
}

std::vector<RegistryValuePath> ListRegistryStore() {
    std::vector<RegistryValuePath> values;
    const std::string store = platform::RegistryStorePath();
    if (store.empty()) return values;
    std::ifstream in(store, std::ios::binary);
    std::string line;
    std::string hive;
    std::string key;
    // Stays false until a section with a known hive has been read; value lines before that, or
    // under an unknown hive, are skipped.
    bool inKey = false;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the "\r" of a Windows line end is still there and
        // is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';') continue;
        if (line[start] == '[') {
            const std::size_t end = line.find(']', start);
            // When the closing "]" is missing, the rest of the line is taken as the section.
            const std::string section = line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            const std::size_t slash = section.find('\\');
            // Without a "\", slash is npos and substr takes the whole section as the hive, with an
            // empty key.
            hive = section.substr(0, slash);
            key = slash == std::string::npos ? std::string() : section.substr(slash + 1);
            platform::RegistryRoot root;
            inKey = platform::RegistryRootFromName(hive, &root);
            // Replaces the spelling in the file with the root's name from RegistryRootName, so one
            // root appears under one name in the list.
            if (inKey) hive = platform::RegistryRootName(root);
            continue;
        }
        // The first "=" ends the name. The content behind it is not kept, since the list is only
        // for browsing names.
        const std::size_t equals = line.find('=', start);
        if (!inKey || equals == std::string::npos) continue;
        std::string name = line.substr(start, equals - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        // "@" stands for the key's default value, which RegistryValuePath expresses as an empty
        // name.
        values.push_back({hive, key, name == "@" ? std::string() : name});
    }
    return values;
}

}  // namespace choosers
