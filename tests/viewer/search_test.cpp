// Search, titles, the step-through of hits and print-all's document, on the fixture help file.
#include <gtest/gtest.h>

#include "tests/viewer/chm_fixture.h"
#include "viewer/chm/help_file.h"
#include "viewer/search/page_text.h"
#include "viewer/search/print_all.h"
#include "viewer/search/topic_index.h"
#include "viewer/search/topic_search.h"

namespace {

// Builds one small help file for the whole suite and checks that searching, indexing and printing
// it give what a reader would see. The suite set-up leaves the file's path and catalogue in static
// members, which the fixture tests only read. They search by walking through the file, compare a
// threaded index with that walk, and join the topics into one printable document. The plain tests
// need no file: they pass page strings straight to the text, title, cursor and print code. Search
// terms are CP1252 bytes, one per umlaut.
class Search : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. built_ is true only if the file was built and
    // its catalogue then read; after a failed build the catalogue step is skipped.
    static void SetUpTestSuite() {
        dir_ = viewer_test::WorkDir("search");
        chm_ = dir_ + "/test.chm";
        built_ = viewer_test::BuildHelpFile(dir_, "test.chm", viewer_test::FixturePages());
        if (built_) built_ = viewer::FillCatalogue(chm_, &catalogue_) == viewer::CatalogueResult::Ok;
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void SetUp() override { ASSERT_TRUE(built_); }

    std::vector<std::string> Titles(const std::string& term, viewer::SearchResult expected = viewer::SearchResult::Ok) {
        std::vector<viewer::SearchHit> hits;
        EXPECT_EQ(viewer::SearchTopics(chm_, catalogue_, term, &hits), expected);
        std::vector<std::string> titles;
        for (const auto& h : hits) {
            EXPECT_LT(h.index, catalogue_.size());
            titles.push_back(h.title);
        }
        return titles;
    }
    static inline std::string dir_;
    static inline std::string chm_;
    static inline std::vector<std::string> catalogue_;
    static inline bool built_ = false;
};

TEST_F(Search, MatchesTheReadersTextNotTheMarkup) {
    using T = std::vector<std::string>;
    // Entity-written and plain umlauts both match, in either case; the title decodes its entity.
    EXPECT_EQ(Titles("gr\xF6\xDF" "e"), T{"Erste Seite \xDC" "bersicht"});
    // The literal is split because B and E are hex digits and would otherwise be read as part of
    // the escape. The term mixes a small umlaut with capitals, and the page is still found.
    EXPECT_EQ(Titles("\xFC" "BERSICHT"), T{"Erste Seite \xDC" "bersicht"});
    // Only in a class attribute, only in a title element, only in a hidden page: no match.
    EXPECT_EQ(Titles("geheimklasse"), T{});
    EXPECT_EQ(Titles("Anhang"), T{"Kapitel &amp; Anhang"});  // other entities stay as written
    EXPECT_EQ(Titles("Erste"), T{});
    EXPECT_EQ(Titles("Versteckte"), T{});
    // A page without a title is not listed; the fixed hidden page /index.html is never read.
    EXPECT_EQ(Titles("ohne Titel"), T{});
    EXPECT_EQ(Titles("Rahmen"), T{});
    // Text behind a zero byte is not there.
    EXPECT_EQ(Titles("vorher"), T{"Mit Null"});
    EXPECT_EQ(Titles("nachher"), T{});
}

TEST_F(Search, TheIndexFindsWhatAWalkThroughTheFileFinds) {
    // One reader and several: the same hits, in catalogue order, as reading every topic anew.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // The hits must not depend on the thread count: several threads may finish topics in
        // another order than the catalogue's.
        const viewer::TopicIndex index(chm_, catalogue_, threads);
        for (const std::string term : {"gr\xF6\xDF" "e", "\xFC" "BERSICHT", "geheimklasse", "Anhang", "Dateien",
                                       "Versteckte", "ohne Titel", "vorher", "nachher", "zzqqzz"}) {
            std::vector<viewer::SearchHit> walked, indexed;
            ASSERT_EQ(viewer::SearchTopics(chm_, catalogue_, term, &walked), viewer::SearchResult::Ok);
            ASSERT_EQ(index.Search(term, &indexed), viewer::SearchResult::Ok);
            ASSERT_EQ(indexed.size(), walked.size()) << term;
            for (std::size_t i = 0; i < walked.size(); ++i) {
                EXPECT_EQ(indexed[i].index, walked[i].index) << term;
                EXPECT_EQ(indexed[i].title, walked[i].title) << term;
            }
        }
        EXPECT_TRUE(index.Ready());
        std::vector<viewer::SearchHit> hits;
        EXPECT_EQ(index.Search("ab", &hits), viewer::SearchResult::TooShort);
    }
    std::vector<viewer::SearchHit> hits;
    // The constructor reports nothing about a file that cannot be opened; the failure comes back
    // from Search.
    EXPECT_EQ(viewer::TopicIndex(dir_ + "/fehlt.chm", catalogue_, 2).Search("Dateien", &hits),
              viewer::SearchResult::OpenFailed);
    // Dropped while it reads: it stops.
    { viewer::TopicIndex early(chm_, catalogue_, 2); }
}

