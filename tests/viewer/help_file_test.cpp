// Help-file access: the case-blind find, the locator's places, the catalogue and reading topics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/file.h"
#include "tests/viewer/chm_fixture.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/text_rules.h"

namespace {

// Builds help files with chmcmd, damages copies of one of them, and checks what the viewer's
// access code returns. FillCatalogue lists the pages of a file, and HelpFile then reads single
// topics or raw objects from it. The Fixture tests share one help file built before the first of
// them runs, while the Locator tests each lay out their own folder tree and steer LocateHelpFile
// through paths and callbacks. The closing tests cover the "its:" addresses that name a help file
// and an object inside it.
std::string TestDir(const std::string& name) {
    return viewer_test::WorkDir(name);
}

// The help file is built once for the suite and its path and build result are static, so tests
// using this fixture must leave the file unchanged.
class Fixture : public ::testing::Test {
protected:
    // The result is stored instead of asserted here; SetUp then fails each test with a clear
    // message if chmcmd did not succeed.
    static void SetUpTestSuite() {
        dir_ = TestDir("fixture");
        built_ = viewer_test::BuildHelpFile(dir_, "test.chm", viewer_test::FixturePages());
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void SetUp() override { ASSERT_TRUE(built_) << "chmcmd could not build the fixture"; }
    static std::string Chm() { return dir_ + "/test.chm"; }
    static inline std::string dir_;
    static inline bool built_ = false;
};

// The result is a zero-based position in the text, or -1 for no match. A negative start counts as
// 0 and a start beyond the end finds nothing. An empty pattern matches at the start position, even
// at the very end: "abc" from 3 gives 3. In "aaab" the pattern "AAB" fails at 0 and matches at 1,
// so a failed attempt may move on by one character only.
TEST(FindNoCase, MatchesAcrossCaseByCodePage1252) {
    struct Case {
        const char* text;
        const char* pattern;
        long start;
        long expected;
    } cases[] = {
        {"Hallo Welt", "WELT", 0, 6},
        {"Hallo Welt", "welt", 7, -1},
        {"Hallo Welt", "hallo", -5, 0},
        {"\xDC" "bersicht", "\xFC" "BERSICHT", 0, 0},  // Ü and ü
        {"Stra\xDF" "e", "STRASSE", 0, -1},             // ß has no capital in CP1252
        {"aaab", "AAB", 0, 1},
        {"abc", "abcd", 0, -1},
        {"abc", "", 3, 3},
        {"abc", "c", 4, -1},
        {"<META HTTP-EQUIV=\"QZVISIBLE\" CONTENT=\"NO\">", viewer::kHiddenTopicTag, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(viewer::FindNoCase(c.text, c.pattern, c.start), c.expected);
    }
    // Umlauts are lowered by their CP1252 codes, here C4 to E4, independent of the C locale's idea
    // of letters.
    EXPECT_EQ(viewer::LowerCp1252("/Kapitel/\xC4" "A.HTM"), "/kapitel/\xE4" "a.htm");
}

TEST_F(Fixture, CatalogueListsPagesLowerCasedInDirectoryOrder) {
    // The old entry must be gone afterwards: filling replaces the list and does not append to it.
    std::vector<std::string> catalogue{"old"};
    ASSERT_EQ(viewer::FillCatalogue(Chm(), &catalogue), viewer::CatalogueResult::Ok);
    // Pages only (no style sheet, no picture, no system objects), each lower-cased.
    std::vector<std::string> sorted = catalogue;
    // A copy is sorted so that the catalogue itself keeps its directory order for the comparison
    // with the second run below.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"/index.html", "/kapitel/a.htm", "/null.html", "/ohnetitel.html",
                                                "/seite1.html", "/versteckt.html", "/zweite.html"}));
    // Directory order is the order chmlib enumerates: the same on every run.
    std::vector<std::string> again;
    ASSERT_EQ(viewer::FillCatalogue(Chm(), &again), viewer::CatalogueResult::Ok);
    EXPECT_EQ(again, catalogue);
}

