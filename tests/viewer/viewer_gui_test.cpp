// Vistrel on a private X server under openbox: a topic with its style sheet and picture, search
// with highlighting, print-all into a PDF (in parts, in batch runs, with blanks and umlauts in
// paths), the side pane's tabs, keys and placement, the hand-over of a second start, the builder's
// close request and the start-up balloon with the page drawn again after it. The windows are the test variant's (the shipped application
// with the script driver); the shipped program carries none of it. Screenshots stay under
// build/tests/viewer/screens/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handover/help_viewer.h"
#include "tests/support/commands.h"
#include "tests/support/private_display.h"
#include "tests/viewer/chm_fixture.h"
#include "viewer/chm/help_file.h"

namespace {

using qztest::Output;

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One viewer process (the test variant) with its script, its output in a file. The script's
// "wait-..." lines wait for what the next lines check; one that gives up prints "timeout ...".
class Viewer {
public:
    // cwd: the folder the viewer starts in (the test's own when empty).
    Viewer(const std::string& dir, const std::string& name, const std::vector<std::string>& env,
           const std::vector<std::string>& args, const std::string& script = {}, const std::string& cwd = {})
        : out_(dir + "/" + name + ".out") {
        std::vector<std::string> environment = env;
        if (!script.empty()) {
            const std::string scriptPath = dir + "/" + name + ".script";
            viewer_test::WriteFile(scriptPath, script);
            environment.push_back("QZ_VISTREL_TEST=" + scriptPath);
        }
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            const int err = open((out_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            for (const std::string& e : environment) putenv(strdup(e.c_str()));
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            std::vector<char*> argv{const_cast<char*>(QZ_VISTREL_VARIANT)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(QZ_VISTREL_VARIANT, argv.data());
            _exit(127);
        }
    }
    ~Viewer() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The first output line starting with prefix (after skip earlier ones), waiting up to 90 s
    // (longer than a wait of the script, so that its "timeout" line comes first).
    std::string Line(const std::string& prefix, int skip = 0, int timeoutMs = 90000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            std::istringstream in(ReadAll(out_));
            int seen = 0;
            for (std::string line; std::getline(in, line);)
                if (line.compare(0, prefix.size(), prefix) == 0 && seen++ == skip) return line;
            if (exited_ || Exited()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string all = ReadAll(out_);
        std::istringstream in(all);
        int seen = 0;
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, prefix.size(), prefix) == 0 && seen++ == skip) return line;
        ADD_FAILURE() << "waited " << (exited_ ? "until the viewer ended" : std::to_string(timeoutMs) + " ms")
                      << " for line " << skip + 1 << " starting \"" << prefix << "\"; the viewer said:\n" << all;
        return {};
    }
    std::string Output() const { return ReadAll(out_); }
    std::string Errors() const { return ReadAll(out_ + ".err"); }
    // The script's waits that gave up, one "timeout <command>: saw <what>" line each.
    std::string Timeouts() const {
        std::istringstream in(ReadAll(out_));
        std::string all;
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 8, "timeout ") == 0) all += line + "\n";
        return all;
    }
    bool Exited() {
        if (exited_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return exited_;
    }
    // Waits for the end; the exit status, or -1 when it did not end in time.
    int Wait(int timeoutMs = 90000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Exited() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return exited_ ? status_ : -1;
    }

private:
    std::string out_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

// A rectangle of a screenshot.
struct Area {
    int x, y, w, h;
};

// How many pixels of a screenshot (or of an area of it) have exactly this colour.
long CountColour(const std::string& png, const std::string& colour, const Area* area = nullptr) {
    const std::string crop =
        area ? " -crop " + std::to_string(area->w) + "x" + std::to_string(area->h) + "+" + std::to_string(area->x) + "+" +
                   std::to_string(area->y) + " +repage"
             : "";
    const std::string command = "convert '" + png + "'" + crop + " -fill black +opaque '" + colour +
                                "' -fill white -opaque '" + colour + "' -format '%[fx:mean*w*h]' info: 2>/dev/null";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, out)) text = buffer;
        pclose(out);
    }
    return std::atol(text.c_str());
}
long CountColour(const std::string& png, const std::string& colour, const Area& area) {
    return CountColour(png, colour, &area);
}

