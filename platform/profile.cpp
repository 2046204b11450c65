// INI profile files, parsed and written as raw bytes so every platform reads a file alike.
#include "platform/profile.h"

#include <cstring>
#include <vector>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/text.h"  // EqualsIgnoringAsciiCase

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// One line of the file, without its line end.
struct Line {
    std::string text;
    std::size_t begin = 0;  // offset of the line in the file
    std::size_t end = 0;    // offset just behind the line end
};

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        const std::size_t next = nl == std::string::npos ? bytes.size() : nl + 1;
        if (nl == std::string::npos) nl = bytes.size();
        std::size_t textEnd = nl;
        if (textEnd > pos && bytes[textEnd - 1] == '\r') --textEnd;
        lines.push_back({bytes.substr(pos, textEnd - pos), pos, next});
        pos = next;
    }
    return lines;
}

// "[name]" with blanks allowed around it; false for any other line.
bool SectionName(const std::string& line, std::string* name) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(']');
    *name = Trim(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
    return true;
}

// "key=value"; false for a line without '='.
bool KeyValue(const std::string& line, std::string* key, std::string* value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

bool LoadFile(const std::string& path, std::string* bytes) {
    return ReadWholeFile(path, kMaxProfileSize, bytes) == kOk;
}

// How a profile file is saved: its bytes as they stand, or Unicode behind a byte-order
// mark (UTF-8, or UTF-16 in either byte order), as the Windows profile functions read it.
enum class Encoding { kBytes, kUtf8, kUtf16Le, kUtf16Be };

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeMark[] = "\xFF\xFE";
constexpr char kUtf16BeMark[] = "\xFE\xFF";

// A profile's text: the file's bytes, or for a Unicode file its text as UTF-8.
struct ProfileText {
    std::string text;
    Encoding encoding = Encoding::kBytes;

    bool IsUnicode() const { return encoding != Encoding::kBytes; }
};

// The one way every reader and writer here takes a profile in.
bool LoadProfile(const std::string& path, ProfileText* profile) {
    std::string& text = profile->text;
    if (!LoadFile(path, &text)) return false;
    const auto startsWith = [&](const char* mark) { return text.compare(0, std::strlen(mark), mark) == 0; };
    profile->encoding = Encoding::kBytes;
    if (startsWith(kUtf8Mark)) {
        profile->encoding = Encoding::kUtf8;
        text.erase(0, 3);
    } else if (startsWith(kUtf16LeMark) || startsWith(kUtf16BeMark)) {
        profile->encoding = text[0] == '\xFE' ? Encoding::kUtf16Be : Encoding::kUtf16Le;
        text = Utf16ToUtf8(text.substr(2), profile->encoding == Encoding::kUtf16Be);
    }
    return true;
}

// The file as text in code page 1252, the code page of every profile here: a Unicode
// file is converted, as the Windows profile functions read it for 8-bit callers.
bool LoadProfileText(const std::string& path, std::string* text) {
    ProfileText profile;
    if (!LoadProfile(path, &profile)) return false;
    *text = profile.IsUnicode() ? Utf8ToCp1252(profile.text) : profile.text;
    return true;
}

// Where a key stands in the file, or where it would go.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t keyLine = 0;       // the key's line when keyFound
    std::size_t insertOffset = 0;  // behind the section's last non-blank line
    std::string value;
};

Place Find(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
    Place place;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name, k, v;
        if (SectionName(lines[i].text, &name)) {
            if (place.sectionFound) break;  // only the first section of that name counts
            inSection = EqualsIgnoringAsciiCase(name, section);
            if (inSection) {
                place.sectionFound = true;
                place.insertOffset = lines[i].end;
            }
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i].text).empty()) place.insertOffset = lines[i].end;
        if (KeyValue(lines[i].text, &k, &v) && EqualsIgnoringAsciiCase(k, key)) {
            place.keyFound = true;
            place.keyLine = i;
            place.value = v;
            return place;
        }
    }
    return place;
}