TEST_F(Search, RefusesShortTermsAndUnopenableFiles) {
    EXPECT_EQ(viewer::TrimTerm("  ab \t"), "ab");
    std::vector<viewer::SearchHit> hits{{1, "alt", false}};
    EXPECT_EQ(viewer::SearchTopics(chm_, catalogue_, "ab", &hits), viewer::SearchResult::TooShort);
    EXPECT_EQ(viewer::SearchTopics(chm_ + ".fehlt", catalogue_, "abc", &hits), viewer::SearchResult::OpenFailed);
    EXPECT_EQ(hits.size(), 1u);  // the old results stay
    int calls = 0;
    // The callback's first call raises calls to 1, and 1 < 1 is false, which asks the search to
    // stop at once.
    EXPECT_EQ(viewer::SearchTopics(chm_, catalogue_, "Seite", &hits, {},
                                   [&](std::size_t, std::size_t) { return ++calls < 1; }),
              viewer::SearchResult::Stopped);
}

TEST(PageText, FollowsTheBrowsersInnerText) {
    // The first case drops title and style and puts a line break between paragraphs. In the
    // second, runs of white space become one blank, decimal 252 and hex FC give the same byte, and
    // an unknown entity stays as written. Later ones keep a lone < as text and do not end a tag at
    // a > inside quotes.
    struct Case {
        const char* page;
        const char* text;
    } cases[] = {
        {"<html><head><title>T</title><style>p{}</style></head><body><p>Eins</p><p>Zwei</p></body></html>",
         "Eins\nZwei"},
        {"<body>A  &amp;\n\n B&nbsp;C &#252; &#xFC; &euro; &unbekannt;</body>",
         "A & B\xA0" "C \xFC \xFC \x80 &unbekannt;"},
        {"<body>x<!-- <b>kommentar</b> -->y<script>var s = '<p>nein</p>';</script>z</body>", "xyz"},
        {"<body>a < b<br>c<img alt=\"Bild > gross\">d</body>", "a < b\ncd"},
        {"<meta charset=\"utf-8\"><body>Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xE4\xB8\x80</body>",
         "Gr\xF6\xDF" "e \x80 ?"},
    };
    // The last case is a UTF-8 page: its text comes back in CP1252, where the euro sign is byte
    // 0x80 and a character without a CP1252 code becomes a question mark.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(viewer::PageText(c.page), c.text);
    }
}

TEST(PageTitle, DecodesOnlyTheSevenGermanEntities) {
    EXPECT_EQ(viewer::PageTitle("<TITLE>&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig; &amp; &eacute;</Title>"),
              "\xC4\xD6\xDC\xE4\xF6\xFC\xDF &amp; &eacute;");
    EXPECT_EQ(viewer::PageTitle("<title>ohne Ende"), "");
    // A title over several lines is one line of the list.
    EXPECT_EQ(viewer::PageTitle("<title>\r\n  TButton.\r\n\tCaption  (Eigenschaft)\n</title>"),
              "TButton. Caption  (Eigenschaft)");
    EXPECT_EQ(viewer::PageTitle("<title>\n\t\n</title>"), "");
    EXPECT_EQ(viewer::PageTitle("<head></head>"), "");
    // The title keeps the encoding of its page: the same entity that gives byte FC above gives the
    // two UTF-8 bytes C3 BC here.
    EXPECT_EQ(viewer::PageTitle("<meta charset=utf-8><title>&uuml;</title>"), "\xC3\xBC");
}

// The cursor remembers document, term and last position between calls. With two hits it goes 0, 1,
// 0, 1; a change of either document or term starts again at 0.
TEST(FindCursor, StepsThroughHitsAndWrapsAround) {
    viewer::FindCursor cursor;
    EXPECT_EQ(cursor.Next("a", "term", 2), 0);
    EXPECT_EQ(cursor.Next("a", "term", 2), 1);
    EXPECT_EQ(cursor.Next("a", "term", 2), 0);  // wraps to the first
    EXPECT_EQ(cursor.Next("a", "term", 2), 1);
    EXPECT_EQ(cursor.Next("a", "other", 2), 0);  // a new term starts from the top
    EXPECT_EQ(cursor.Next("b", "other", 3), 0);  // so does another document
    EXPECT_EQ(cursor.Next("b", "other", 0), -1);
    EXPECT_EQ(cursor.Next("b", "other", 1), 0);
}

