// Text primitives every part shares: ASCII and Latin-1 case, UTF-8 sequences, replacing.
// None of them looks at the C library's locale, so a program reads its files and switches
// alike whatever language its user runs it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// ASCII case: only 'A'..'Z' and 'a'..'z' change; every other byte, those of UTF-8
// sequences included, stays as it is.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiLetter(char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
std::string AsciiLower(std::string text);
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);

// The code point of the well-formed UTF-8 sequence that starts at text[at], and its
// length (1 to 4); 0 when none starts there: a byte that cannot begin a sequence, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
// at must be less than text.size().
std::size_t DecodeUtf8(const std::string& text, std::size_t at, std::uint32_t* codePoint);
// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::uint32_t codePoint, std::string* out);
// True when text is well-formed UTF-8 throughout (plain ASCII included).
bool IsUtf8(const std::string& text);
// How many characters the text holds: each well-formed sequence counts one, and so
// does each byte that is not part of one.
std::size_t Utf8Length(const std::string& text);
// The first `characters` characters of the text, counted as Utf8Length counts them.
std::string Utf8Prefix(const std::string& text, std::size_t characters);
// The longest start of the text of at most `bytes` bytes that ends between characters.
std::string Utf8PrefixOfBytes(const std::string& text, std::size_t bytes);

// The small letter of an ASCII capital or a capital of the Latin-1 range (U+00C0 to
// U+00DE without the multiplication sign U+00D7), the letters of German texts; every
// other code point stays. Lower and upper case are 32 apart throughout this range.
constexpr std::uint32_t Latin1Lower(std::uint32_t codePoint) {
    const bool capital = (codePoint >= 'A' && codePoint <= 'Z') ||
                         (codePoint >= 0xC0 && codePoint <= 0xDE && codePoint != 0xD7);
    return capital ? codePoint + 32 : codePoint;
}
// UTF-8 text with every character passed through Latin1Lower; bytes outside
// well-formed sequences stay. The byte length never changes.
std::string Latin1Lower(const std::string& utf8);

// The one case fold of names and paths that ignore case (Windows paths, help-file objects,
// registered message names): the Latin-1 fold above, so "\xC3\x84rger.TXT" and "\xC3\xA4RGER.txt"
// fold alike. Two such names are the same when their folded forms are equal. Byte length and
// every byte that is not a letter of the range stay, whatever the locale.
inline std::string FoldPathCase(const std::string& utf8) { return Latin1Lower(utf8); }
bool SameFoldedPath(const std::string& a, const std::string& b);

// text with every occurrence of from replaced by to, left to right; a replacement is
// not searched again. An empty from leaves the text as it is.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace platform
