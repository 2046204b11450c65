// Target resolution helpers.
#include "patcher/target.h"

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"  // ReplaceAll

namespace patcher {

std::string ReadRegistryFolder(const std::string& registryPath) {
    platform::RegistryValuePath parts;
    platform::RegistryRoot root;
    if (registryPath.empty() || !platform::SplitRegistryValuePath(registryPath, &parts) ||
        !platform::RegistryRootFromName(parts.hive, &root))
        return std::string();
    std::string folder;
    if (platform::ReadRegistryText(root, parts.key, parts.value, kRegistryValueBuffer, &folder) != platform::kOk)
        return std::string();
    return folder;
}

std::string ResolveFolderText(const std::string& text, const PlaceholderValues& values) {
    std::string out = text;
    out = platform::ReplaceAll(std::move(out), "<INSTALLDIR>", values.installDir);
    out = platform::ReplaceAll(std::move(out), "<TEMPDIR>", values.tempDir);
    out = platform::ReplaceAll(std::move(out), "<WINDOWS>", values.windowsDir);
    out = platform::ReplaceAll(std::move(out), "<SYSTEM>", values.systemDir);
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
