// Registry values under the five named roots: the Windows registry, or a per-user store on posix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

// The roots a registry path may name. The performance-data root is deliberately absent.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// The root for "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
// "HKEY_USERS" or "HKEY_CURRENT_CONFIG", compared without regard to case; false otherwise.
bool RegistryRootFromName(const std::string& name, RegistryRoot* root);
// The canonical upper-case name of a root.
const char* RegistryRootName(RegistryRoot root);

// Returned when a value does not fit the caller's buffer (Windows' ERROR_MORE_DATA).
constexpr ErrorCode kErrMoreData = 234;

// Reads the value valueName of key keyPath under root as text (UTF-8), up to its
// first zero character. keyPath may be empty: the value then belongs to the root
// itself; valueName may be empty: the key's default value. A value of any other type
// than text (a number, binary data) is read as its bytes up to the first zero byte,
// as single-byte text in the system's code page. maxChars is the size of the caller's
// buffer in characters including the terminating zero (in bytes for those other
// types): a value that needs more fails with kErrMoreData, as the query of a fixed
// buffer does. Errors: kErrFileNotFound when key or value is missing.
//
// posix: the store is the text file $XDG_CONFIG_HOME/qzpatch/registry (or
// $HOME/.config/qzpatch/registry), one section per key ("[HKEY_CURRENT_USER\Software\Olvenar]"),
// one line per value (name="text" with \\, \n, \r escaped, or name=dword:hex; the
// default value is named "@"). Key paths and value names compare without regard to
// case, as in the registry. All five roots live in that one per-user file.
[[nodiscard]] ErrorCode ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                         std::size_t maxChars, std::string* text);
[[nodiscard]] ErrorCode ReadRegistryDword(RegistryRoot root, const std::string& keyPath,
                                          const std::string& valueName, std::uint32_t* value);

// Writes a string value (REG_SZ) or a 32-bit value (REG_DWORD), creating the key as needed.
[[nodiscard]] ErrorCode WriteRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                          const std::string& text);
[[nodiscard]] ErrorCode WriteRegistryDword(RegistryRoot root, const std::string& keyPath,
                                           const std::string& valueName, std::uint32_t value);
// Removes one value; removing a missing value is not an error.
[[nodiscard]] ErrorCode DeleteRegistryValue(RegistryRoot root, const std::string& keyPath,
                                            const std::string& valueName);

// A registry value's path: root name, key path and value name joined by '\'.
struct RegistryValuePath {
    std::string hive;   // before the first backslash: "HKEY_LOCAL_MACHINE", ...
    std::string key;    // between the first and the last backslash, may be empty
    std::string value;  // after the last backslash; empty for the key's default value
};
// "HKEY_LOCAL_MACHINE\Software\X\InstallDir" -> {hive, "Software\X", "InstallDir"};
// false when the text holds no backslash.
bool SplitRegistryValuePath(const std::string& text, RegistryValuePath* path);
std::string JoinRegistryValuePath(const RegistryValuePath& path);

// posix: every value the per-user store holds, key by key in the order of the file,
// for browsing. Windows: empty (the system's registry is browsed there).
std::vector<RegistryValuePath> ListRegistryStoreValues();

// posix only: the path of the store file (empty on Windows).
std::string RegistryStorePath();

}  // namespace platform