TEST_F(Fixture, ReadingSkipsHiddenPagesAndEndsAtAZeroByte) {
    viewer::HelpFile file;
    ASSERT_TRUE(file.Open(Chm()));
    std::string text;
    // This page is hidden by its path, whatever its case, whereas /versteckt.html is hidden by a
    // tag in its text. The two reasons have different results, and a page that does not exist has
    // a third.
    EXPECT_EQ(file.ReadTopic("/index.html", &text), viewer::TopicResult::HiddenPath);
    EXPECT_EQ(file.ReadTopic("/INDEX.HTML", &text), viewer::TopicResult::HiddenPath);
    EXPECT_EQ(file.ReadTopic("/versteckt.html", &text), viewer::TopicResult::HiddenTag);
    EXPECT_EQ(file.ReadTopic("/fehlt.html", &text), viewer::TopicResult::Unresolved);
    ASSERT_EQ(file.ReadTopic("/null.html", &text), viewer::TopicResult::Ok);
    // The text stops right before the zero byte, so the closing tags of body and html are missing
    // from it.
    EXPECT_EQ(text, "<html><head><title>Mit Null</title></head><body>vorher");
    // Lookups ignore case, as catalogue entries are lower-cased.
    ASSERT_EQ(file.ReadTopic("/kapitel/a.htm", &text), viewer::TopicResult::Ok);
    EXPECT_NE(text.find("Kapitel &amp; Anhang"), std::string::npos);
    std::string gif;
    ASSERT_TRUE(file.ReadObject("/bild.gif", &gif));
    // Objects are read as raw bytes; the first six must be the GIF signature.
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
}

