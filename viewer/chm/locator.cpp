// The help file locator, the topic URL and the "its:" address rules.
#include "viewer/chm/locator.h"

#include <filesystem>
#include <system_error>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "viewer/chm/text_rules.h"

namespace viewer {
namespace {

// Each step of LocateHelpFile ends here, so they share one test: not empty, at most 259 bytes, and
// present on disk. path is written only on success, which lets a failed step fall through to the
// next without leaving a half result behind.
bool Accept(const std::string& candidate, std::string* path) {
    if (candidate.empty() || candidate.size() > kMaxHelpPathChars || !platform::Exists(candidate)) return false;
    *path = candidate;
    return true;
}

}  // namespace

// Folders are worked out once, here, while the two registry places are stored as functions and
// read only if the search gets that far. askAgain stays unset, so without one supplied by the
// caller an "hh.ini" message is not shown.
LocatorPlaces LocatorPlaces::System() {
    LocatorPlaces places;
    places.programFolder = platform::FolderPart(platform::ModulePath());
    std::error_code error;
    // The error_code form does not throw when the current folder has been deleted or cannot be
    // read; currentFolder then stays empty.
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) places.currentFolder = platform::WithTrailingSeparator(current.u8string());
    places.htmlHelpFolder = [](const std::string& baseName, std::string* folder) {
        return platform::ReadRegistryText(platform::RegistryRoot::LocalMachine,
                                          "Software\\Microsoft\\Windows\\HTML Help", baseName, 260,
                                          folder) == platform::kOk;
    };
    places.sharedFolder = [] {
        std::string shared;
        if (platform::ReadRegistryText(platform::RegistryRoot::LocalMachine,
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Setup", "SharedDir", 260,
                                       &shared) == platform::kOk)
            return shared;
        return platform::WindowsFolder();
    };
    const std::string store = platform::RegistryStorePath();
    places.hhIniPath = store.empty() ? platform::WindowsFolder() + "hh.ini" : platform::FolderPart(store) + "hh.ini";
    return places;
}

bool LocateHelpFile(const std::string& name, const LocatorPlaces& places, std::string* path) {
    if (name.empty()) return false;
    // 1. The name itself, made full against the current folder.
    if (platform::Exists(name) && Accept(platform::IsRootedPath(name) ? name : platform::JoinPath(places.currentFolder, name), path))
        return true;
    // 2. Its base name: the part after the last separator, either slash counting.
    const std::string base = platform::FileNamePart(platform::NativeSeparators(name));
    // A name that ends in a separator has no base name, and the remaining steps would have nothing
    // to look for.
    if (base.empty()) return false;
    // 3. Beside the program; 4. in the current folder.
    if (Accept(platform::JoinPath(places.programFolder, base), path)) return true;
    if (Accept(platform::JoinPath(places.currentFolder, base), path)) return true;
    // 5. The "HTML Help" place.
    std::string folder;
    if (places.htmlHelpFolder && places.htmlHelpFolder(base, &folder) && Accept(platform::JoinPath(folder, base), path))
        return true;
    // 6. The shared folder's "Help" folder.
    if (places.sharedFolder && Accept(platform::JoinPath(platform::JoinPath(places.sharedFolder(), "Help"), base), path)) return true;
    // 7. "hh.ini": [files] base=path[,message].
    if (places.hhIniPath.empty()) return false;
    const std::string entry = platform::ReadProfileString(places.hhIniPath, "files", base, "", 260);
    if (entry.size() <= 1) return false;
    const std::size_t comma = entry.find(',');
    // For "D:\docs\a.chm,Insert the disk" the comma is at 13, so full is "D:\docs\a.chm" and the
    // message "Insert the disk". Without a comma, substr takes npos as its length and full is the
    // whole entry.
    const std::string full = entry.substr(0, comma);
    if (Accept(full, path)) return true;
    if (comma == std::string::npos || comma + 1 >= entry.size() || !places.askAgain) return false;
    const std::string message = entry.substr(comma + 1);
    // The same path is tested again after each OK, since the file may have appeared meanwhile, for
    // instance on an inserted disk. Only a hit or a Cancel ends the loop.
    while (places.askAgain(message))
        if (Accept(full, path)) return true;
    return false;
}

bool MakeTopicUrl(const std::string& helpFilePath, const std::string& topic, std::string* url) {
    if (helpFilePath.empty()) return false;
    std::string made = "its:" + helpFilePath + "::" + topic;
    // "its:" and "::" take 6 bytes, leaving 513 for path and topic together; a path of 259 bytes
    // leaves 254 for the topic. On failure url keeps its old value.
    if (made.size() > kMaxTopicUrlBytes) return false;
    *url = std::move(made);
    return true;
}

std::string PercentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds test comes first, so a "%" among the last two characters is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // "%E4" gives 14 * 16 + 4 = 228, a single byte. The text is passed over once, so
            // "%2541" becomes "%41" and is not decoded further.
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ParseItsUrl(const std::string& url, ItsAddress* address) {
    if (url.size() < 4 || LowerCp1252(url.substr(0, 4)) != "its:") return false;
    std::string rest = url.substr(4);
    // Query and fragment are the browser's business, not part of the object's name.
    const std::size_t tail = rest.find_first_of("?#");
    // Cutting has to come before decoding: an escaped "%23" or "%3F" belongs to the name and would
    // otherwise be taken for the start of a fragment or query.
    if (tail != std::string::npos) rest.resize(tail);
    rest = PercentDecode(rest);
    const std::size_t sep = rest.find("::");
    ItsAddress parsed;
    if (sep == std::string::npos) {
        parsed.object = rest;
    } else {
        parsed.helpFile = rest.substr(0, sep);
        parsed.object = rest.substr(sep + 2);
    }
    for (char& c : parsed.object)
        if (c == '\\') c = '/';
    // Backslashes are already turned, so "\a.htm" counts as rooted and gets no second slash. An
    // empty object, as in "its:", becomes "/".
    if (parsed.object.empty() || parsed.object[0] != '/') parsed.object.insert(0, "/");
    *address = std::move(parsed);
    return true;
}

std::string MimeTypeOf(const std::string& objectPath) {
    const std::size_t dot = objectPath.find_last_of('.');
    const std::size_t slash = objectPath.find_last_of('/');
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
    const std::string ext = LowerCp1252(objectPath.substr(dot + 1));
    static const struct {
        const char* ext;
        const char* type;
    } kTypes[] = {
        {"htm", "text/html"},       {"html", "text/html"},      {"css", "text/css"},
        {"js", "text/javascript"},  {"gif", "image/gif"},       {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},     {"png", "image/png"},       {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},    {"svg", "image/svg+xml"},   {"txt", "text/plain"},
        {"xml", "text/xml"},        {"wav", "audio/wav"},       {"avi", "video/x-msvideo"},
    };
    for (const auto& t : kTypes)
        if (ext == t.ext) return t.type;
    return "application/octet-stream";
}

}  // namespace viewer