// The part of a balloon's lower half that lies over the page ("pane X Y W H" of the script).
Area BelowBalloon(int x, int y, int w, int h, const std::string& pane) {
    int px = 0, py = 0, pw = 0, ph = 0;
    if (std::sscanf(pane.c_str(), "pane %d %d %d %d", &px, &py, &pw, &ph) != 4) return {0, 0, 0, 0};
    const int left = std::max(x + 10, px + 2), top = std::max(y + h / 2, py + 2);
    const int right = std::min(x + w - 10, px + pw - 2), bottom = std::min(y + h - 4, py + ph - 2);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Takes screenshots of the display into png until seen() holds, for up to 20 s.
template <typename Seen>
bool PollScreen(const std::string& display, const std::string& png, Seen seen) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    do {
        if (std::system(("DISPLAY=" + display + " import -window root '" + png + "' 2>/dev/null").c_str()) == 0 && seen())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (Clock::now() < end);
    return false;
}

// The text of a PDF as pdftotext reads it (UTF-8).
std::string PdfText(const std::string& pdf) {
    std::string text;
    if (FILE* out = popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        pclose(out);
    }
    return text;
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        // Under a window manager, as on a desktop (openbox draws no compositing: what a popup
        // covered must be painted again by the windows below).
        ASSERT_TRUE(display_.StartWindowManager()) << "openbox did not start";
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = std::string(QZ_BINARY_DIR) + "/tests/viewer/screens/" + test;
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
        // The runtime folder holds the viewer's socket, whose path must stay short.
        char run[] = "/tmp/qzviewer-XXXXXX";
        ASSERT_NE(mkdtemp(run), nullptr);
        run_ = run;
        ASSERT_TRUE(viewer_test::BuildHelpFile(dir_ + "/help", "test.chm", viewer_test::FixturePages()));
        chm_ = dir_ + "/help/test.chm";
        env_ = {"DISPLAY=" + display_.Name(), "NO_AT_BRIDGE=1", "GTK_THEME=Adwaita", "XDG_CONFIG_HOME=" + dir_ + "/config",
                "XDG_RUNTIME_DIR=" + run_, "QZ_VISTREL_SHOTS=" + dir_};
    }
    void TearDown() override { std::system(("rm -rf '" + run_ + "'").c_str()); }
    std::vector<std::string> Quiet() const {
        std::vector<std::string> env = env_;
        env.push_back("VISTREL_NO_BALLOON=1");
        return env;
    }
    std::vector<std::string> Args(const std::string& topic) const {
        return {"-titel", "Hilfe", "-chmfile", chm_, "-htmlfile", topic, "-startfile", "seite1.html"};
    }

    qztest::PrivateDisplay display_;
    std::string dir_, chm_, run_;
    std::vector<std::string> env_;
};

TEST_F(ViewerWindow, ShowsTheTopicWithItsStyleSheetAndPicture) {
    // The page has painted once its heading and picture are on the screen.
    Viewer v(dir_, "topic", Quiet(), Args("seite1.html"),
             "wait-url seite1.html\nwait-colour #0000C0 101\nwait-colour #FF0000 1\nreport\nshot topic\nclose\n");
    EXPECT_EQ(v.Line("url "), "url its:" + chm_ + "::seite1.html");
    EXPECT_EQ(v.Line("title "), "title Hilfe");
    EXPECT_EQ(v.Line("back "), "back 0 forward 0");  // nothing to go back to yet
    EXPECT_EQ(v.Line("searchpane "), "searchpane 0");
    ASSERT_EQ(v.Line("shot "), "shot " + dir_ + "/topic.png");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "") << "waited for the page's blue heading and red picture";
    // The heading in the style sheet's blue, the picture's red.
    EXPECT_GT(CountColour(dir_ + "/topic.png", "#0000C0"), 100) << v.Timeouts();
    EXPECT_GT(CountColour(dir_ + "/topic.png", "#FF0000"), 0) << v.Timeouts();
}

TEST_F(ViewerWindow, AMissingTopicIsSaidInGerman) {
    Viewer v(dir_, "missing", Quiet(), Args("fehlt.html"), "wait-url fehlt.html\nwait-text nicht enthalten\npagetext\nclose\n");
    EXPECT_EQ(v.Line("pagetext "),
              "pagetext Thema nicht gefunden  Das Thema \xE2\x80\x9E/fehlt.html\xE2\x80\x9C ist in dieser Hilfe-Datei "
              "nicht enthalten.");
    EXPECT_EQ(v.Wait(), 0);
}

