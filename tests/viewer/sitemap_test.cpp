// The contents tree and the keyword index of a help file: the sitemap pages and where they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/chm_fixture.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/system_records.h"
#include "viewer/search/sitemap.h"

namespace {

// Parses ready-made contents and index pages and checks the resulting nodes and entries by
// position. Topic paths come first, since both parsers turn the links of a sitemap page into such
// paths. The last test builds two real help files, one with and one without these pages, and
// follows the name in the system records to the contents page, which must parse to the same six
// nodes.
const std::string kContents = viewer_test::FixtureContents();
const std::string kIndex = viewer_test::FixtureIndex();

TEST(Sitemap, TopicsAreObjectsOfTheHelpFileOrAddressesOutsideIt) {
    struct Case {
        const char* local;
        const char* folder;
        const char* topic;
    };
    for (const Case& c : {Case{"a.html", "/", "/a.html"}, Case{"sub/b.htm#x", "/", "/sub/b.htm#x"},
                          Case{"../c.html", "/d/", "/c.html"}, Case{"./e.html", "/d/", "/d/e.html"},
                          Case{"/f.html", "/d/", "/f.html"}, Case{"ms-its:x.chm::/g.htm", "/", "/g.htm"},
                          Case{"mk:@MSITStore:C:\\h\\x.chm::h.htm", "/", "/h.htm"},
                          Case{"http://example.org/", "/", "http://example.org/"}, Case{"  i.html \r\n", "/", "/i.html"},
                          Case{"", "/", ""}}) {
        EXPECT_EQ(viewer::SitemapTopic(c.local, c.folder), c.topic) << c.local;
    }
    // Anchor and case go, so two spellings of one topic compare equal.
    EXPECT_EQ(viewer::TopicKey("/Kapitel/A.HTM#teil2"), "/kapitel/a.htm");
}

TEST(Sitemap, ContentsTreeWithFoldersPagesAndTheTopicLookUp) {
    const viewer::ContentsTree tree = viewer::ContentsTree::Parse(kContents, "/toc.hhc");
    const auto& n = tree.Nodes();
    ASSERT_EQ(n.size(), 6u);
    // Roots, children and parent are positions in Nodes, which follows the page from top to
    // bottom: 3 hangs below 2, so the children of 1 are 2 and 4.
    ASSERT_EQ(tree.Roots(), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(n[0].title, "Einf\xC3\xBChrung");
    EXPECT_EQ(n[0].topic, "/seite1.html");
    EXPECT_EQ(n[1].title, "Kapitel \xC3\x9C" "bersicht");  // CP1252 on disk
    EXPECT_EQ(n[1].topic, "");                           // a folder without a page
    EXPECT_EQ(n[1].children, (std::vector<int>{2, 4}));
    EXPECT_EQ(n[2].topic, "/kapitel/A.HTM#teil2");
    // A list opened twice hangs from the node above.
    EXPECT_EQ(n[3].title, "Tief");
    EXPECT_EQ(n[3].parent, 2);
    EXPECT_EQ(n[3].topic, "/tief.html");
    EXPECT_EQ(n[4].topic, "http://example.org/");
    EXPECT_EQ(n[5].parent, -1);
    // The topic shown is found whatever its case and anchor.
    EXPECT_EQ(tree.FindTopic("/kapitel/a.htm"), 2);
    EXPECT_EQ(tree.FindTopic("/ZWEITE.html#oben"), 5);
    EXPECT_EQ(tree.FindTopic("/fehlt.html"), -1);
    EXPECT_TRUE(viewer::ContentsTree::Parse("<html><body>kein Inhalt</body></html>", "/toc.hhc").Empty());
}

TEST(Sitemap, KeywordIndexWithSeveralTopicsSubKeywordsAndTheFilter) {
    const viewer::KeywordIndex index = viewer::KeywordIndex::Parse(kIndex, "/index.hhk");
    const auto& e = index.Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].keyword, "Abbruch");
    EXPECT_EQ(e[0].depth, 0);
    ASSERT_EQ(e[0].topics.size(), 1u);
    EXPECT_EQ(e[0].topics[0].title, "Abbruch");  // one topic: the keyword is its title
    EXPECT_EQ(e[1].keyword, "TPrinter");
    EXPECT_EQ(e[1].depth, 1);
    EXPECT_EQ(e[2].keyword, "Gr\xC3\xB6\xC3\x9F" "e");
    ASSERT_EQ(e[2].topics.size(), 2u);
    EXPECT_EQ(e[2].topics[0].title, "Erste Seite");
    EXPECT_EQ(e[2].topics[0].topic, "/seite1.html");
    EXPECT_EQ(e[2].topics[1].title, "Zweite Seite");
    EXPECT_EQ(e[2].topics[1].topic, "/zweite.html");
    // A keyword without a topic stays in the list.
    EXPECT_TRUE(e[3].topics.empty());
    // The filter: a part of the keyword in either case; a keyword's sub-keywords come with it.
    EXPECT_EQ(index.Filter(""), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(index.Filter("ABB"), (std::vector<int>{0, 1}));
    // A match on a sub-keyword does not bring its parent: entry 0 is missing here, while ABB above
    // brought entry 1, which does not contain it.
    EXPECT_EQ(index.Filter("printer"), (std::vector<int>{1}));
    // The capital umlaut is two UTF-8 bytes and still matches the small one, so folding case in
    // ASCII only would fail here.
    EXPECT_EQ(index.Filter("GR\xC3\x96\xC3\x9F"), (std::vector<int>{2}));
    EXPECT_EQ(index.Filter("zzz"), (std::vector<int>{}));
}

TEST(Sitemap, TheHelpFileNamesItsContentsAndIndex) {
    const std::string dir = viewer_test::WorkDir("sitemap");
    ASSERT_TRUE(viewer_test::BuildHelpFileWithContents(dir, "with.chm"));
    ASSERT_TRUE(viewer_test::BuildHelpFile(dir + "/ohne", "without.chm", viewer_test::FixturePages()));
    viewer::HelpFile with, without;
    ASSERT_TRUE(with.Open(dir + "/with.chm"));
    ASSERT_TRUE(without.Open(dir + "/ohne/without.chm"));
    const viewer::SystemRecords files = viewer::ReadSystemRecords(with);
    EXPECT_EQ(files.contents, "/toc.hhc");
    EXPECT_EQ(files.index, "/index.hhk");
    EXPECT_EQ(files.defaultTopic, "/seite1.html");
    EXPECT_EQ(files.title, "Test");
    std::string page;
    // The recorded name is passed on unchanged, so it must already be in the form ReadObject
    // takes.
    ASSERT_TRUE(with.ReadObject(files.contents, &page));
    EXPECT_EQ(viewer::ContentsTree::Parse(page, files.contents).Nodes().size(), 6u);
    const viewer::SystemRecords none = viewer::ReadSystemRecords(without);
    EXPECT_EQ(none.contents, "");
    EXPECT_EQ(none.index, "");
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
