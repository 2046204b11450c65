// A locale name as the Windows language id of the same language and country.
#include "platform/startup.h"

#include "platform/text.h"  // AsciiLower

namespace platform {

namespace {

// A language id is the primary language in its low 10 bits and the sublanguage (the
// country) above them; SUBLANG_DEFAULT (1) stands for a language's main country.
constexpr std::uint16_t LanguageId(std::uint16_t primary, std::uint16_t sublanguage) {
    return static_cast<std::uint16_t>(sublanguage << 10 | primary);
}

struct Language {
    const char* code;  // ISO 639-1
    std::uint16_t primary;
};
constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},
    {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27},
};

// Countries whose sublanguage is not the default one; every other country of a language
// takes the default (a bare language code gives a language another default).
constexpr std::uint16_t kSublanguageDefault = 1;
struct Country {
    const char* code;  // language_COUNTRY
    std::uint16_t sublanguage;
};
constexpr Country kCountries[] = {
    {"de_ch", 2}, {"de_at", 3}, {"de_lu", 4}, {"de_li", 5}, {"en_gb", 2}, {"en_au", 3}, {"en_ca", 4},
    {"en_nz", 5}, {"en_ie", 6}, {"fr_be", 2}, {"fr_ca", 3}, {"fr_ch", 4}, {"fr_lu", 5}, {"it_ch", 2},
    {"nl_be", 2}, {"pt_pt", 2}, {"sv_fi", 2}, {"zh_cn", 2}, {"zh_hk", 3}, {"zh_sg", 4}, {"es_mx", 2},
    {"es_es", 3},  // the modern sort is Spain's id
    {"es", 3},  // Spanish of any other country
};

}  // namespace

std::uint16_t LanguageIdOfLocale(const std::string& locale) {
    // "language[_COUNTRY][.codeset][@modifier]"
    const std::string name = AsciiLower(locale.substr(0, locale.find_first_of(".@")));
    const std::string language = name.substr(0, name.find('_'));
    for (const Language& l : kLanguages) {
        if (language != l.code) continue;
        for (const Country& c : kCountries)
            if (name == c.code) return LanguageId(l.primary, c.sublanguage);
        // A country without an id of its own: the language's own default.
        for (const Country& c : kCountries)
            if (language == c.code) return LanguageId(l.primary, c.sublanguage);
        return LanguageId(l.primary, kSublanguageDefault);
    }
    return 0;
}

}  // namespace platform