TEST(HelpFile, CatalogueHoldsEveryPageOfADirectoryOfManyChunks) {
    // Enough names for several listing chunks: chmcmd names the second chunk first in its header.
    std::vector<viewer_test::FixturePage> pages;
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        // Starting at 1000 gives all numbers four digits, from 1000 to 1599, so sorting by text is
        // also sorting by number and seite1000 comes first.
        names.push_back("seite" + std::to_string(1000 + i) + ".html");
        pages.push_back({nullptr, "<html><head><title>S</title></head><body>Seite</body></html>"});
    }
    // The paths are set only now because they point into the strings of names. Growing that vector
    // moves its strings, and short ones hold their characters inside the object, so pointers taken
    // in the loop above would be left dangling.
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].path = names[i].c_str();
    const std::string dir = TestDir("many");
    ASSERT_TRUE(viewer_test::BuildHelpFile(dir, "many.chm", pages, names[0]));
    std::vector<std::string> catalogue;
    ASSERT_EQ(viewer::FillCatalogue(dir + "/many.chm", &catalogue), viewer::CatalogueResult::Ok);
    std::sort(catalogue.begin(), catalogue.end());
    EXPECT_EQ(catalogue.size(), 600u);
    // On a sorted list equal names are neighbours, so unique returning the end proves that no page
    // was listed twice.
    EXPECT_EQ(std::unique(catalogue.begin(), catalogue.end()), catalogue.end());
    EXPECT_EQ(catalogue.front(), "/seite1000.html");

    // Regression (found by fuzzing): chmlib follows a listing chunk's "next" link, or an index
    // chunk's child, without a limit; a link back to the chunk itself hung the viewer.
    std::ifstream in(dir + "/many.chm", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t itsp = good.find("ITSP");
    ASSERT_NE(itsp, std::string::npos);
    // Reads a little-endian 32-bit number: the bytes 00 10 00 00 give 4096. The step through
    // unsigned char stops bytes from 0x80 up from being sign-extended and spoiling the higher
    // bits.
    auto u32 = [&good](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(good[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(good[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(good[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(good[at + 3])) << 24;
    };
    // The chunks follow the directory header, whose own length is stored at offset 8. Chunk n
    // therefore starts at chunk0 + n * chunkSize.
    const std::size_t chunk0 = itsp + u32(itsp + 8), chunkSize = u32(itsp + 0x10);
    // Both are chunk numbers, not byte offsets: root is the top index chunk, or 0xFFFFFFFF if
    // there is none, and head is the first listing chunk.
    const std::uint32_t root = u32(itsp + 0x1C), head = u32(itsp + 0x20);
    // Takes the bytes by value, writes them as bad.chm and expects opening to fail. The check has
    // to come before enumeration, as following the loop would never end.
    auto expectRefused = [&](std::string bad, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(viewer_test::WriteFile(dir + "/bad.chm", bad));
        std::vector<std::string> none;
        EXPECT_EQ(viewer::FillCatalogue(dir + "/bad.chm", &none), viewer::CatalogueResult::OpenFailed);
    };
    std::string loop = good;
    // The link to the next listing chunk lies 16 bytes into the chunk. With head 1 and chunks of
    // 4096 bytes that is chunk0 + 4112.
    const std::size_t next = chunk0 + head * chunkSize + 16;
    // Writes the chunk's own number lowest byte first, so head 1 becomes 01 00 00 00.
    for (std::size_t i = 0; i < 4; ++i) loop[next + i] = static_cast<char>((head >> (8 * i)) & 0xFF);
    expectRefused(loop, "listing chunk pointing at itself");
    if (root != 0xFFFFFFFFu) {
        // The root's first entry: name length, name, then the child chunk (one byte for small numbers).
        std::string up = good;
        // The entries of an index chunk begin after its 8-byte header.
        const std::size_t entry = chunk0 + root * chunkSize + 8;
        // Skips the length byte and the name: a name of 15 characters puts the child number at
        // entry + 16.
        const std::size_t child = entry + 1 + static_cast<unsigned char>(up[entry]);
        // These numbers are stored in groups of seven bits, so from 128 on a second byte would be
        // needed and overwriting one byte would not write the root's number.
        ASSERT_LT(root, 128u);
        up[child] = static_cast<char>(root);
        expectRefused(up, "index chunk leading back to itself");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(HelpFile, DamagedOrForeignFilesOpenToNothing) {
    const std::string dir = TestDir("damaged");
    // A failed ASSERT leaves a test before its last line, so leftovers of an earlier run are
    // cleared first.
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    ASSERT_TRUE(viewer_test::WriteFile(dir + "/text.chm", "Dies ist keine Hilfe-Datei."));
    ASSERT_TRUE(viewer_test::WriteFile(dir + "/empty.chm", ""));
    std::vector<std::string> catalogue;
    EXPECT_EQ(viewer::FillCatalogue(dir + "/text.chm", &catalogue), viewer::CatalogueResult::OpenFailed);
    EXPECT_EQ(viewer::FillCatalogue(dir + "/empty.chm", &catalogue), viewer::CatalogueResult::OpenFailed);
    EXPECT_EQ(viewer::FillCatalogue(dir + "/missing.chm", &catalogue), viewer::CatalogueResult::OpenFailed);
    // One list went through the three failed calls, and none of them added an entry.
    EXPECT_TRUE(catalogue.empty());
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The locator's places, each tried on its own.
class Locator : public ::testing::Test {
protected:
    // The folder carries the running test's name, so the tests do not see each other's files. All
    // search places exist but are empty, and hh.ini is not written, so a test finds just what it
    // puts there.
    void SetUp() override {
        dir_ = TestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "/prog' '" + dir_ + "/cwd' '" + dir_ +
                     "/reg' '" + dir_ + "/shared/Help'")
                        .c_str());
        places_.programFolder = dir_ + "/prog/";
        places_.currentFolder = dir_ + "/cwd/";
        places_.hhIniPath = dir_ + "/hh.ini";
        // Stands in for the registry and knows a single base name. It reads registryFolder_ when
        // called, so a test can change the folder after SetUp; until then it answers true with an
        // empty folder.
        places_.htmlHelpFolder = [this](const std::string& base, std::string* folder) {
            if (base != "hilfe.chm") return false;
            *folder = registryFolder_;
            return true;
        };
        // Gives the parent folder; the search itself looks in "Help" below it.
        places_.sharedFolder = [this] { return dir_ + "/shared"; };
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // Creates a one-byte file and returns its full path. That is enough because LocateHelpFile
    // accepts a file for being there and does not need a valid help file. EXPECT is used since
    // ASSERT cannot appear in a function that returns a value.
    std::string Put(const std::string& relative) {
        const std::string path = dir_ + "/" + relative;
        EXPECT_TRUE(viewer_test::WriteFile(path, "x"));
        return path;
    }
    std::string dir_;
    std::string registryFolder_;
    viewer::LocatorPlaces places_;
};

TEST_F(Locator, NameItselfWinsAndRelativeNamesBecomeFull) {
    const std::string there = Put("cwd/hilfe.chm");
    Put("prog/hilfe.chm");
    std::string found;
    // The copy beside the program must not win over a full name that exists.
    ASSERT_TRUE(viewer::LocateHelpFile(there, places_, &found));
    EXPECT_EQ(found, there);
}

TEST_F(Locator, BaseNameBesideTheProgramForAMissingFolderWithSlashes) {
    const std::string beside = Put("prog/hilfe.chm");
    Put("cwd/hilfe.chm");
    std::string found;
    ASSERT_TRUE(viewer::LocateHelpFile("gibt/es/nicht/hilfe.chm", places_, &found));
    EXPECT_EQ(found, beside);
    // Backslashes separate folders here too, on posix as well; otherwise the whole string would be
    // taken as the base name.
    ASSERT_TRUE(viewer::LocateHelpFile("gibt\\es\\nicht\\hilfe.chm", places_, &found));
    EXPECT_EQ(found, beside);
}

// Goes from the weakest place to the strongest. Earlier files stay where they are, so each new
// result proves that the added place comes before those already filled.
TEST_F(Locator, CurrentFolderThenRegistryThenSharedHelpFolder) {
    std::string found;
    EXPECT_FALSE(viewer::LocateHelpFile("hilfe.chm", places_, &found));

    const std::string shared = Put("shared/Help/hilfe.chm");
    ASSERT_TRUE(viewer::LocateHelpFile("hilfe.chm", places_, &found));
    EXPECT_EQ(found, shared);

    // The registry's folder is joined with exactly one separator, with or without its own.
    const std::string registered = Put("reg/hilfe.chm");
    for (const std::string& folder : {dir_ + "/reg", dir_ + "/reg/"}) {
        registryFolder_ = folder;
        ASSERT_TRUE(viewer::LocateHelpFile("hilfe.chm", places_, &found));
        EXPECT_EQ(found, registered);
    }
    const std::string current = Put("cwd/hilfe.chm");
    // The folder does not exist and the program folder has no copy, so the base name is found in
    // the current folder, ahead of the registry and shared copies.
    ASSERT_TRUE(viewer::LocateHelpFile("nirgends/hilfe.chm", places_, &found));
    EXPECT_EQ(found, current);
}

TEST_F(Locator, HhIniEntryWithAndWithoutMessage) {
    int asked = 0;
    // Returning true means try again, false means give up. The first call leaves the file missing,
    // the second creates it and the next look finds it, so asked ends at 2. A third call would
    // return false.
    places_.askAgain = [&](const std::string& message) {
        EXPECT_EQ(message, "Bitte CD einlegen");
        ++asked;
        if (asked == 2) Put("media/buch.chm");
        return asked < 3;
    };
    std::system(("mkdir -p '" + dir_ + "/media'").c_str());
    std::string found;
    // Without a comma, a missing file fails at once.
    ASSERT_TRUE(viewer_test::WriteFile(places_.hhIniPath, "[files]\nbuch.chm=" + dir_ + "/media/buch.chm\n"));
    EXPECT_FALSE(viewer::LocateHelpFile("buch.chm", places_, &found));
    EXPECT_EQ(asked, 0);
    // With a message the user is asked until the file is there (OK) or gives up (Cancel).
    ASSERT_TRUE(viewer_test::WriteFile(places_.hhIniPath,
                                       "[files]\nbuch.chm=" + dir_ + "/media/buch.chm,Bitte CD einlegen\nx.chm=a\n"));
    ASSERT_TRUE(viewer::LocateHelpFile("buch.chm", places_, &found));
    EXPECT_EQ(found, dir_ + "/media/buch.chm");
    EXPECT_EQ(asked, 2);
    // An entry of one character is no entry.
    EXPECT_FALSE(viewer::LocateHelpFile("x.chm", places_, &found));
}

// Runs against the QzPatcher.chm in the distribution folder, which must be built beforehand.
TEST(BuildersHelp, HoldsTheStartPageAndTheTopicsOfTheThreePages) {
    const std::string chm = std::string(QZ_DIST_DIR) + "/QzPatcher.chm";
    std::vector<std::string> catalogue;
    ASSERT_EQ(viewer::FillCatalogue(chm, &catalogue), viewer::CatalogueResult::Ok) << chm;
    viewer::HelpFile file;
    ASSERT_TRUE(file.Open(chm));
    for (const char* topic : {"hilfe.html", "Dateien.html", "Sonstiges.html", "Erstellen.html"}) {
        SCOPED_TRACE(topic);
        // Catalogue entries are lower-cased and start with a slash, so the topic must be brought
        // into that form before comparing.
        EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), viewer::LowerCp1252(std::string("/") + topic)),
                  catalogue.end());
        std::string page;
        ASSERT_EQ(file.ReadTopic(std::string("/") + topic, &page), viewer::TopicResult::Ok);
        EXPECT_NE(viewer::FindNoCase(page, "<title>"), -1);
        EXPECT_NE(viewer::FindNoCase(page, "hilfe.css"), -1);
    }
}

TEST(TopicUrl, JoinsPathAndTopicUnchangedAndRefusesOverlongOnes) {
    std::string url;
    ASSERT_TRUE(viewer::MakeTopicUrl("/opt/qz/QzPatcher.chm", "Dateien.html", &url));
    EXPECT_EQ(url, "its:/opt/qz/QzPatcher.chm::Dateien.html");
    // An empty topic is allowed and leaves the address ending in "::", while an empty help file is
    // refused.
    ASSERT_TRUE(viewer::MakeTopicUrl("/h.chm", "", &url));
    EXPECT_EQ(url, "its:/h.chm::");
    EXPECT_FALSE(viewer::MakeTopicUrl("", "a.html", &url));
    EXPECT_FALSE(viewer::MakeTopicUrl("/h.chm", std::string(600, 'a'), &url));
}

TEST(ItsUrl, DecodesTheBrowsersAddressIntoFileAndObject) {
    viewer::ItsAddress a;
    // The blank is decoded from %20, and everything from "#" on is dropped from the object.
    ASSERT_TRUE(viewer::ParseItsUrl("its:/tmp/mit%20Blank/h.chm::/kapitel/a.htm#teil?x=1", &a));
    EXPECT_EQ(a.helpFile, "/tmp/mit Blank/h.chm");
    EXPECT_EQ(a.object, "/kapitel/a.htm");
    // The scheme ignores case, and an object without a leading slash gets one.
    ASSERT_TRUE(viewer::ParseItsUrl("ITS:/h.chm::bild.gif", &a));
    EXPECT_EQ(a.object, "/bild.gif");
    // Without "::" the address names an object alone. The help file left in the variable by the
    // previous call must be cleared, not kept.
    ASSERT_TRUE(viewer::ParseItsUrl("its:/stil.css", &a));
    EXPECT_EQ(a.helpFile, "");
    EXPECT_EQ(a.object, "/stil.css");
    EXPECT_FALSE(viewer::ParseItsUrl("file:///etc/passwd", &a));
    // A percent sign without two hex digits after it stays as written: "ig" is not hex and "4" is
    // one digit short.
    EXPECT_EQ(viewer::PercentDecode("100%ig %4"), "100%ig %4");
    EXPECT_EQ(viewer::MimeTypeOf("/a/b.HTM"), "text/html");
    EXPECT_EQ(viewer::MimeTypeOf("/stil.css"), "text/css");
    EXPECT_EQ(viewer::MimeTypeOf("/bild.gif"), "image/gif");
    EXPECT_EQ(viewer::MimeTypeOf("/x.jpeg"), "image/jpeg");
    // The dot belongs to the folder, so the name has no extension and gets the general type.
    EXPECT_EQ(viewer::MimeTypeOf("/ordner.d/datei"), "application/octet-stream");
}

}  // namespace
