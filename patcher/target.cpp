// Target resolution helpers.
#include "patcher/target.h"

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"  // ReplaceAll

namespace patcher {

bool SplitRegistryPath(const std::string& text, RegistryPath* out) {
    const std::size_t first = text.find('\\');
    if (first == std::string::npos) return false;
    const std::size_t last = text.rfind('\\');
    out->hive = text.substr(0, first);
    out->key = first == last ? std::string() : text.substr(first + 1, last - first - 1);
    out->value = text.substr(last + 1);
    return true;
}

std::string ReadRegistryFolder(const std::string& registryPath) {
    RegistryPath parts;
    platform::RegistryRoot root;
    if (registryPath.empty() || !SplitRegistryPath(registryPath, &parts) ||
        !platform::RegistryRootFromName(parts.hive, &root))
        return std::string();
    std::string folder;
    if (platform::ReadRegistryText(root, parts.key, parts.value, kRegistryValueBuffer, &folder) != platform::kOk)
        return std::string();
    return folder;
}

std::string ResolveFolderText(const std::string& text, const PlaceholderValues& values) {
    std::string out = text;
    out = platform::ReplaceAll(out, "<INSTALLDIR>", values.installDir);
    out = platform::ReplaceAll(out, "<TEMPDIR>", values.tempDir);
    out = platform::ReplaceAll(out, "<WINDOWS>", values.windowsDir);
    out = platform::ReplaceAll(out, "<SYSTEM>", values.systemDir);
    // Only the native separator counts as the end: "C:\Tool/" on Windows still gets its
    // backslash, as the name appended to the folder needs one.
    out = platform::NativeSeparators(out);
    if (!out.empty() && out.back() != platform::PathSeparator()) out += platform::PathSeparator();
    return out;
}

std::string NativeFileName(const std::string& name) {
    if (platform::PathSeparator() == '\\') return name;
    return platform::NativeSeparators(name);
}

}  // namespace patcher