TEST_F(ViewerWindow, PathsAndTitlesWithUmlautsWhateverTheLocale) {
    // Command-line text is UTF-8 on Linux, also where the locale says nothing of it.
    const std::string folder = dir_ + "/\xC3\xBCmlaut";
    const std::string chm = folder + "/gr\xC3\xB6\xC3\x9F" "e.chm";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" + chm_ + "' '" + chm + "'").c_str()), 0);
    std::vector<std::string> env = Quiet();
    env.insert(env.end(), {"LC_ALL=C", "LANG=C"});
    Viewer v(dir_, "umlaut", env,
             {"-titel", "Gr\xC3\xB6\xC3\x9F" "e Hilfe", "-chmfile", chm, "-htmlfile", "seite1.html"},
             "wait-url seite1.html\nreport\nclose\n");
    EXPECT_EQ(v.Line("url "), "url its:" + chm + "::seite1.html") << ReadAll(dir_ + "/umlaut.out.err");
    EXPECT_EQ(v.Line("title "), "title Gr\xC3\xB6\xC3\x9F" "e Hilfe");
    EXPECT_EQ(v.Wait(), 0);
}

TEST_F(ViewerWindow, TheSidePaneShowsContentsIndexAndSearch) {
    ASSERT_TRUE(viewer_test::BuildHelpFileWithContents(dir_ + "/toc", "toc.chm"));
    const std::string chm = dir_ + "/toc/toc.chm";
    const std::string xdotool = "DISPLAY=" + display_.Name() + " xdotool ";
    Viewer v(dir_, "side", Quiet(), {"-titel", "Hilfe", "-chmfile", chm, "-htmlfile", "seite1.html"},
             // The contents: the topic shown stands selected; a click on another shows it.
             "wait-url seite1.html\nreport\ntoolbar 0xFF06\nwait-searchpane 1\nwait-tree Einf\xC3\xBChrung\ntree\n"
             "wait-colour #0000C0 100\nshot contents\ntree-click Zweite\nwait-url zweite.html\ntree\n"
             // The index: the filter, a keyword of two topics asks which.
             "side index\nfilter gr\xC3\xB6\nkeywords\nshot index\nkeyword 0\nwait-url seite1.html\n"
             "filter\nkeywords\n"
             // The search, as before.
             "side search\nsearch Dateien\nshot search\n"
             // Keys: zoom and find in the page.
             "say keys\nwait-zoom 1.5625\nsay smaller\nwait-zoom 1\nsay find\nwait-found 1\n"
             "openfile " + chm_ + "\nwait-url seite1.html\nreport\nclose\n");
    EXPECT_EQ(v.Line("tabs "), "tabs 3 contents-button 1");
    EXPECT_EQ(v.Line("tree "), "tree roots 3 selected Einf\xC3\xBChrung");
    EXPECT_EQ(v.Line("tree ", 1), "tree roots 3 selected Zweite");
    EXPECT_EQ(v.Line("keywords "), "keywords 1 | Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(v.Line("choose "), "choose Gr\xC3\xB6\xC3\x9F" "e: Erste Seite|Zweite Seite");
    EXPECT_EQ(v.Line("keywords ", 1), "keywords 4 | Abbruch |     TPrinter | Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(v.Line("hits "), "hits 2");
    ASSERT_EQ(v.Line("keys"), "keys");
    std::system((xdotool + "key ctrl+plus ctrl+plus").c_str());
    ASSERT_EQ(v.Line("smaller"), "smaller");
    std::system((xdotool + "key ctrl+minus ctrl+0").c_str());
    ASSERT_EQ(v.Line("find"), "find");
    std::system((xdotool + "key ctrl+f").c_str());
    std::system((xdotool + "sleep 1 type --delay 30 'das Bild'").c_str());
    std::system((xdotool + "key Return").c_str());
    // Ctrl+O's work: another help file, without contents, opens at its first topic.
    EXPECT_EQ(v.Line("opened "), "opened 1");
    EXPECT_EQ(v.Line("tabs ", 1), "tabs 0 contents-button 0");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
}

// Debian's lcl.chm (lazarus-doc-2.2, 20,112 topics), written by another help compiler: the three
// tabs on a large real help file, kept as screenshots lcl-inhalt.png, lcl-index.png, lcl-suchen.png.
TEST_F(ViewerWindow, TheThreeTabsOnALargeRealHelpFile) {
    std::string lcl = Output("dpkg -L lazarus-doc-2.2 2>/dev/null | grep '/lcl\\.chm$' | head -1");
    if (!lcl.empty() && lcl.back() == '\n') lcl.pop_back();
    if (lcl.empty()) GTEST_SKIP() << "lazarus-doc-2.2 is not installed (bench/viewer.sh installs it)";
    Viewer v(dir_, "lcl", Quiet(), {"-titel", "LCL", "-chmfile", lcl, "-htmlfile", "index.html"},
             "wait-url index.html\nwait-colour #000000 100\ntoolbar 0xFF06\nwait-searchpane 1\ntree\nshot lcl-inhalt\n"
             "side index\nkeywords\nfilter caption\nkeywords\nshot lcl-index\n"
             "side search\nsearch tbitbtn\nshot lcl-suchen\nclose\n");
    EXPECT_EQ(v.Line("tree "), "tree roots 4 selected -");
    EXPECT_EQ(v.Line("keywords ").substr(0, 15), "keywords 46078 ") << v.Line("keywords ");
    // Every keyword holding "caption" in any case, each with its sub-keywords.
    EXPECT_EQ(v.Line("keywords ", 1), "keywords 376 | ActiveCaption |     TCDColorPalette | assign(Variant):TCaption operator");
    EXPECT_EQ(v.Line("hits "), "hits 42");
    const char* const shots[] = {"lcl-inhalt", "lcl-index", "lcl-suchen"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.Line("shot ", i), "shot " + dir_ + "/" + shots[i] + ".png");
    EXPECT_EQ(v.Wait(60000), 0);
    EXPECT_EQ(v.Timeouts(), "");
}

TEST_F(ViewerWindow, APlainHelpFileArgumentOpensItAtItsFirstTopic) {
    Viewer v(dir_, "plain", Quiet(), {chm_}, "wait-url seite1.html\nreport\nclose\n");
    EXPECT_EQ(v.Line("url "), "url its:" + chm_ + "::/seite1.html");
    EXPECT_EQ(v.Line("title "), "title Test");  // the help file's own
    EXPECT_EQ(v.Line("tabs "), "tabs 0 contents-button 0");
    EXPECT_EQ(v.Wait(), 0);
}

TEST_F(ViewerWindow, SearchListsTitlesHighlightsAndStepsThroughTheHits) {
    Viewer v(dir_, "search", Quiet(), Args("kapitel/a.htm"),
             "wait-url kapitel/a.htm\ntoolbar 0xFF04\nwait-searchpane 1\nsearch ab\nsearch zzqqzz\nsearch Größe\n"
             "open 0\nopen 0\nopen 0\nwait-colour #00008B 201\nshot search\nsearch dateien\n"
             "compare Größe Dateien Übersicht geheimklasse Anhang vorher nachher Versteckte Seite Erste\n"
             "toolbar 0xFF00\nwait-url seite1.html\nwait-searchpane 0\nreport\nclose\n");
    EXPECT_EQ(v.Line("message "), "message Mindestens drei Zeichen bitte!");
    EXPECT_EQ(v.Line("message ", 1), "message Begriff nicht gefunden!");
    EXPECT_EQ(v.Line("hits ", 2), "hits 1");
    EXPECT_EQ(v.Line("hit ", 0), "hit Erste Seite \xC3\x9C" "bersicht");
    // Two occurrences: the first, the second, the first again.
    EXPECT_EQ(v.Line("highlight ", 0), "highlight 2 0");
    EXPECT_EQ(v.Line("highlight ", 1), "highlight 2 1");
    EXPECT_EQ(v.Line("highlight ", 2), "highlight 2 0");
    ASSERT_EQ(v.Line("shot "), "shot " + dir_ + "/search.png");
    // The hidden pane's inner text and our own page text agree on every term and page.
    const std::string compare = v.Line("compare same");
    EXPECT_NE(compare.find(" differ 0"), std::string::npos) << v.Output();
    // Start closes the search pane.
    EXPECT_EQ(v.Line("searchpane "), "searchpane 0");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
    EXPECT_GT(CountColour(dir_ + "/search.png", "#00008B"), 200) << v.Timeouts();  // darkblue behind the hits
}

TEST_F(ViewerWindow, PrintAllWritesEveryVisibleTopicIntoAPdf) {
    const std::string pdf = dir_ + "/alles.pdf";
    std::vector<std::string> args = Args("seite1.html");
    args.insert(args.end(), {"-pdf", pdf});
    Viewer v(dir_, "print", Quiet(), args, "wait-url seite1.html\nprintall\nwait-url seite1.html\nreport\nclose\n");
    EXPECT_EQ(v.Line("printed "), "printed 1");
    // Back on the topic after printing.
    EXPECT_EQ(v.Line("url "), "url its:" + chm_ + "::seite1.html");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
    const std::string bytes = ReadAll(pdf);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // Every visible topic's text is on paper, hidden ones are not.
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Gr\xC3\xB6\xC3\x9F" "e der Dateien"), std::string::npos) << text;
    EXPECT_NE(text.find("Anhang mit Dateien"), std::string::npos);
    EXPECT_NE(text.find("Noch eine Seite"), std::string::npos);
    // The page with a zero byte ends before its "</body>": its body is empty.
    EXPECT_EQ(text.find("vorher"), std::string::npos);
    EXPECT_EQ(text.find("Versteckte"), std::string::npos);
    EXPECT_EQ(text.find("Rahmen"), std::string::npos);

    // The batch form: print everything at start and end.
    const std::string batch = dir_ + "/batch.pdf";
    std::vector<std::string> batchArgs = Args("seite1.html");
    batchArgs.insert(batchArgs.end(), {"-pdf", batch, "-printall"});
    Viewer b(dir_, "batch", Quiet(), batchArgs);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(ReadAll(batch).substr(0, 5), "%PDF-");
    // Also without a topic to show first: the first page fails to load, printing goes on.
    const std::string untitled = dir_ + "/batch-without-topic.pdf";
    Viewer c(dir_, "batch-without-topic", Quiet(), {"-titel", "Hilfe", "-chmfile", chm_, "-pdf", untitled, "-printall"});
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_EQ(ReadAll(untitled).substr(0, 5), "%PDF-");
}

// A copy of the fixture with 256 bytes spoilt where reading it leaves a topic unreadable while
// the file still opens and lists its topics (found by trying, the compiled layout is chmcmd's).
bool SpoilATopic(const std::string& from, const std::string& to, std::string* spoilt) {
    const std::string bytes = ReadAll(from);
    for (std::size_t at = bytes.size() / 2; at + 256 < bytes.size(); at += 64) {
        std::string copy = bytes;
        for (std::size_t i = at; i < at + 256; ++i) copy[i] = '\x55';
        viewer_test::WriteFile(to, copy);
        viewer::HelpFile file;
        std::vector<std::string> catalogue;
        if (!file.Open(to) || file.ListTopics(&catalogue) != viewer::CatalogueResult::Ok) continue;
        for (const std::string& entry : catalogue) {
            std::string page;
            if (file.ReadTopic(entry, &page) == viewer::TopicResult::Unreadable) {
                *spoilt = entry;
                return true;
            }
        }
    }
    return false;
}

TEST_F(ViewerWindow, BatchPrintAllReportsOnStderrAndEndsZeroOnlyWhenEveryTopicIsPrinted) {
    struct Case {
        const char* name;
        bool spoilTopic;  // else the header: the file does not open at all
    };
    for (const Case& c : {Case{"header", false}, Case{"topic", true}}) {
        SCOPED_TRACE(c.name);
        const std::string chm = dir_ + "/" + c.name + ".chm", pdf = dir_ + "/" + c.name + ".pdf";
        std::string spoilt;
        if (c.spoilTopic) {
            ASSERT_TRUE(SpoilATopic(chm_, chm, &spoilt));
        } else {
            std::string bytes = ReadAll(chm_);
            bytes.replace(0, 4, "XXXX");
            viewer_test::WriteFile(chm, bytes);
        }
        Viewer v(dir_, c.name, Quiet(), {"-titel", "Hilfe", "-chmfile", chm, "-pdf", pdf, "-printall"});
        // No box waits for a click: the run ends, and not with 0.
        EXPECT_EQ(v.Wait(60000), 1) << v.Errors();
        if (c.spoilTopic) {
            EXPECT_NE(v.Errors().find("Thema nicht lesbar, nicht gedruckt: " + spoilt), std::string::npos) << v.Errors();
            // The rest is printed all the same.
            EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
        } else {
            EXPECT_NE(v.Errors().find("   *** ERROR ***"), std::string::npos) << v.Errors();
            EXPECT_EQ(ReadAll(pdf), "");
        }
        EXPECT_NE(v.Errors().find("Nicht alle Themen wurden gedruckt: " + pdf), std::string::npos) << v.Errors();
    }
}

TEST_F(ViewerWindow, BatchPrintAllWithABlankInThePathAndARelativePdf) {
    const std::string folder = dir_ + "/mit blank";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" + chm_ + "' '" + folder + "/Test Help.chm'").c_str()), 0);
    Viewer v(dir_, "blank", Quiet(), {"-titel", "Hilfe", "-chmfile", folder + "/Test Help.chm", "-pdf", "o.pdf", "-printall"},
             {}, folder);
    EXPECT_EQ(v.Wait(60000), 0) << v.Errors();
    EXPECT_NE(PdfText(folder + "/o.pdf").find("Anhang mit Dateien"), std::string::npos) << v.Errors();
    // In the window as well: printed, and back on the topic.
    Viewer w(dir_, "blank-window", Quiet(),
             {"-titel", "Hilfe", "-chmfile", folder + "/Test Help.chm", "-htmlfile", "seite1.html", "-pdf", "w.pdf"},
             "wait-url seite1.html\nprintall\nreport\nclose\n", folder);
    EXPECT_EQ(w.Line("printed "), "printed 1");
    EXPECT_EQ(w.Wait(60000), 0);
    EXPECT_NE(PdfText(folder + "/w.pdf").find("Anhang mit Dateien"), std::string::npos) << w.Errors();
}

TEST_F(ViewerWindow, ALargeHelpFileIsPrintedInPartsJoinedIntoOnePdf) {
    // Two topics, each with more markup than one part holds (a comment prints nothing): two
    // parts, one PDF with both.
    const std::string filler = "<!--" + std::string(3u << 20, 'x') + "-->";
    const std::vector<viewer_test::FixturePage> pages = {
        {"eins.html", "<html><head><title>Eins</title></head><body>" + filler + "<p>Teil eins</p></body></html>"},
        {"zwei.html", "<html><head><title>Zwei</title></head><body>" + filler + "<p>Teil zwei</p></body></html>"},
    };
    ASSERT_TRUE(viewer_test::BuildHelpFile(dir_ + "/large", "large.chm", pages, "eins.html"));
    const std::string pdf = dir_ + "/large.pdf";
    Viewer v(dir_, "large", Quiet(), {"-titel", "Hilfe", "-chmfile", dir_ + "/large/large.chm", "-pdf", pdf, "-printall"});
    EXPECT_EQ(v.Wait(120000), 0) << v.Errors();
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Teil eins"), std::string::npos) << text;
    EXPECT_NE(text.find("Teil zwei"), std::string::npos) << text;
    EXPECT_EQ(Output("pdfinfo '" + pdf + "' | grep '^Pages:' | tr -s ' '"), "Pages: 2\n");
    // No part is left beside it.
    EXPECT_EQ(Output("ls -a '" + dir_ + "' | grep -c qzpatch"), "0\n");
}

TEST_F(ViewerWindow, ASecondStartHandsItsTopicToTheRestoredWindowAndTheBuilderClosesIt) {
    Viewer first(dir_, "first", Quiet(), Args("seite1.html"),
                 "wait-url seite1.html\niconize\nwait-iconized 1\nreport\nsay waiting\nwait-url zweite.html\n"
                 "wait-iconized 0\nreport\nshot handover\nwait-file " + dir_ + "/counted\niconize\nwait-iconized 1\n"
                 "say again\nwait-iconized 0\nreport\n");
    ASSERT_EQ(first.Line("iconized "), "iconized 1");
    ASSERT_EQ(first.Line("waiting"), "waiting");

    // The second start ends at once, without a window, and the first shows its topic.
    Viewer second(dir_, "second", env_, Args("zweite.html"));
    EXPECT_EQ(second.Wait(10000), 0);
    EXPECT_EQ(first.Line("url ", 1), "url its:" + chm_ + "::zweite.html");
    EXPECT_EQ(first.Line("iconized ", 1), "iconized 0");  // restored
    EXPECT_EQ(first.Line("title "), "title Hilfe");
    EXPECT_EQ(first.Line("shot "), "shot " + dir_ + "/handover.png");
    EXPECT_EQ(first.Timeouts(), "");
    // One viewer window on the screen.
    EXPECT_EQ(Output("DISPLAY=" + display_.Name() + " xdotool search --onlyvisible --name '^Hilfe$' | wc -l"), "1\n");
    // A start without a topic brings the viewer back as well.
    viewer_test::WriteFile(dir_ + "/counted", "1");
    ASSERT_EQ(first.Line("again"), "again");
    Viewer third(dir_, "third", env_, {});
    EXPECT_EQ(third.Wait(10000), 0);
    EXPECT_EQ(first.Line("iconized ", 2), "iconized 0");
    EXPECT_EQ(first.Timeouts(), "");

    // The builder's exit: the running viewer is found and closes.
    setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("DISPLAY", display_.Name().c_str(), 1);  // the builder runs on the viewer's display
    EXPECT_TRUE(handover::CloseRunningHelpViewer());
    EXPECT_EQ(first.Wait(10000), 0);
    // With no viewer left there is nobody to close.
    EXPECT_FALSE(handover::CloseRunningHelpViewer());
}

// The frame of the window of that title as the window manager placed it: "X=.. Y=.. WIDTH=.. HEIGHT=..".
std::string FrameOf(const std::string& display, const std::string& title) {
    return Output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                  "$' getwindowgeometry --shell %@ 2>/dev/null | grep -v -e WINDOW -e SCREEN | tr '\\n' ' '");
}

bool ParseFrame(const std::string& shell, int* x, int* y, int* w, int* h) {
    return std::sscanf(shell.c_str(), "X=%d Y=%d WIDTH=%d HEIGHT=%d", x, y, w, h) == 4;
}

TEST_F(ViewerWindow, EnterSearchesEscapeClosesAndThePlacementComesBack) {
    const std::string xdotool = "DISPLAY=" + display_.Name() + " xdotool ";
    // A first start opens centred on the screen.
    Viewer first(dir_, "first", Quiet(), Args("kapitel/a.htm"),
                 "wait-url kapitel/a.htm\ntoolbar 0xFF04\nwait-searchpane 1\nsay typing\nwait-results\nresults\n");
    int x = 0, y = 0, w = 0, h = 0;
    const auto centred = [&] {
        return ParseFrame(FrameOf(display_.Name(), "Hilfe"), &x, &y, &w, &h) && std::abs(x - (1280 - w) / 2) < 40 &&
               std::abs(y - (1024 - h) / 2) < 60;
    };
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!centred() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(centred()) << "not centred: " << FrameOf(display_.Name(), "Hilfe");
    // Enter in the search box searches.
    ASSERT_EQ(first.Line("typing"), "typing");
    std::system((xdotool + "type --delay 30 dateien && " + xdotool + "key Return").c_str());
    EXPECT_EQ(first.Line("hits "), "hits 2") << first.Output();
    // Moved, then closed with Esc.
    std::system((xdotool + "search --onlyvisible --name '^Hilfe$' windowmove %@ 120 90").c_str());
    const auto moved = [&] { return ParseFrame(FrameOf(display_.Name(), "Hilfe"), &x, &y, &w, &h) && x < 200; };
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!moved() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string placed = FrameOf(display_.Name(), "Hilfe");
    std::system((xdotool + "key Escape").c_str());
    EXPECT_EQ(first.Wait(), 0) << "Esc did not close the window";

    // The next start comes back where the window was.
    Viewer second(dir_, "second", Quiet(), Args("seite1.html"), "wait-url seite1.html\nsay shown\nwait-file " + dir_ + "/seen\nclose\n");
    ASSERT_EQ(second.Line("shown"), "shown");
    const auto back = Clock::now() + std::chrono::seconds(20);
    while (FrameOf(display_.Name(), "Hilfe") != placed && Clock::now() < back)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(FrameOf(display_.Name(), "Hilfe"), placed);
    viewer_test::WriteFile(dir_ + "/seen", "seen");
    EXPECT_EQ(second.Wait(), 0);
}

TEST_F(ViewerWindow, TheStartupBalloonPointsAtStartAndAnyKeyClosesItLeavingThePageDrawn) {
    const std::string seen = dir_ + "/seen";
    Viewer v(dir_, "balloon", env_, Args("seite1.html"),
             "wait-balloon shown\nballoon\npane\nshot balloon\nsay ready\nwait-balloon gone\nballoon\nwait-file " + seen +
                 "\nclose\n");
    const std::string shape = v.Line("balloon ");
    int x = 0, y = 0, w = 0, h = 0, tipX = 0, tipY = 0;
    char side[16] = {};
    ASSERT_EQ(std::sscanf(shape.c_str(), "balloon %d %d %d %d %15s tip %d %d", &x, &y, &w, &h, side, &tipX, &tipY), 7)
        << shape;
    EXPECT_STREQ(side, "top");  // the Start button lies in the upper half of the screen
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1280);
    EXPECT_LE(y + h, 1024);
    EXPECT_EQ(tipY, y + 1);
    ASSERT_EQ(v.Line("ready"), "ready");
    std::system(("DISPLAY=" + display_.Name() + " xdotool key a").c_str());
    EXPECT_EQ(v.Line("balloon ", 1), "balloon none key");
    // The page below the balloon's body is drawn again: white, none of the window's grey (an X
    // server without compositing keeps no picture of what the balloon covered).
    const Area below = BelowBalloon(x, y, w, h, v.Line("pane "));
    ASSERT_GT(below.w * below.h, 1000) << v.Line("pane ");
    const std::string after = dir_ + "/after-balloon.png";
    PollScreen(display_.Name(), after, [&] { return CountColour(after, "#F1F0EE", below) == 0; });
    EXPECT_EQ(CountColour(after, "#F1F0EE", below), 0) << "grey pixels left where the balloon was, see " << after;
    EXPECT_GT(CountColour(after, "#FFFFFF", below), below.w * below.h / 2);
    viewer_test::WriteFile(seen, "seen");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
}

