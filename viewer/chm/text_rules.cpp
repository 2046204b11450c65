// CP1252 case folding and the case-blind find shared by catalogue, search and print-all.
#include "viewer/chm/text_rules.h"

#include <array>
#include <cstring>

namespace viewer {
namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    CaseTables() {
        for (std::size_t i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        auto pair = [this](std::size_t small, std::size_t capital) {
            upper[small] = static_cast<unsigned char>(capital);
            lower[capital] = static_cast<unsigned char>(small);
        };
        for (std::size_t c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        for (std::size_t c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) pair(c, c - 32);  // 0xF7 is the division sign, 0xD7 the multiplication sign
        pair(0x9A, 0x8A);  // š Š
        pair(0x9C, 0x8C);  // œ Œ
        pair(0x9E, 0x8E);  // ž Ž
        pair(0xFF, 0x9F);  // ÿ Ÿ
    }
};

const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

}  // namespace

char UpperCp1252(char c) { return static_cast<char>(Tables().upper[static_cast<unsigned char>(c)]); }

std::string LowerCp1252(std::string_view text) {
    const auto& lower = Tables().lower;
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
}

long FindNoCase(std::string_view text, std::string_view pattern, long start) {
    if (start < 0) start = 0;
    const std::size_t from = static_cast<std::size_t>(start);
    if (from > text.size() || pattern.size() > text.size() - from) return -1;
    if (pattern.empty()) return start;
    const auto& upper = Tables().upper;
    const unsigned char* const in = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const pat = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t n = pattern.size();
    const unsigned char first = upper[pat[0]];
    const unsigned char firstLower = Tables().lower[first];
    // Candidates start where the first letter stands in either case; the rest is compared folded.
    // The next position of each case is kept until the scan passes it, so every byte is looked at
    // a bounded number of times.
    const unsigned char* p = in + from;
    const unsigned char* const end = in + text.size() - n + 1;  // one past the last possible start
    auto next = [end](const unsigned char* at, unsigned char c) {
        const void* hit = std::memchr(at, c, static_cast<std::size_t>(end - at));
        return hit ? static_cast<const unsigned char*>(hit) : end;
    };
    const unsigned char* nextUpper = next(p, first);
    const unsigned char* nextLower = first == firstLower ? end : next(p, firstLower);
    while (p < end) {
        if (nextUpper < p) nextUpper = next(p, first);
        if (nextLower < p) nextLower = first == firstLower ? end : next(p, firstLower);
        const unsigned char* const hit = nextUpper < nextLower ? nextUpper : nextLower;
        if (hit >= end) break;
        std::size_t k = 1;
        while (k < n && upper[hit[k]] == upper[pat[k]]) ++k;
        if (k == n) return static_cast<long>(hit - in);
        p = hit + 1;
    }
    return -1;
}

}  // namespace viewer
