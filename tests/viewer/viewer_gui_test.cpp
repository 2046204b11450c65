// Vistrel on a private X server: a topic with its style sheet and picture, search with
// highlighting, print-all into a PDF, the hand-over of a second start, the builder's close
// request and the start-up balloon. The windows are the test variant's (the shipped application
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
    Viewer(const std::string& dir, const std::string& name, const std::vector<std::string>& env,
           const std::vector<std::string>& args, const std::string& script = {})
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

// How many pixels of a screenshot have exactly this colour.
long CountColour(const std::string& png, const std::string& colour) {
    const std::string command = "convert '" + png + "' -fill black +opaque '" + colour + "' -fill white -opaque '" +
                                colour + "' -format '%[fx:mean*w*h]' info: 2>/dev/null";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, out)) text = buffer;
        pclose(out);
    }
    return std::atol(text.c_str());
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

TEST_F(ViewerWindow, ASecondStartHandsItsTopicToTheRestoredWindowAndTheBuilderClosesIt) {
    ASSERT_TRUE(display_.StartWindowManager());
    Viewer first(dir_, "first", Quiet(), Args("seite1.html"),
                 "wait-url seite1.html\niconize\nwait-iconized 1\nreport\nsay waiting\nwait-url zweite.html\n"
                 "wait-iconized 0\nreport\nshot handover\n");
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

    // The builder's exit: the running viewer is found and closes.
    setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    EXPECT_TRUE(handover::CloseRunningHelpViewer());
    EXPECT_EQ(first.Wait(10000), 0);
    // With no viewer left there is nobody to close.
    EXPECT_FALSE(handover::CloseRunningHelpViewer());
}

TEST_F(ViewerWindow, TheStartupBalloonPointsAtStartAndAnyKeyClosesIt) {
    ASSERT_TRUE(display_.StartWindowManager());
    Viewer v(dir_, "balloon", env_, Args("seite1.html"),
             "wait-balloon shown\nballoon\nshot balloon\nsay ready\nwait-balloon gone\nballoon\nreport\nclose\n");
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
    EXPECT_EQ(v.Wait(), 0);
    EXPECT_EQ(v.Timeouts(), "");
}

TEST_F(ViewerWindow, TheBalloonStaysWhileTheMouseMovesLittleAndGoesWhenItMovesFar) {
    ASSERT_TRUE(display_.StartWindowManager());
    const std::string xdotool = "DISPLAY=" + display_.Name() + " xdotool ";
    std::system((xdotool + "mousemove 700 600").c_str());
    Viewer v(dir_, "mouse", env_, Args("seite1.html"),
             "wait-balloon shown\nsay near\nwait-balloon pointer 760 650\nballoon\nsay far\nwait-balloon gone\n"
             "balloon\nclose\n");
    ASSERT_EQ(v.Line("near"), "near");
    std::system((xdotool + "mousemove 760 650").c_str());  // 60 and 50 pixels: inside the tolerance of 80
    EXPECT_EQ(v.Line("balloon ").find("none"), std::string::npos) << v.Line("balloon ");
    ASSERT_EQ(v.Line("far"), "far");
    std::system((xdotool + "mousemove 900 650").c_str());  // 200 pixels across
    EXPECT_EQ(v.Line("balloon ", 1), "balloon none mouse");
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
