// Page text for matching: a small HTML reader that yields what the browser's inner text yields.
#include "viewer/search/page_text.h"

#include <cstdint>
#include <cstring>

#include "platform/encoding.h"
#include "platform/text.h"
#include "viewer/chm/text_rules.h"

namespace viewer {
namespace {

// Entities of HTML 4 that help pages use: markup, Latin-1 and the common typographic ones.
struct NamedEntity {
    const char* name;
    std::uint32_t code;
};
// Names are matched with their case, since "Auml" and "auml" are different characters. The first
// equal name wins. DecodeEntity reads at most ten ASCII letters or digits, so a name added here
// has to fit that to be found.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
    {"iexcl", 0xA1}, {"cent", 0xA2}, {"pound", 0xA3}, {"curren", 0xA4}, {"yen", 0xA5}, {"brvbar", 0xA6},
    {"sect", 0xA7}, {"uml", 0xA8}, {"copy", 0xA9}, {"ordf", 0xAA}, {"laquo", 0xAB}, {"not", 0xAC},
    {"shy", 0xAD}, {"reg", 0xAE}, {"macr", 0xAF}, {"deg", 0xB0}, {"plusmn", 0xB1}, {"sup2", 0xB2},
    {"sup3", 0xB3}, {"acute", 0xB4}, {"micro", 0xB5}, {"para", 0xB6}, {"middot", 0xB7}, {"cedil", 0xB8},
    {"sup1", 0xB9}, {"ordm", 0xBA}, {"raquo", 0xBB}, {"frac14", 0xBC}, {"frac12", 0xBD}, {"frac34", 0xBE},
    {"iquest", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Atilde", 0xC3}, {"Auml", 0xC4},
    {"Aring", 0xC5}, {"AElig", 0xC6}, {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},
    {"Euml", 0xCB}, {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Iuml", 0xCF}, {"ETH", 0xD0},
    {"Ntilde", 0xD1}, {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Otilde", 0xD5}, {"Ouml", 0xD6},
    {"times", 0xD7}, {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Uuml", 0xDC},
    {"Yacute", 0xDD}, {"THORN", 0xDE}, {"szlig", 0xDF}, {"agrave", 0xE0}, {"aacute", 0xE1}, {"acirc", 0xE2},
    {"atilde", 0xE3}, {"auml", 0xE4}, {"aring", 0xE5}, {"aelig", 0xE6}, {"ccedil", 0xE7}, {"egrave", 0xE8},
    {"eacute", 0xE9}, {"ecirc", 0xEA}, {"euml", 0xEB}, {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE},
    {"iuml", 0xEF}, {"eth", 0xF0}, {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},
    {"otilde", 0xF5}, {"ouml", 0xF6}, {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9}, {"uacute", 0xFA},
    {"ucirc", 0xFB}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"thorn", 0xFE}, {"yuml", 0xFF},
    {"euro", 0x20AC}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"hellip", 0x2026},
    {"bull", 0x2022}, {"trade", 0x2122}, {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160},
    {"scaron", 0x161}, {"Yuml", 0x178}, {"fnof", 0x192}, {"circ", 0x2C6}, {"tilde", 0x2DC},
    {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"rarr", 0x2192}, {"larr", 0x2190},
};

// A code point into UTF-8; one that no character has (zero, a surrogate, past U+10FFFF) becomes
// U+FFFD, as the browser shows it.
void AppendUtf8(std::string* out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    platform::AppendUtf8(code, out);
}

// Decodes the entity starting at text[at] == '&'; returns the bytes consumed (0: not an entity).
std::size_t DecodeEntity(std::string_view text, std::size_t at, std::uint32_t* code) {
    // Numbers and names take separate paths below. Both leave the code untouched and return 0 when
    // nothing fits, and the callers then keep the ampersand as ordinary text.
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        std::uint32_t value = 0;
        const std::size_t digits = i;
        // Eight digits at most keep the value inside 32 bits: the largest are FFFFFFFF in hex and
        // 99999999 in decimal. A ninth digit is not consumed and stays in the text.
        while (i < text.size() && i - digits < 8) {
            const char c = text[i];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            ++i;
        }
        // "&#;" and "&#x" have no digits, so they are no entity.
        if (i == digits) return 0;
        // The semicolon may be missing: "&#228;" consumes six bytes, "&#228" before a blank five.
        if (i < text.size() && text[i] == ';') ++i;
        // Numbers 128..159 name the Windows characters there, as browsers read them.
        if (value >= 0x80 && value <= 0x9F) value = platform::Cp1252CodePoint(static_cast<char>(value));
        *code = value;
        return i - at;
    }
    // The whole run of letters and digits has to be the name: "&amp x" decodes, "&ampx" does not.
    std::size_t end = i;
    while (end < text.size() && end - i < 10 && platform::IsAsciiAlnum(text[end])) ++end;
    if (end == i) return 0;
    const std::string_view name = text.substr(i, end - i);
    for (const auto& e : kEntities) {
        if (name == e.name) {
            *code = e.code;
            // Counts from the ampersand and takes in a semicolon when one follows: 5 for "&amp;",
            // 4 for "&amp" before a blank.
            return end - at + (end < text.size() && text[end] == ';' ? 1 : 0);
        }
    }
    return 0;
}

// Compares the whole name without regard to case. The length is tested first, so a value cut short
// by the end of the text never matches.
bool NameIs(std::string_view name, const char* what) {
    const std::size_t n = std::strlen(what);
    if (name.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (UpperCp1252(name[i]) != UpperCp1252(what[i])) return false;
    return true;
}

// PageText breaks the line at the opening and at the closing tag of these. Table cells are absent
// on purpose of the loop there, which gives them a blank instead, so that a row stays on one line.
bool IsBlockElement(std::string_view name) {
    static const char* const kBlocks[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li",
                                          "table", "tr", "dl", "dt", "dd", "pre", "blockquote", "hr",
                                          "address", "center", "form", "fieldset", "section", "article",
                                          "header", "footer", "nav", "body", "html", "caption", "dir",
                                          "menu", "noscript"};
    for (const char* b : kBlocks)
        if (NameIs(name, b)) return true;
    return false;
}

// Elements whose content the browser does not show (hidden by its default styles).
bool IsHiddenContent(std::string_view name) {
    return NameIs(name, "title") || NameIs(name, "script") || NameIs(name, "style") || NameIs(name, "head") ||
           NameIs(name, "noframes") || NameIs(name, "template");
}

// Collects the visible text as UTF-8. White space is only remembered and is written as one blank
// when the next visible character comes, so runs fold, and blanks at the start or end of a line
// vanish.
class TextBuilder {
public:
    // Takes one byte at a time. The bytes of a multi-byte UTF-8 character are all above 0x7F, so
    // none is mistaken for white space and they pass through in order.
    void Char(char c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            pendingSpace_ = true;
            return;
        }
        Flush();
        out_ += c;
    }
    void Code(std::uint32_t code) {
        if (code == 0xA0) {  // no-break space: kept, not folded
            Flush();
            AppendUtf8(&out_, code);
            return;
        }
        // White space written as a number folds like the literal kind: "a&#32;&#10;b" gives "a b".
        if (code == ' ' || code == '\t' || code == '\n' || code == '\r') return Char(static_cast<char>(code));
        Flush();
        AppendUtf8(&out_, code);
    }
    // Adds at most one line break and none at the start of the text, so "</p><p>" or nested blocks
    // make a single new line. The pending blank is dropped because it would end the line.
    void Break() {
        pendingSpace_ = false;
        if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    }
    // Removes the line breaks left by closing tags at the end of the page. The text is moved out,
    // so this is the last call on a builder.
    std::string Take() {
        while (!out_.empty() && out_.back() == '\n') out_.pop_back();
        return std::move(out_);
    }

private:
    // Has to run before each visible character is added, or the blank before it would be lost. "a
    // <b> b" sets the flag twice but writes one blank.
    void Flush() {
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
        pendingSpace_ = false;
    }
    std::string out_;
    bool pendingSpace_ = false;
};

}  // namespace

// Works on the raw bytes, since the answer decides how they are to be decoded. Only the part
// before "</head>" counts, or the first 4096 bytes when there is none, so that "charset=" in the
// body text of a page with a head does not decide.
bool PageIsUtf8(std::string_view page) {
    const long head = FindNoCase(page, "</head>");
    const std::string_view scope = head >= 0 ? page.substr(0, static_cast<std::size_t>(head)) : page.substr(0, 4096);
    long at = FindNoCase(scope, "charset=");
    if (at < 0) return false;
    // Steps over the 8 characters of "charset=", then over quotes and blanks, so both
    // charset="utf-8" and content="text/html; charset=utf-8" are understood.
    std::size_t i = static_cast<std::size_t>(at) + 8;
    while (i < scope.size() && (scope[i] == '"' || scope[i] == '\'' || scope[i] == ' ')) ++i;
    // The first five characters are enough: "utf-8" matches, while "utf-16" is cut to "utf-1" and
    // does not. At the end of the scope the value is empty and the page counts as code page 1252.
    const std::string_view value = scope.substr(i, 5);
    return NameIs(value, "utf-8") || NameIs(scope.substr(i, 4), "utf8");
}

// The page is brought to UTF-8 first, so that its own characters and decoded entities land in one
// encoding, and the result goes to code page 1252 at the end. The loop takes one comment, tag,
// entity or byte per turn and moves i forward each time.
std::string PageText(std::string_view page) {
    const std::string utf8Page = PageIsUtf8(page) ? std::string(page) : platform::Cp1252ToUtf8(std::string(page));
    // The view points into utf8Page, which has to live as long as the loop.
    const std::string_view in = utf8Page;
    TextBuilder text;
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        const char c = in[i];
        if (c == '<') {
            // A comment is skipped before tags are read, because it may hold ">" and quotes.
            // Without "-->" the rest of the page belongs to it.
            if (in.compare(i, 4, "<!--") == 0) {
                const std::size_t end = in.find("-->", i + 4);
                i = end == std::string_view::npos ? n : end + 3;
                continue;
            }
            std::size_t j = i + 1;
            const bool closing = j < n && in[j] == '/';
            if (closing) ++j;
            const std::size_t nameStart = j;
            while (j < n && (platform::IsAsciiAlnum(in[j]) || in[j] == '-' || in[j] == ':')) ++j;
            // In "a < b" no name follows, so the sign is text. "<!DOCTYPE" and "<?xml" have no
            // name either, but they go on as tags and are dropped up to their ">".
            if (j == nameStart && !(j < n && (in[j] == '!' || in[j] == '?'))) {
                text.Char('<');  // a lone "<" is text
                ++i;
                continue;
            }
            const std::string_view name = in.substr(nameStart, j - nameStart);
            // The end of the tag, past quoted attribute values.
            char quote = 0;
            // A ">" inside quotes does not end the tag: alt="a > b" is passed whole. A quote of
            // the other kind inside a value is ignored. A quote left open runs to the end of the
            // page.
            while (j < n && (quote || in[j] != '>')) {
                if (quote && in[j] == quote) quote = 0;
                else if (!quote && (in[j] == '"' || in[j] == '\'')) quote = in[j];
                ++j;
            }
            i = j < n ? j + 1 : n;
            // The head itself is entered and its title, script and style are skipped one by one.
            // Skipping it whole would lose all the text of a page that has no "</head>".
            if (!closing && IsHiddenContent(name) && !NameIs(name, "head")) {
                // Skip to the matching end tag.
                const std::string endTag = "</" + std::string(name);
                // The content is searched for the end tag only, so "<p>" in a script is not taken
                // for markup. The tag is sought without its ">", so "</script >" ends it too.
                // Without an end tag nothing more of the page is read.
                const long end = FindNoCase(in, endTag, static_cast<long>(i));
                if (end < 0) {
                    i = n;
                } else {
                    const std::size_t close = in.find('>', static_cast<std::size_t>(end));
                    i = close == std::string_view::npos ? n : close + 1;
                }
                continue;
            }
            // Tags of other elements leave no trace, so "<b>a</b>b" gives "ab", while
            // "<td>a</td><td>b</td>" gives "a b".
            if (NameIs(name, "br") || IsBlockElement(name)) text.Break();
            else if (NameIs(name, "td") || NameIs(name, "th")) text.Char(' ');
            continue;
        }
        // An ampersand that starts no entity falls through to the end of the loop and is kept as a
        // character.
        if (c == '&') {
            std::uint32_t code = 0;
            const std::size_t used = DecodeEntity(in, i, &code);
            if (used) {
                text.Code(code);
                i += used;
                continue;
            }
        }
        text.Char(c);
        ++i;
    }
    return platform::Utf8ToCp1252(text.Take());
}

