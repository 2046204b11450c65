// Code page 1252 tables and conversions.
#include "platform/encoding.h"

#include <cstdint>

#include "platform/text.h"  // DecodeUtf8, AppendUtf8

namespace platform {

namespace {

// 0x80..0x9F of code page 1252; 0 marks the five bytes it leaves undefined,
// which map to the C1 control of the same number, as Windows does.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToCp1252(std::uint32_t cp) {
    // These ranges have the same numbers in both sets. Taking 0 here also keeps it out of the
    // loop, where it would equal the table's 0 markers.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // The slot's index gives the byte: U+2019 stands at index 18, so it becomes 0x92. A C1 code
    // point matches only at an undefined slot, so U+0081 maps back to 0x81 but U+0080 ends as '?'.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp || (kHigh[i] == 0 && cp == 0x80u + static_cast<std::uint32_t>(i)))
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::uint32_t Cp1252CodePoint(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
    return b;
}

std::string Cp1252ToUtf8(const std::string& cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (char c : cp1252) AppendUtf8(Cp1252CodePoint(c), &out);
    return out;
}

std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {
            // A length of 0 means no valid sequence starts here. The byte is copied and the scan
            // moves on by one, so decoding can resume at the very next byte.
            out += utf8[i];
            ++i;
        } else {
            out += ToCp1252(cp);
            i += len;
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    // Reads bytes i and i + 1, so the caller has to check that both exist.
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // The low half occupies bytes i + 2 and i + 3, hence the bound; a high surrogate at the
        // end falls through to U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 skips
            // the low half, which would otherwise be read again as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(cp, &out);
    }
    return out;
}

std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian) {
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) cp = Cp1252CodePoint(utf8[i]);
        i += len == 0 ? 1 : len;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

}  // namespace platform
