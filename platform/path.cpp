// Path text helpers shared by both backends.
#include "platform/file.h"

#include "platform/text.h"  // IsAsciiLetter

namespace platform {

namespace {

std::size_t LastSeparator(const std::string& path) {
    // i runs one ahead of the index tested, so the unsigned counter can stop at 0 without
    // wrapping.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

// Every character that counts as a separator becomes the native one; runs of them shrink to one.
template <typename Counts>
std::string WithNativeSeparators(const std::string& path, Counts counts) {
    const char sep = PathSeparator();
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (counts(c)) c = sep;
        if (c == sep && !out.empty() && out.back() == sep) continue;
        out += c;
    }
    return out;
}

}  // namespace

std::string WithTrailingSeparator(const std::string& path) {
    // An empty path stays empty; a separator added to it would turn "no folder" into the root.
    if (path.empty() || IsPathSeparator(path.back())) return path;
    return path + PathSeparator();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return WithTrailingSeparator(folder) + name;
}

std::string FileNamePart(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    // A path that ends in a separator gives an empty name.
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string BaseName(const std::string& path) {
    // The folder is cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b/c" gives "c". A name whose only dot comes first, such as ".x", gives an empty result.
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FolderPart(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    // Keeping the separator means that FolderPart followed by FileNamePart spells the original
    // path again.
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string NativeSeparators(const std::string& path) {
    return WithNativeSeparators(path, [](char c) { return c == '\\' || c == PathSeparator(); });
}

std::string NativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (IsPathSeparator(c)) c = PathSeparator();
    return out;
}
std::string CollapsedSeparators(const std::string& path) { return WithNativeSeparators(path, IsPathSeparator); }

bool IsRootedPath(const std::string& path) {
    if (path.empty()) return false;
    if (IsPathSeparator(path[0]) || path[0] == '\\') return true;
    const char drive = path[0];
    // Only the first two characters count, so "C:x" is rooted as well as "C:\x".
    return IsAsciiLetter(drive) && path.size() > 1 && path[1] == ':';
}

}  // namespace platform
