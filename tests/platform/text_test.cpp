// The shared text primitives (case, UTF-8, replacing) and the switch reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/startup.h"
#include "platform/text.h"

namespace {

using namespace platform;

// setlocale returns null where the de_DE locale is not installed. The checks then run under the
// current locale and must hold there too, so the test neither skips nor fails.
TEST(AsciiCase, FoldsOnlyAsciiLettersWhateverTheLocale) {
    // A Latin-1 locale would make the C library's tolower turn 0xC4 into 0xE4 and so break UTF-8.
    const char* latin1 = std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1");
    // The literals are split because a hex escape takes in every hex digit after it: without the
    // break, \x9F and the E would be read as one escape. The characters @ [ ` { are the direct
    // neighbours of A to Z and a to z, so a range that is off by one shows up here.
    const std::string text = "Gr\xC3\x96\xC3\x9F" "E-\xC4Z@[`{";
    EXPECT_EQ(AsciiLower(text), "gr\xC3\x96\xC3\x9F" "e-\xC4z@[`{");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("HKEY_Users", "hkey_USERS"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4")) << "not a Latin-1 fold";
    EXPECT_FALSE(EqualsIgnoringAsciiCase("abc", "abcd"));
    // 0x40 and 0x60 differ only in bit 0x20, as a capital and its small letter do, so a comparison
    // that merely masks that bit would match them.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));
    EXPECT_EQ(AsciiUpper('q'), 'Q');
    EXPECT_EQ(AsciiUpper('{'), '{');
    EXPECT_TRUE(IsAsciiLetter('c') && IsAsciiLetter('Z'));
    EXPECT_FALSE(IsAsciiLetter('@') || IsAsciiLetter('[') || IsAsciiLetter('\xE4') || IsAsciiLetter('1'));
    // The locale belongs to the whole process, so it must not stay set for the tests that follow.
    if (latin1) std::setlocale(LC_CTYPE, "C");
}

TEST(Utf8, DecodesOnlyWellFormedSequences) {
    const struct {
        const char* bytes;
        std::size_t length;  // 0: no sequence starts there
        std::uint32_t codePoint;
    } cases[] = {
        {"A", 1, 0x41},
        {"\xC3\xA4", 2, 0xE4},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9D\x84\x9E", 4, 0x1D11E},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC3", 0, 0},              // cut short
        {"\xC3" "A", 0, 0},          // not followed by a continuation byte
        {"\xA4", 0, 0},              // a continuation byte alone
        {"\xC0\x80", 0, 0},          // overlong forms
        {"\xE0\x80\x80", 0, 0},
        {"\xF0\x80\x80\x80", 0, 0},
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string text = c.bytes;
        SCOPED_TRACE(::testing::PrintToString(text));
        std::uint32_t codePoint = 0;
        EXPECT_EQ(DecodeUtf8(text, 0, &codePoint), c.length);
        if (c.length == 0) {
            EXPECT_FALSE(IsUtf8(text));
            // No malformed case holds a whole sequence further on, so the count equals the bytes:
            // E0 80 80 counts 3.
            EXPECT_EQ(Utf8Length(text), text.size()) << "each stray byte counts one";
            continue;
        }
        EXPECT_EQ(codePoint, c.codePoint);
        EXPECT_TRUE(IsUtf8(text));
        EXPECT_EQ(Utf8Length(text), 1u);
        std::string encoded;
        // Encoding the decoded value must give back the same bytes, which ties both directions to
        // the one shortest form.
        AppendUtf8(codePoint, &encoded);
        EXPECT_EQ(encoded, text);
    }
    EXPECT_TRUE(IsUtf8(""));
    // a, C3 A4, the stray E4 and z make four. E4 would open a three-byte sequence, but z does not
    // continue it.
    EXPECT_EQ(Utf8Length("a\xC3\xA4\xE4z"), 4u);
    EXPECT_EQ(Utf8Prefix("a\xC3\xA4\xE4z", 3), "a\xC3\xA4\xE4") << "never cuts a sequence";
    // The limit counts characters, not bytes: 1 keeps all three bytes of the first euro sign.
    EXPECT_EQ(Utf8Prefix("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("ab", 0), "");
}

TEST(Latin1Case, LowersAsciiAndLatin1CapitalsAndKeepsTheByteLength) {
    EXPECT_EQ(Latin1Lower(0xC0u), 0xE0u);
    EXPECT_EQ(Latin1Lower(0xDEu), 0xFEu);
    EXPECT_EQ(Latin1Lower(0xD7u), 0xD7u) << "the multiplication sign is no letter";
    EXPECT_EQ(Latin1Lower(0xDFu), 0xDFu) << "sharp s has no capital here";
    EXPECT_EQ(Latin1Lower(0x178u), 0x178u) << "beyond Latin-1";
    // The string form works on UTF-8: C3 84 becomes C3 A4, two bytes either way.
    EXPECT_EQ(Latin1Lower("\xC3\x84RGER \xC3\x97 \xC3\x9E\xC3\x9F \xC5\xB8"),
              "\xC3\xA4rger \xC3\x97 \xC3\xBE\xC3\x9F \xC5\xB8");
    EXPECT_EQ(Latin1Lower("\xC3" "A\xC3"), "\xC3" "a\xC3") << "stray bytes stay, the letters around them fold";
}

TEST(PathCase, FoldsNamesThatDifferOnlyInAsciiOrLatin1CaseAlikeAndNothingElse) {
    EXPECT_EQ(FoldPathCase("C:\\Programme\\\xC3\x84rger.TXT"), "c:\\programme\\\xC3\xA4rger.txt");
    EXPECT_TRUE(SameFoldedPath("::DataSpace/NameList", "::dataspace/namelist"));
    EXPECT_TRUE(SameFoldedPath("\xC3\x84rger", "\xC3\xA4RGER"));
    // Both names are seven bytes long, so comparing lengths alone would not tell them apart.
    EXPECT_FALSE(SameFoldedPath("Stra\xC3\x9F" "e", "STRASSE")) << "no fold changes the length";
    EXPECT_FALSE(SameFoldedPath("\xC4", "\xE4")) << "single CP1252 bytes are no UTF-8 letters";
    EXPECT_FALSE(SameFoldedPath("a/b", "a\\b")) << "separators are not folded";
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutSearchingTheReplacement) {
    EXPECT_EQ(ReplaceAll("a@b@@", "@", "\r\n"), "a\r\nb\r\n\r\n");
    // Searching the inserted text again would find <X> each time and never finish.
    EXPECT_EQ(ReplaceAll("<X><X>", "<X>", "<X><X>"), "<X><X><X><X>");
    // Matches do not overlap: the first two letters become b, and the single a left over is no
    // match.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("text", "", "x"), "text");
    EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(Language, ALocaleNameGivesTheLanguageIdOfItsLanguageAndCountry) {
    // The low ten bits hold the language and the bits above them the country variant: 0x0407 and
    // 0x0C07 share language 7 with variants 1 and 3. An unknown language gives 0.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_AT", 0x0C07}, {"de_CH.ISO-8859-1@euro", 0x0807}, {"de", 0x0407},
        {"de_BE", 0x0407},  // a country without an id of its own
        {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"fr_FR", 0x040C}, {"es_ES.UTF-8", 0x0C0A},
        {"es", 0x0C0A}, {"pt_BR", 0x0416}, {"C", 0}, {"C.UTF-8", 0}, {"POSIX", 0}, {"", 0}, {"xx_YY", 0},
    };
    for (const auto& [locale, id] : cases) EXPECT_EQ(platform::LanguageIdOfLocale(locale), id) << locale;
}

TEST(Switches, ListSwitchesInFirstOrderAndEveryParameterWithTheSwitchItServed) {
    const bool windows = PathSeparator() == '\\';
    // -B is stored as b and takes Value; -a gets nothing because another switch follows; the
    // second -b takes second; third finds no switch waiting.
    const Switches s = Switches::Parse({"first", "-B", "Value", "-a", "-b", "second", "third"});
    ASSERT_EQ(s.List().size(), 2u);
    EXPECT_EQ(s.List()[0].name, "b");
    EXPECT_EQ(s.List()[0].value, "second") << "named again, -b took the next parameter";
    EXPECT_TRUE(s.List()[0].followed);
    EXPECT_EQ(s.List()[1].name, "a");
    EXPECT_EQ(s.List()[1].value, Switches::kSwitchGiven);
    EXPECT_FALSE(s.List()[1].followed);
    ASSERT_EQ(s.Parameters().size(), 4u);
    // Value still names b as its switch, although second has since replaced it in the list.
    const char* const valueOf[] = {"", "b", "b", ""};
    const char* const text[] = {"first", windows ? "value" : "Value", "second", "third"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Parameters()[i].text, text[i]) << i;
        EXPECT_EQ(s.Parameters()[i].valueOf, valueOf[i]) << i;
    }
    EXPECT_EQ(s.Find("c"), nullptr);
    const Switches again = Switches::Parse({"-b", "v", "-b"});
    // This has to stop the test on null, since the next line dereferences the result.
    ASSERT_NE(again.Find("b"), nullptr);
    EXPECT_EQ(*again.Find("b"), Switches::kSwitchGiven) << "a switch mentioned again waits for a new value";
}

TEST(Switches, ASwitchForAnotherProgramIsWrittenAsThisPlatformReadsOne) {
    const std::string written = SwitchFor("udt_id");
    EXPECT_EQ(written, PathSeparator() == '\\' ? "/udt_id" : "-udt_id");
    EXPECT_TRUE(IsSwitchArgument(written));
}

}  // namespace
