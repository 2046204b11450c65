// Writing and reading the project file.
#include "builder/project/project_file.h"

#include <cctype>
#include <cstdint>
#include <pugixml.hpp>  // XML parsing of the raw bytes

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/text.h"  // AsciiLower

namespace project {

namespace {

constexpr const char* kRoot = "QZPATCHER_STANDARD";
constexpr const char* kTexts = "TEXTE";
constexpr const char* kLineEnd = "\r\n";
// A project file is a few kilobytes: seven paths and eleven texts, which must fit the patch
// script's 16 MiB. The limit only keeps a wrong file from filling the memory.
constexpr std::uint64_t kMaxProjectFileSize = std::uint64_t{256} << 20;

// Only the three characters that would break the markup are escaped; quotes and
// apostrophes go out as they are.
std::string Escape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Decodes the five predefined entities; any other '&' (a character reference
// included) stays a literal ampersand.
std::string DecodeEntities(const std::string& value) {
    static const struct {
        const char* entity;
        char character;
    } kEntities[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        bool decoded = false;
        if (value[i] == '&') {
            for (const auto& e : kEntities) {
                const std::string entity(e.entity);
                if (value.compare(i, entity.size(), entity) == 0) {
                    out += e.character;
                    i += entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out += value[i++];
    }
    return out;
}

void Element(std::string* out, const std::string& name, const std::string& utf8Value) {
    if (utf8Value.empty()) {
        *out += "<" + name + "/>" + kLineEnd;
        return;
    }
    *out += "<" + name + ">" + platform::Utf8ToCp1252(Escape(utf8Value)) + "</" + name + ">" + kLineEnd;
}

// atol on a 32-bit long: leading blanks, a sign, digits up to the first other
// character; no digits give 0; values beyond the range stop at its ends.
std::int32_t ToNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT64_C(2147483648)) value = INT64_C(2147483648);
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// The project's look-up rule: each search starts behind the element found last
// at this level; a miss leaves the position where it was.
class ForwardCursor {
public:
    explicit ForwardCursor(pugi::xml_node parent) : parent_(parent) {}

    pugi::xml_node Find(const char* name) {
        if (!parent_) return pugi::xml_node();
        const pugi::xml_node found = last_ ? last_.next_sibling(name) : parent_.child(name);
        if (found) last_ = found;
        return found;
    }

private:
    pugi::xml_node parent_;
    pugi::xml_node last_;
};

std::string TextOf(pugi::xml_node element) {
    return platform::Cp1252ToUtf8(DecodeEntities(element.child_value()));
}

void ReadText(ForwardCursor* cursor, const char* name, std::string* field) {
    const pugi::xml_node element = cursor->Find(name);
    if (element) *field = TextOf(element);
}

void ReadNumber(ForwardCursor* cursor, const char* name, std::int32_t* field) {
    const pugi::xml_node element = cursor->Find(name);
    if (element) *field = ToNumber(TextOf(element));
}


}  // namespace

std::string ComposeProjectFile(const Project& project) {
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + kLineEnd;
    out += std::string("<") + kRoot + ">" + kLineEnd;
    Element(&out, "FILENAME", project.fileName);
    Element(&out, "OLDFILENAME", project.oldFileName);
    Element(&out, "NEWFILENAME", project.newFileName);
    Element(&out, "FIXPATH", project.fixPath);
    Element(&out, "REGPATH", project.regPath);
    Element(&out, "INSTALLDIR", project.installDir);
    Element(&out, "INSTALLPATHTYP", std::to_string(project.installPathType));
    Element(&out, "PATCHSAVEPATH", project.patchSavePath);
    Element(&out, "PATCHNAME", project.patchName);
    out += std::string("<") + kTexts + ">" + kLineEnd;
    for (int n = 0; n < kStandardTextCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        Element(&out, "TEXT" + std::to_string(n), i < project.texts.size() ? project.texts[i] : std::string());
    }
    for (int n = 0; n < kStandardTextCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const std::int32_t selection = i < project.textSelections.size() ? project.textSelections[i] : 1;
        Element(&out, "TEXT_SEL" + std::to_string(n), std::to_string(selection));
    }
    out += std::string("</") + kTexts + ">" + kLineEnd;
    out += std::string("</") + kRoot + ">" + kLineEnd;
    return out;
}

bool SaveProjectFile(const std::string& path, const Project& project, const MessageFn& message) {
    // A read-only project file is the user's word that it stays as it is; replacing it
    // by a rename would not ask the file itself, so it is refused before anything is written.
    if (platform::IsReadOnly(path)) {
        if (message) message(path + "\nDatei ließ sich nicht speichern!", platform::BoxIcon::Error);
        return false;
    }
    const std::string bytes = ComposeProjectFile(project);
    // The new text goes into a sibling first, so a failed write never costs the old file.
    platform::ReplacementFile replacement;
    platform::ErrorCode e = replacement.Begin(path);
    if (e == platform::kOk) e = replacement.Content().Write(bytes.data(), bytes.size());
    if (e == platform::kOk && replacement.Commit() == platform::kOk) return true;
    if (message) message(path + "\nDatei ließ sich nicht speichern!", platform::BoxIcon::Error);
    return false;
}

bool ParseProjectText(const std::string& bytes, Project* project) {
    pugi::xml_document document;
    // No entity decoding by the parser (only the five are ours to decode) and no
    // conversion: the bytes are CP1252 whatever the declaration says.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (!result || !document.document_element()) return false;

    ForwardCursor top(document);
    ForwardCursor root(top.Find(kRoot));
    ReadText(&root, "FILENAME", &project->fileName);
    ReadText(&root, "OLDFILENAME", &project->oldFileName);
    ReadText(&root, "NEWFILENAME", &project->newFileName);
    ReadText(&root, "FIXPATH", &project->fixPath);
    ReadText(&root, "REGPATH", &project->regPath);
    ReadText(&root, "INSTALLDIR", &project->installDir);
    ReadNumber(&root, "INSTALLPATHTYP", &project->installPathType);
    ReadText(&root, "PATCHSAVEPATH", &project->patchSavePath);
    ReadText(&root, "PATCHNAME", &project->patchName);

    ForwardCursor texts(root.Find(kTexts));
    for (int n = 0; n < kStandardTextCount; ++n) {
        std::string& text = project->texts[static_cast<std::size_t>(n)];
        text = StandardText(n);
        ReadText(&texts, ("TEXT" + std::to_string(n)).c_str(), &text);
    }
    for (int n = 0; n < kStandardTextCount; ++n) {
        std::int32_t& selection = project->textSelections[static_cast<std::size_t>(n)];
        selection = 1;
        ReadNumber(&texts, ("TEXT_SEL" + std::to_string(n)).c_str(), &selection);
    }
    return true;
}

bool LoadProjectFile(const std::string& path, Project* project, const MessageFn& message) {
    project->Reset();
    if (!platform::Exists(path)) {
        if (message) message("Die Datei " + path + "\nkonnte nicht gefunden werden!", platform::BoxIcon::Error);
        return false;
    }
    std::string bytes;
    if (platform::ReadWholeFile(path, kMaxProjectFileSize, &bytes) != platform::kOk) {
        if (message) message(path + "\nDatei ließ sich nicht öffnen!", platform::BoxIcon::Error);
        bytes.clear();
    }
    if (bytes.empty() || !ParseProjectText(bytes, project)) {
        project->Reset();
        if (message)
            message("Fehler beim Öffnen!!!\nDie Datei ist möglicherweise kein\nProjekt dieser Anwendung.",
                    platform::BoxIcon::None);
        return false;
    }
    return true;
}

std::string WithProjectExtension(const std::string& path) {
    if (platform::AsciiLower(path).find(platform::AsciiLower(kProjectExtension)) != std::string::npos) return path;
    return path + kProjectExtension;
}

}  // namespace project