TEST(PrintAll, JoinsBodiesWithTheFirstStyleSheetPointedIntoTheHelpFile) {
    viewer::PrintAllDocument doc("/h/x.chm");
    doc.AddTopic("<html><head><title>1</title></head><body class=\"a\">Eins <img src=\"b.gif\"></body></html>");
    // The first topic has no link, so this one supplies the style sheet, its name in lower case in
    // the result. Only src written small with double quotes is pointed into the help file; the two
    // images here stay as written.
    doc.AddTopic("<html><head><LINK REL=\"Stylesheet\" HREF=\"S.css\"></head><BODY>Zwei <IMG SRC=\"c.gif\">"
                 "<img src='d.gif'></BODY></html>");
    // A second style sheet is ignored. Without a closing body tag the text is left out too, but
    // the topic still gets its separator, which is why two follow each other in the result.
    doc.AddTopic("<html><head><link rel=\"stylesheet\" href=\"t.css\"></head><body>Drei</html>");
    // A topic without a body tag adds neither text nor separator.
    doc.AddTopic("<html>ohne Rumpf</html>");
    EXPECT_EQ(doc.Build(),
              "<html><head><link rel=\"stylesheet\" href=\"its:/h/x.chm::s.css\"></head><body>"
              "Eins <img src=\"its:/h/x.chm::b.gif\"><br><hr><br>"
              "Zwei <IMG SRC=\"c.gif\"><img src='d.gif'><br><hr><br>"
              "<br><hr><br>"
              "</body></html>");
    EXPECT_EQ(viewer::PrintAllDocument("/h/x.chm").Build(), "<html><head></head><body></body></html>");
}

TEST(PrintAll, PartsHoldWholeTopicsUnderOneHeadAndJoinToTheWhole) {
    viewer::PrintAllDocument doc("/h/x.chm");
    doc.AddTopic("<html><head><link rel=\"stylesheet\" href=\"s.css\"></head><body>aaaa</body></html>");
    doc.AddTopic("<body>bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb <img src=\"p.gif\"></body>");  // larger than a part
    doc.AddTopic("<body>cc</body>");
    doc.AddTopic("<body>dd</body>");
    const std::string head = "<html><head><link rel=\"stylesheet\" href=\"its:/h/x.chm::s.css\"></head><body>";
    // The limit counts the bodies, not the head, which alone is longer than 32. The first body
    // with its 12-character separator makes 16, the second does not fit beside it and gets a part
    // to itself, and the last two make 14 each, 28 together.
    const std::vector<std::string> parts = doc.BuildParts(32);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], head + "aaaa<br><hr><br></body></html>");
    EXPECT_EQ(parts[1], head + "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb <img src=\"its:/h/x.chm::p.gif\"><br><hr><br></body></html>");
    EXPECT_EQ(parts[2], head + "cc<br><hr><br>dd<br><hr><br></body></html>");
    // Unlimited, it is the one document.
    EXPECT_EQ(doc.BuildParts(std::string::npos), std::vector<std::string>{doc.Build()});
    EXPECT_EQ(viewer::PrintAllDocument("/h/x.chm").BuildParts(32).size(), 1u);
}

TEST_F(Search, PrintAllDocumentOfTheFixture) {
    viewer::HelpFile file;
    ASSERT_TRUE(file.Open(chm_));
    viewer::PrintAllDocument doc(chm_);
    std::vector<std::string> order;
    for (const std::string& entry : catalogue_) {
        std::string page;
        if (file.ReadTopic(entry, &page) != viewer::TopicResult::Ok) continue;
        doc.AddTopic(page);
        order.push_back(entry);
    }
    const std::string text = doc.Build();
    EXPECT_EQ(std::count(order.begin(), order.end(), "/versteckt.html"), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), "/index.html"), 0);
    EXPECT_EQ(text.find("Versteckte"), std::string::npos);
    EXPECT_EQ(text.find("Rahmen"), std::string::npos);
    EXPECT_NE(text.find(" src=\"its:" + chm_ + "::bild.gif\""), std::string::npos);
    EXPECT_EQ(text.find("bgcolor"), std::string::npos);
    // The first page in catalogue order that has a link gives the style sheet.
    const bool seiteFirst = std::find(order.begin(), order.end(), "/seite1.html") <
                            std::find(order.begin(), order.end(), "/zweite.html");
    EXPECT_NE(text.find(seiteFirst ? "href=\"its:" + chm_ + "::stil.css\"" : "href=\"its:" + chm_ + "::zwei.css\""),
              std::string::npos);
    // One separator after every printed body: the pages without a body tag print nothing.
    std::size_t separators = 0;
    for (std::size_t at = 0; (at = text.find("<br><hr><br>", at)) != std::string::npos; ++at) ++separators;
    // This needs a body tag in each topic that was read: a fixture page without one would enter
    // order but add no separator.
    EXPECT_EQ(separators, order.size());
}

}  // namespace