// Saves the profile whole in the encoding it was read in.
ErrorCode SaveProfile(const std::string& path, const ProfileText& profile) {
    std::string bytes;
    switch (profile.encoding) {
    case Encoding::kBytes: bytes = profile.text; break;
    case Encoding::kUtf8: bytes = kUtf8Mark + profile.text; break;
    case Encoding::kUtf16Le: bytes = std::string(kUtf16LeMark) + Utf8ToUtf16(profile.text, false); break;
    case Encoding::kUtf16Be: bytes = std::string(kUtf16BeMark) + Utf8ToUtf16(profile.text, true); break;
    }
    // Write beside the file and swap it in, so a failed write never leaves half a profile.
    ReplacementFile replacement;
    ErrorCode e = replacement.Begin(path);
    if (e == kOk) e = replacement.Content().Write(bytes.data(), bytes.size());
    return e == kOk ? replacement.Commit() : e;
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t bufferSize) {
    std::string value = defaultValue;
    std::string bytes;
    if (LoadProfileText(path, &bytes)) {
        const Place place = Find(SplitLines(bytes), section, key);
        if (place.keyFound) {
            value = place.value;
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
        }
    }
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    if (value.size() > limit) value.resize(limit);
    return value;
}

std::int32_t ReadProfileInt(const std::string& path, const std::string& section, const std::string& key,
                            std::int32_t defaultValue) {
    const std::string text = ReadProfileString(path, section, key, std::string());
    if (text.empty()) return defaultValue;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint32_t number = 0;  // unsigned arithmetic wraps as the 32-bit register would
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) number = 0u - number;
    return static_cast<std::int32_t>(number);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    // A name or value with a line break would become two lines.
    for (const std::string* s : {&section, &key, &value})
        if (s->find_first_of("\r\n") != std::string::npos) return false;
    if (key.find('=') != std::string::npos || section.find(']') != std::string::npos) return false;

    ProfileText profile;
    if (Exists(path) && !LoadProfile(path, &profile)) return false;
    std::string& bytes = profile.text;
    const std::vector<Line> lines = SplitLines(bytes);
    const Place place = Find(lines, section, key);
    const std::string entry = key + "=" + value + "\r\n";
    if (place.keyFound) {
        const Line& line = lines[place.keyLine];
        bytes.replace(line.begin, line.end - line.begin, entry);
    } else if (place.sectionFound) {
        std::string insert = entry;
        if (place.insertOffset > 0 && bytes[place.insertOffset - 1] != '\n') insert = "\r\n" + insert;
        bytes.insert(place.insertOffset, insert);
    } else {
        if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
        bytes += "[" + section + "]\r\n" + entry;
    }
    return SaveProfile(path, profile) == kOk;
}

bool FindProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      std::string* rawValue) {
    ProfileText profile;
    if (!LoadProfile(path, &profile)) return false;
    const Place place = Find(SplitLines(profile.text), section, key);
    if (!place.keyFound) return false;
    *rawValue = place.value;
    return true;
}

bool ListProfileKeys(const std::string& path, std::vector<ProfileKey>* keys) {
    ProfileText profile;
    if (!LoadProfile(path, &profile)) return false;
    bool inSection = false;
    std::string section;
    for (const Line& line : SplitLines(profile.text)) {
        std::string name, key, value;
        if (SectionName(line.text, &name)) {
            section = name;
            inSection = true;
        } else if (inSection && KeyValue(line.text, &key, &value)) {
            keys->push_back({section, key});
        }
    }
    return true;
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key) {
    ProfileText profile;
    if (!Exists(path)) return true;
    if (!LoadProfile(path, &profile)) return false;
    const std::vector<Line> lines = SplitLines(profile.text);
    const Place place = Find(lines, section, key);
    if (!place.keyFound) return true;
    const Line& line = lines[place.keyLine];
    profile.text.erase(line.begin, line.end - line.begin);
    return SaveProfile(path, profile) == kOk;
}

}  // namespace platform
