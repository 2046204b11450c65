// A registry value's path as the choosers return it and the patcher resolves it: hive, key path and value name joined by "\".
#pragma once

#include <string>
#include <vector>

namespace choosers {

struct RegistryValuePath {
    std::string hive;   // "HKEY_LOCAL_MACHINE", ...
    std::string key;    // "Software\Olvenar\Tool", may be empty
    std::string value;  // the value name, may be empty for the key's default value
};

// "HKEY_LOCAL_MACHINE\Software\X\InstallDir" -> {hive, "Software\X", "InstallDir"};
// false without any "\".
bool SplitRegistryValuePath(const std::string& text, RegistryValuePath* path);
std::string JoinRegistryValuePath(const RegistryValuePath& path);

// What the per-user registry store holds (posix), for browsing: every value of every key,
// in the order of the file. Empty where the system's registry is used instead.
std::vector<RegistryValuePath> ListRegistryStore();

}  // namespace choosers