// Makes a single pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". White space is kept as it stands, unlike in PageText.
std::string DecodeEntitiesUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t code = 0;
        const std::size_t used = utf8[i] == '&' ? DecodeEntity(utf8, i, &code) : 0;
        if (used) {
            AppendUtf8(&out, code);
            i += used;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

// Needs the exact case and the semicolon; every other entity, "&amp;" among them, is copied as it
// is. The flag has to name the encoding of the text, as it picks the bytes written: "&auml;"
// becomes E4 in code page 1252 and C3 A4 in UTF-8.
std::string DecodeGermanEntities(std::string_view text, bool utf8) {
    static const struct {
        const char* entity;
        const char* cp1252;
        const char* utf8;
    } kGerman[] = {
        {"&auml;", "\xE4", "\xC3\xA4"}, {"&ouml;", "\xF6", "\xC3\xB6"}, {"&uuml;", "\xFC", "\xC3\xBC"},
        {"&szlig;", "\xDF", "\xC3\x9F"}, {"&Auml;", "\xC4", "\xC3\x84"}, {"&Ouml;", "\xD6", "\xC3\x96"},
        {"&Uuml;", "\xDC", "\xC3\x9C"},
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& g : kGerman) {
                const std::size_t len = std::strlen(g.entity);
                if (text.compare(i, len, g.entity) == 0) {
                    out += utf8 ? g.utf8 : g.cp1252;
                    i += len;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string PageTitle(std::string_view page) {
    const long open = FindNoCase(page, "<title>");
    if (open < 0) return {};
    // Skips the 7 characters of "<title>". The closing tag is sought from there, so one that
    // stands earlier is not paired with it.
    const std::size_t from = static_cast<std::size_t>(open) + 7;
    const long close = FindNoCase(page, "</title>", static_cast<long>(from));
    if (close < 0) return {};
    // A title written over several lines is one line of the result list: each run of white
    // space that holds a line break or a tab becomes one blank, and the ends are trimmed.
    const std::string_view raw = page.substr(from, static_cast<std::size_t>(close) - from);
    std::string title;
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != ' ' && raw[i] != '\r' && raw[i] != '\n' && raw[i] != '\t') {
            title += raw[i++];
            continue;
        }
        const std::size_t run = i;
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\r' || raw[i] == '\n' || raw[i] == '\t')) ++i;
        const std::string_view blanks = raw.substr(run, i - run);
        const bool folded = blanks.find_first_of("\r\n\t") != std::string_view::npos;
        // A run of plain blanks is copied with its length. A run with a line break or tab gives
        // one blank between words and nothing at the start or end: "\n A\r\n  B\n" becomes "A B".
        if (!folded) title += blanks;
        else if (run > 0 && i < raw.size()) title += ' ';
    }
    // Decoding comes after the folding and writes in the page's own encoding, so the title's bytes
    // stay uniform.
    return DecodeGermanEntities(title, PageIsUtf8(page));
}

}  // namespace viewer
