// Case-blind comparison and file-finder pattern matching on UTF-8 text.
#include "util/text.h"

#include <cstdint>
#include <vector>

namespace util {

namespace {

// Decodes UTF-8 into code points; a byte that is not part of a valid sequence
// stands for itself, so any byte string compares deterministically.
std::vector<std::uint32_t> CodePoints(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* inEnd = in + text.size();
    while (in < inEnd) {
        const unsigned char c = *in;
        std::size_t extra = 0;
        std::uint32_t cp = c;
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        bool valid = extra > 0 && static_cast<std::size_t>(inEnd - in) > extra;
        for (std::size_t i = 1; valid && i <= extra; ++i) {
            if ((in[i] & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (in[i] & 0x3F);
        }
        if (!valid) {
            out.push_back(c);
            ++in;
        } else {
            out.push_back(cp);
            in += extra + 1;
        }
    }
    return out;
}

std::uint32_t Fold(std::uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    return cp;
}

// Whether pattern p matches name n as a whole, with the finder's rules for
// dots: a '*' just before a '.' may not take the name's last dot, and a '.'
// at the end of the pattern or before '?' or '*' also matches the end of the
// name ("*." finds names without an extension, "a.*" finds "a"). One row of
// the table per pattern position, filled from the end: row[ni] tells whether
// p[pi...] matches n[ni...]. Time is pattern length times name length,
// whatever the stars, and memory one name length twice.
bool Matches(const std::vector<std::uint32_t>& p, const std::vector<std::uint32_t>& n) {
    const std::size_t names = n.size();
    std::size_t lastDot = names;
    for (std::size_t i = 0; i < names; ++i)
        if (n[i] == '.') lastDot = i;
    std::vector<char> next(names + 1, 0), row(names + 1, 0);
    next[names] = 1;  // the empty rest of the pattern matches only the empty rest of the name
    for (std::size_t pi = p.size(); pi-- > 0;) {
        const std::uint32_t pc = p[pi];
        const bool last = pi + 1 == p.size();
        const std::uint32_t after = last ? 0 : p[pi + 1];
        for (std::size_t ni = names + 1; ni-- > 0;) {
            if (pc == '*') {
                // Nothing, or one more character and still the star.
                const bool mayTake = ni < names && !(after == '.' && ni == lastDot);
                row[ni] = next[ni] || (mayTake && row[ni + 1]);
            } else if (pc == '?') {
                // The finder lets '?' stand for nothing at the end or before a dot.
                row[ni] = (ni == names || n[ni] == '.') ? next[ni] : next[ni + 1];
            } else if (pc == '.' && (last || after == '?' || after == '*')) {
                row[ni] = (ni == names && next[ni]) || (ni < names && n[ni] == '.' && next[ni + 1]);
            } else {
                row[ni] = ni < names && Fold(pc) == Fold(n[ni]) && next[ni + 1];
            }
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

}  // namespace

bool EqualNoCase(const std::string& a, const std::string& b) {
    // Folding keeps the byte length (ASCII to ASCII, two-byte Latin-1 letters
    // to two-byte letters), so names of different length never match.
    if (a.size() != b.size()) return false;
    const auto ca = CodePoints(a), cb = CodePoints(b);
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (Fold(ca[i]) != Fold(cb[i])) return false;
    return true;
}

bool FinderMatch(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) return false;
    return Matches(CodePoints(pattern), CodePoints(name));
}

bool IsUtf8(const std::string& text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* inEnd = in + text.size();
    while (in < inEnd) {
        const unsigned char c = *in;
        std::size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (static_cast<std::size_t>(inEnd - in) <= extra) return false;
        for (std::size_t i = 1; i <= extra; ++i)
            if ((in[i] & 0xC0) != 0x80) return false;
        in += extra + 1;
    }
    return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

}  // namespace util
