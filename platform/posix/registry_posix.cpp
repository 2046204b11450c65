// The registry on posix: a per-user INI-like store file with the registry's lookup rules.
#include "platform/registry.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/text.h"  // Utf8Length

namespace platform {

namespace {

// An entry in the store needs a key, so the value with the empty name is kept under this one.
// UsableName maps to it and ListRegistryStoreValues maps back.
constexpr char kDefaultValueName[] = "@";
constexpr char kDwordPrefix[] = "dword:";

// "ROOT\key\path" without separators at the ends of the key path.
std::string SectionOf(RegistryRoot root, const std::string& keyPath) {
    // Only the outer separators go: "\Software\App\" under a root becomes "ROOT\Software\App". An
    // empty path, or one of nothing but backslashes, yields the root's name alone.
    std::size_t begin = 0, end = keyPath.size();
    while (begin < end && keyPath[begin] == '\\') ++begin;
    while (end > begin && keyPath[end - 1] == '\\') --end;
    std::string section = RegistryRootName(root);
    if (end > begin) section += "\\" + keyPath.substr(begin, end - begin);
    return section;
}

// Value names that the store can hold as one line's key.
bool UsableName(const std::string& name, std::string* key) {
    // Accepting a literal "@" would let it overwrite the value with the empty name.
    if (name == kDefaultValueName) return false;  // reserved for the default value
    if (name.find_first_of("=\r\n") != std::string::npos) return false;
    // A leading '[' looks like a section header in an INI file, and blanks at the ends are what
    // INI readers commonly trim.
    if (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '[' ||
                          name.back() == ' ' || name.back() == '\t'))
        return false;
    *key = name.empty() ? kDefaultValueName : name;
    return true;
}

// The section stands in brackets on one line, so a ']' or a line break inside it would end the
// header early.
bool UsableSection(const std::string& section) {
    return section.find_first_of("]\r\n") == std::string::npos;
}

// Keeps a text on one line. Backslashes are doubled so that Unescape can tell a line break from a
// backslash followed by 'n': C:\new is stored as C:\\new and comes back unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Undoes Escape in one pass from the left. A backslash before any other character, or at the very
// end, is kept as it stands, so \d stays \d.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Accepts the prefix and one to eight hex digits of either case, which cannot overflow 32 bits:
// "dword:1F" gives 1 * 16 + 15 = 31. On failure *value is left untouched.
bool ParseDword(const std::string& raw, std::uint32_t* value) {
    const std::size_t prefix = sizeof kDwordPrefix - 1;
    if (raw.compare(0, prefix, kDwordPrefix) != 0 || raw.size() == prefix || raw.size() > prefix + 8) return false;
    std::uint32_t v = 0;
    for (std::size_t i = prefix; i < raw.size(); ++i) {
        const char c = raw[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        v = v * 16u + static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}

ErrorCode FindRaw(RegistryRoot root, const std::string& keyPath, const std::string& valueName, std::string* raw) {
    std::string key;
    const std::string section = SectionOf(root, keyPath);
    // WriteRaw refuses these same names, so such a value counts as absent.
    if (!UsableName(valueName, &key) || !UsableSection(section)) return kErrFileNotFound;
    if (!FindProfileValue(RegistryStorePath(), section, key, raw)) {
        SetLastError(kErrFileNotFound);
        return kErrFileNotFound;
    }
    return kOk;
}

ErrorCode WriteRaw(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                   const std::string& raw) {
    std::string key;
    const std::string section = SectionOf(root, keyPath);
    // Checked before any folder is made, so a refused name leaves the disk as it was.
    if (!UsableName(valueName, &key) || !UsableSection(section)) {
        SetLastError(kErrInvalidParameter);
        return kErrInvalidParameter;
    }
    // The loop below stops at each '/' after the first character: for
    // /home/u/.config/qzpatch/registry it tries /home, /home/u, /home/u/.config and
    // /home/u/.config/qzpatch, but not the store file itself. Folders that already exist just make
    // mkdir fail, which is ignored.
    const std::string path = RegistryStorePath();
    if (path.empty()) return kErrPathNotFound;
    // Create the folders of the store, readable by the user only.
    for (std::size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos)
        ::mkdir(path.substr(0, pos).c_str(), 0700);
    if (!WriteProfileString(path, section, key, raw)) {
        // A failed write must not return kOk, even if no error code was recorded.
        const ErrorCode e = LastError();
        return e != kOk ? e : kErrGeneric;
    }
    return kOk;
}

}  // namespace

std::string RegistryStorePath() {
    const std::string config = UserConfigFolder();
    return config.empty() ? std::string() : config + "qzpatch/registry";
}

std::vector<RegistryValuePath> ListRegistryStoreValues() {
    std::vector<RegistryValuePath> values;
    std::vector<ProfileKey> keys;
    if (!ListProfileKeys(RegistryStorePath(), &keys)) return values;
    for (const ProfileKey& k : keys) {
        // Reverses SectionOf: the part before the first backslash is the root, the rest the key
        // path. Without a backslash the whole section is the root and the key path is empty.
        // Sections with an unknown root are skipped.
        const std::size_t slash = k.section.find('\\');
        RegistryRoot root;
        if (!RegistryRootFromName(k.section.substr(0, slash), &root)) continue;
        values.push_back({RegistryRootName(root), slash == std::string::npos ? std::string() : k.section.substr(slash + 1),
                          k.key == kDefaultValueName ? std::string() : k.key});
    }
    return values;
}

ErrorCode ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                           std::size_t maxChars, std::string* text) {
    std::string raw;
    const ErrorCode e = FindRaw(root, keyPath, valueName, &raw);
    if (e != kOk) return e;
    std::string value;
    std::uint32_t dword = 0;
    // A number is readable as text too: 0x00004241 gives the bytes 41 42 00, hence "AB", and 0
    // gives an empty text.
    if (ParseDword(raw, &dword)) {
        // The value's bytes as a string read would see them: little-endian, up to a zero byte.
        for (int i = 0; i < 4 && ((dword >> (8 * i)) & 0xFF) != 0; ++i)
            value += static_cast<char>((dword >> (8 * i)) & 0xFF);
    } else {
        // The quotes are optional, and only the outer pair is removed, so quotes inside the text
        // need no escape. The size check keeps a lone quote from counting as both ends.
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
        value = Unescape(raw);
        const std::size_t zero = value.find('\0');
        if (zero != std::string::npos) value.resize(zero);
    }
    // Characters as the wide registry API counts them, with the terminating zero.
    if (Utf8Length(value) + 1 > maxChars) {
        // A text of 9 characters needs maxChars of at least 10. Nothing is cut to fit, and *text
        // keeps its old content.
        SetLastError(kErrMoreData);
        return kErrMoreData;
    }
    *text = value;
    return kOk;
}

ErrorCode ReadRegistryDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                            std::uint32_t* value) {
    std::string raw;
    const ErrorCode e = FindRaw(root, keyPath, valueName, &raw);
    if (e != kOk) return e;
    // A stored text is not converted, even if it consists of digits.
    if (!ParseDword(raw, value)) {
        SetLastError(kErrInvalidParameter);
        return kErrInvalidParameter;
    }
    return kOk;
}

ErrorCode WriteRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                            const std::string& text) {
    // The quotes keep blanks at the ends of the text, and they stop a text such as "dword:5" from
    // being read back as a number.
    return WriteRaw(root, keyPath, valueName, "\"" + Escape(text) + "\"");
}

ErrorCode WriteRegistryDword(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             std::uint32_t value) {
    char hex[16];
    // Always eight digits, the most that ParseDword takes: 31 is stored as dword:0000001f.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
    return WriteRaw(root, keyPath, valueName, std::string(kDwordPrefix) + hex);
}

ErrorCode DeleteRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
    std::string key;
    const std::string section = SectionOf(root, keyPath);
    // A name the store cannot hold has nothing to delete, so this is a success, unlike in
    // WriteRaw.
    if (!UsableName(valueName, &key) || !UsableSection(section)) return kOk;
    return DeleteProfileKey(RegistryStorePath(), section, key) ? kOk : kErrAccessDenied;
}

}  // namespace platform
