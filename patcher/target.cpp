// Target resolution helpers.
#include "patcher/target.h"

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/startup.h"

namespace patcher {

namespace {

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (std::size_t pos = 0; (pos = text->find(from, pos)) != std::string::npos; pos += to.size())
        text->replace(pos, from.size(), to);
}

// '\' as the native separator, then runs of separators shrunk to one.
std::string NativeSeparators(const std::string& text) {
    const char sep = platform::PathSeparator();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') c = sep;
        if (c == sep && !out.empty() && out.back() == sep) continue;
        out += c;
    }
    return out;
}

}  // namespace

Switches Switches::Parse(const std::vector<std::string>& args) {
    Switches s;
    std::size_t open = std::string::npos;  // the switch still waiting for its value
    for (const std::string& arg : args) {
        if (platform::IsSwitchArgument(arg)) {
            const std::string name = AsciiLower(arg.substr(1));
            std::size_t index = 0;
            while (index < s.entries_.size() && s.entries_[index].first != name) ++index;
            if (index == s.entries_.size()) s.entries_.emplace_back(name, "TRUE");
            else s.entries_[index].second = "TRUE";
            open = index;
        } else if (open != std::string::npos) {
            s.entries_[open].second = platform::FoldSwitchValue(arg);
            open = std::string::npos;
        }
    }
    return s;
}

const std::string* Switches::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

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
    ReplaceAll(&out, "<INSTALLDIR>", values.installDir);
    ReplaceAll(&out, "<TEMPDIR>", values.tempDir);
    ReplaceAll(&out, "<WINDOWS>", values.windowsDir);
    ReplaceAll(&out, "<SYSTEM>", values.systemDir);
    // Only the native separator counts as the end: "C:\Tool/" on Windows still gets its
    // backslash, as the name appended to the folder needs one.
    out = NativeSeparators(out);
    if (!out.empty() && out.back() != platform::PathSeparator()) out += platform::PathSeparator();
    return out;
}

std::string NativeFileName(const std::string& name) {
    if (platform::PathSeparator() == '\\') return name;
    return NativeSeparators(name);
}

}  // namespace patcher
