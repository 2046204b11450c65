// Case-blind comparison and file-finder pattern matching on UTF-8 text.
#include "util/text.h"

#include <cstdint>
#include <vector>

#include "platform/text.h"  // DecodeUtf8, Latin1Lower

namespace util {

namespace {

// The text's characters as code points; a byte that is not part of a well-formed
// sequence stands for itself, so any byte string compares deterministically.
std::vector<std::uint32_t> CodePoints(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = platform::DecodeUtf8(text, at, &codePoint);
        if (length == 0) {
            out.push_back(static_cast<unsigned char>(text[at]));
            ++at;
        } else {
            out.push_back(codePoint);
            at += length;
        }
    }
    return out;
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
                row[ni] = ni < names && platform::Latin1Lower(pc) == platform::Latin1Lower(n[ni]) && next[ni + 1];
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
        if (platform::Latin1Lower(ca[i]) != platform::Latin1Lower(cb[i])) return false;
    return true;
}

bool FinderMatch(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) return false;
    return Matches(CodePoints(pattern), CodePoints(name));
}

}  // namespace util
