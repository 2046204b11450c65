// ASCII and Latin-1 case, UTF-8 decoding and encoding, replacing.
#include "platform/text.h"

namespace platform {

// Case folding works on single bytes, while whatever counts or recognises characters goes through
// DecodeUtf8, whose result of 0 marks a byte that starts no well-formed sequence. Its callers each
// answer that 0 in their own way: IsUtf8 rejects the text, Utf8Length and Utf8Prefix step over one
// byte, and Latin1Lower copies the byte. So a scan over damaged text still moves forward and ends.
// Nothing is kept between calls.
std::string AsciiLower(std::string text) {
    for (char& c : text) c = AsciiLower(c);
    return text;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::size_t DecodeUtf8(const std::string& text, std::size_t at, std::uint32_t* codePoint) {
    // Where char is signed, a byte above 0x7F would be negative without this cast and pass for
    // ASCII below.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    std::size_t length;
    std::uint32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {  // C0 and C1 could only begin overlong forms
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {  // beyond F4 every value is past U+10FFFF
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    // Because at is below the size, the subtraction cannot wrap, and the loop below never reads
    // past the end.
    if (length > text.size() - at) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // The smallest value each length may carry, so that every character has one form only.
    static constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; *codePoint stays unwritten
    // on each failure.
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

// The range picks the length: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. The value is
// not checked here, so keeping it in range is up to the caller.
void AppendUtf8(std::uint32_t codePoint, std::string* out) {
    const auto byte = [](std::uint32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (codePoint < 0x80) {
        *out += byte(codePoint);
    } else if (codePoint < 0x800) {
        *out += byte(0xC0 | (codePoint >> 6));
        *out += byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out += byte(0xE0 | (codePoint >> 12));
        *out += byte(0x80 | ((codePoint >> 6) & 0x3F));
        *out += byte(0x80 | (codePoint & 0x3F));
    } else {
        *out += byte(0xF0 | (codePoint >> 18));
        *out += byte(0x80 | ((codePoint >> 12) & 0x3F));
        *out += byte(0x80 | ((codePoint >> 6) & 0x3F));
        *out += byte(0x80 | (codePoint & 0x3F));
    }
}

bool IsUtf8(const std::string& text) {
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeUtf8(text, at, &codePoint);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::size_t Utf8Length(const std::string& text) {
    std::size_t characters = 0;
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const std::size_t length = DecodeUtf8(text, at, &codePoint);
        at += length == 0 ? 1 : length;
    }
    return characters;
}

std::string Utf8Prefix(const std::string& text, std::size_t characters) {
    std::size_t at = 0;
    std::uint32_t codePoint = 0;
    // A count beyond the text's length returns all of it, and the cut never splits a well-formed
    // sequence.
    for (; at < text.size() && characters > 0; --characters) {
        const std::size_t length = DecodeUtf8(text, at, &codePoint);
        at += length == 0 ? 1 : length;
    }
    return text.substr(0, at);
}

std::string Utf8PrefixOfBytes(const std::string& text, std::size_t bytes) {
    std::size_t at = 0;
    std::uint32_t codePoint = 0;
    while (at < text.size()) {
        const std::size_t length = DecodeUtf8(text, at, &codePoint);
        const std::size_t next = at + (length == 0 ? 1 : length);
        if (next > bytes) break;
        at = next;
    }
    return text.substr(0, at);
}

std::string Latin1Lower(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = DecodeUtf8(utf8, at, &codePoint);
        if (length == 0) {
            out += utf8[at++];
        } else {
            // A well-formed sequence is the one form of its code point, and a capital and its
            // small letter take the same number of bytes.
            AppendUtf8(Latin1Lower(codePoint), &out);
            at += length;
        }
    }
    return out;
}

bool SameFoldedPath(const std::string& a, const std::string& b) {
    // Folding keeps the byte length, so unequal lengths never fold alike.
    return a.size() == b.size() && FoldPathCase(a) == FoldPathCase(b);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    // Resuming behind the inserted text keeps the loop finite when to contains from: "a" to "aa"
    // turns "aba" into "aabaa".
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

}  // namespace platform