TEST_F(ViewerWindow, TheBalloonStaysWhileTheMouseMovesLittleAndGoesWhenItMovesFar) {
    const std::string xdotool = "DISPLAY=" + display_.Name() + " xdotool ";
    const std::string seen = dir_ + "/seen";
    std::system((xdotool + "mousemove 700 600").c_str());
    Viewer v(dir_, "mouse", env_, Args("seite1.html"),
             "wait-balloon shown\npane\nsay near\nwait-balloon pointer 760 650\nballoon\nsay far\nwait-balloon gone\n"
             "balloon\nwait-file " + seen + "\nclose\n");
    ASSERT_EQ(v.Line("near"), "near");
    std::system((xdotool + "mousemove 760 650").c_str());  // 60 and 50 pixels: inside the tolerance of 80
    const std::string shape = v.Line("balloon ");
    EXPECT_EQ(shape.find("none"), std::string::npos) << shape;
    ASSERT_EQ(v.Line("far"), "far");
    std::system((xdotool + "mousemove 900 650").c_str());  // 200 pixels across
    EXPECT_EQ(v.Line("balloon ", 1), "balloon none mouse");
    // The page it covered is drawn again.
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(shape.c_str(), "balloon %d %d %d %d", &x, &y, &w, &h), 4) << shape;
    const Area below = BelowBalloon(x, y, w, h, v.Line("pane "));
    ASSERT_GT(below.w * below.h, 1000) << v.Line("pane ");
    const std::string after = dir_ + "/after-balloon.png";
    PollScreen(display_.Name(), after, [&] { return CountColour(after, "#F1F0EE", below) == 0; });
    EXPECT_EQ(CountColour(after, "#F1F0EE", below), 0) << "grey pixels left where the balloon was, see " << after;
    viewer_test::WriteFile(seen, "seen");
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
}

// The shipped viewer (and its Windows build, where made) holds no script driver and reads none of
// the test variant's variables.
TEST(ShippedViewer, CarriesNoTestDriverAndReadsNoTestVariables) {
    for (const std::string& program : {std::string(QZ_VISTREL), std::string(QZ_WINDOWS_VISTREL)}) {
        const std::string bytes = ReadAll(program);
        if (bytes.empty() && program != QZ_VISTREL) continue;  // no Windows build here
        ASSERT_FALSE(bytes.empty()) << program;
        for (const char* text : {"QZ_VISTREL_TEST", "QZ_VISTREL_SHOTS", "VISTREL_NO_BALLOON", "CTestDriver",
                                 "wait-colour", "import -window"})
            EXPECT_EQ(bytes.find(text), std::string::npos) << program << " contains \"" << text << "\"";
    }
    // The variant does carry them, so the search above would see them.
    EXPECT_NE(ReadAll(QZ_VISTREL_VARIANT).find("QZ_VISTREL_TEST"), std::string::npos);
}

}  // namespace
