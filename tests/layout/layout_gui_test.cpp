// The layout demo dialog on a private X server: geometry after resizing, shrinking, showing a
// hidden group, dragging the splitter and the size grip, and the placement on the next start.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/accessible_tree.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/private_display.h"

namespace {

using qztest::PrivateDisplay;

// The demo's control ids.
const std::string kNameLabel = "100", kName = "101", kFirst = "103", kSecond = "104", kPath = "105",
                  kList = "110", kText = "111", kExtraLabel = "120", kExtra = "121", kMore = "130",
                  kClose = "131";

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

struct Stage {
    Box window;
    int clientW = 0, clientH = 0, minW = 0, minH = 0, pages = 0;
    std::map<std::string, Box> items;
};

using Report = std::map<std::string, Stage>;

// The test's screenshots and settings, in the build folder, where they stay for a look afterwards.
std::string Folder(const std::string& test) {
    const std::string screens = std::string(QZ_BINARY_DIR) + "/tests/layout/screens";
    (void)platform::CreateFolder(screens);
    const std::string dir = screens + "/" + test;
    qztest::RemoveTree(dir);
    EXPECT_EQ(platform::CreateFolder(dir), platform::kOk) << dir;
    return dir;
}

Report RunDemo(const std::string& display, const std::string& dir, const std::string& mode,
               std::string* messages) {
    const std::string command = "DISPLAY=" + display + " NO_AT_BRIDGE=1 GTK_THEME=Adwaita '" + QZ_LAYOUT_DEMO +
                                "' --config '" + dir + "/demo.ini' --out '" + dir + "' " + mode + " 2>/dev/null";
    Report report;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return report;
    char line[512];
    Stage* stage = nullptr;
    while (std::fgets(line, sizeof line, out)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "stage") {
            std::string name;
            in >> name;
            stage = &report[name];
        } else if (word == "message" && messages) {
            *messages += line;
        } else if (stage && word == "window") {
            in >> stage->window.x >> stage->window.y >> stage->window.w >> stage->window.h;
        } else if (stage && word == "client") {
            in >> stage->clientW >> stage->clientH;
        } else if (stage && word == "pages") {
            in >> stage->pages;
        } else if (stage && word == "min") {
            in >> stage->minW >> stage->minH;
        } else if (stage && word == "item") {
            std::string id;
            int shown = 0;
            Box b;
            in >> id >> b.x >> b.y >> b.w >> b.h >> shown;
            b.shown = shown != 0;
            stage->items[id] = b;
        }
    }
    pclose(out);
    return report;
}

class LayoutDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        dir_ = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        report_ = RunDemo(display_.Name(), dir_, "", &messages_);
        for (const char* stage : {"initial", "resized", "shrunk", "shown", "dragged", "gripped"})
            ASSERT_EQ(report_.count(stage), 1u) << "missing stage " << stage;
        EXPECT_EQ(messages_, "");
    }

    PrivateDisplay display_;
    std::string dir_;
    std::string messages_;
    Report report_;
};

// Every shown item lies inside the client area and the items of a column do not overlap.
void ExpectTidy(const Stage& s) {
    for (const auto& [id, b] : s.items) {
        if (!b.shown) continue;
        SCOPED_TRACE(id);
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.right(), s.clientW);
        EXPECT_LE(b.bottom(), s.clientH);
    }
    const auto& it = s.items;
    EXPECT_LE(it.at(kName).bottom(), it.at(kFirst).y);
    EXPECT_LE(it.at(kFirst).bottom(), it.at(kSecond).y);
    EXPECT_LT(it.at(kSecond).bottom(), it.at(kPath).y);  // the line lies between
    EXPECT_LT(it.at(kPath).bottom(), it.at(kList).y);    // frame bottom and captioned line
    EXPECT_LE(it.at(kList).right(), it.at("splitter").x);
    EXPECT_LE(it.at("splitter").right(), it.at(kText).x);
    EXPECT_LT(it.at(kList).bottom(), it.at(kMore).y);
    EXPECT_LE(it.at(kMore).right(), it.at(kClose).x);
}

TEST_F(LayoutDemo, ItemsFollowTheWindowAsItGrows) {
    const Stage& first = report_.at("initial");
    EXPECT_EQ(first.window.w, first.minW);
    EXPECT_EQ(first.window.h, first.minH);
    // A first start centres the window on the 1280 x 1024 screen.
    EXPECT_NEAR(first.window.x, (1280 - first.window.w) / 2, 1);
    EXPECT_NEAR(first.window.y, (1024 - first.window.h) / 2, 1);
    ExpectTidy(first);

    const Stage& big = report_.at("resized");
    EXPECT_EQ(big.window.w, 760);
    EXPECT_EQ(big.window.h, 560);
    ExpectTidy(big);
    const auto& it = big.items;
    // Stretching fields reach the right margin (6 = twice the dialog frame); labels keep their size.
    EXPECT_EQ(it.at(kName).right(), big.clientW - 6);
    EXPECT_EQ(it.at(kText).right(), big.clientW - 6);
    EXPECT_EQ(it.at(kNameLabel).w, first.items.at(kNameLabel).w);
    EXPECT_EQ(it.at(kFirst).w, first.items.at(kFirst).w);
    EXPECT_EQ(it.at(kName).h, first.items.at(kName).h);
    // The panes share the free width 30 : 70 as the splitter's start share says.
    const double free = it.at(kList).w + it.at(kText).w;
    EXPECT_NEAR(it.at(kList).w / free, 0.30, 0.01);
    EXPECT_GT(it.at(kList).h, first.items.at(kList).h);
    // The buttons sit at the bottom right, above the grip's extra margin.
    EXPECT_EQ(it.at(kClose).right(), big.clientW - 6);
    EXPECT_EQ(it.at(kMore).y, it.at(kClose).y);
    EXPECT_GT(it.at(kClose).bottom(), big.clientH - 20);
    EXPECT_EQ(it.at("grip").right(), big.clientW);
    EXPECT_EQ(it.at("grip").bottom(), big.clientH);
    EXPECT_FALSE(it.at(kExtra).shown);
}

// The colour of one pixel of a screenshot, as imagemagick names it.
std::string PixelAt(const std::string& png, int x, int y) {
    const std::string command =
        "convert '" + png + "' -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:";
    std::string colour;
    if (FILE* out = popen(command.c_str(), "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof text, out)) colour = text;
        pclose(out);
    }
    return colour;
}

// True for white and for the nearly white a field shows while its focus frame fades in;
// the tab control's face (250,249,248 in the default theme) is not.
bool IsNearlyWhite(const std::string& colour) {
    int r = 0, g = 0, b = 0;
    return std::sscanf(colour.c_str(), "srgb(%d,%d,%d)", &r, &g, &b) == 3 && r >= 253 && g >= 253 && b >= 253;
}

TEST_F(LayoutDemo, FrameCaptionIsDrawnOnTheColourTheOwnerAnswers) {
    const Box& frame = report_.at("initial").items.at("frame");
    EXPECT_EQ(frame.x, 2);
    EXPECT_LT(frame.y, report_.at("initial").items.at(kFirst).y);
    // Just inside the band behind the caption, left of its text.
    EXPECT_EQ(PixelAt(dir_ + "/initial.png", frame.x + 7, frame.y + 1), "srgb(255,230,150)");
    // Outside the frame the dialog's background shows.
    EXPECT_NE(PixelAt(dir_ + "/initial.png", frame.x + 7, frame.y - 2), "srgb(255,230,150)");
}

TEST_F(LayoutDemo, TrackingLimitsRefuseShrinkingAndAShownGroupEnlargesTheWindow) {
    const Stage& first = report_.at("initial");
    const Stage& shrunk = report_.at("shrunk");
    EXPECT_EQ(shrunk.window.w, first.minW);
    EXPECT_EQ(shrunk.window.h, first.minH);

    const Stage& shown = report_.at("shown");
    const auto& it = shown.items;
    ASSERT_TRUE(it.at(kExtra).shown);
    ASSERT_TRUE(it.at(kExtraLabel).shown);
    const int rowHeight = std::max(it.at(kExtra).h, it.at(kExtraLabel).h);
    EXPECT_EQ(shown.minH, first.minH + rowHeight);
    EXPECT_EQ(shown.window.h, shown.minH);  // it was at the old minimum, so it grew
    EXPECT_EQ(shown.window.w, shrunk.window.w);
    EXPECT_EQ(it.at(kExtra).y, it.at(kList).bottom());
    EXPECT_LE(it.at(kExtra).bottom(), it.at(kMore).y);
    EXPECT_EQ(it.at(kExtra).right(), shown.clientW - 6);
    ExpectTidy(shown);
}

TEST_F(LayoutDemo, SplitterAndSizeGripFollowTheMouse) {
    const Stage& before = report_.at("shown");
    const Stage& dragged = report_.at("dragged");
    // Dragged 60 pixels to the right, the bar stops where the right pane reaches its minimum.
    EXPECT_GT(dragged.items.at(kList).w, before.items.at(kList).w);
    EXPECT_EQ(dragged.items.at(kText).w, 120);
    EXPECT_EQ(dragged.items.at(kText).right(), before.items.at(kText).right());
    ExpectTidy(dragged);

    const Stage& gripped = report_.at("gripped");
    EXPECT_EQ(gripped.window.w, dragged.window.w + 40);
    EXPECT_EQ(gripped.window.h, dragged.window.h + 30);
    EXPECT_EQ(gripped.window.x, dragged.window.x);
    EXPECT_EQ(gripped.items.at(kText).right(), gripped.clientW - 6);
    ExpectTidy(gripped);
}

TEST_F(LayoutDemo, PlacementAndSplitterShareAreRestoredOnTheNextStart) {
    std::ifstream ini(dir_ + "/demo.ini");
    std::stringstream text;
    text << ini.rdbuf();
    for (const char* key : {"ShowCmd=1", "Left=", "Top=", "Right=", "Bottom=", "MinPositionX=", "Splitter="})
        EXPECT_NE(text.str().find(key), std::string::npos) << key;

    const Stage& last = report_.at("gripped");
    const Report again = RunDemo(display_.Name(), dir_, "--restore-only", nullptr);
    ASSERT_EQ(again.count("initial"), 1u);
    const Stage& restored = again.at("initial");
    EXPECT_EQ(restored.window.x, last.window.x);
    EXPECT_EQ(restored.window.y, last.window.y);
    // The stored size is taken as it was, although the group shown last time starts hidden.
    EXPECT_EQ(restored.window.w, last.window.w);
    EXPECT_EQ(restored.window.h, last.window.h);
    const double share = restored.items.at(kList).w /
                         static_cast<double>(restored.items.at(kList).w + restored.items.at(kText).w);
    const double lastShare =
        last.items.at(kList).w / static_cast<double>(last.items.at(kList).w + last.items.at(kText).w);
    EXPECT_NEAR(share, lastShare, 0.02);
}

// Inside a frame: a form view, a sheet filling it, and the sheet's pages.
TEST(LayoutSheet, SheetTakesItsLargestPageAndRefusesPagesWithoutLayout) {
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string dir = Folder("Sheet");
    std::string messages;
    const Report report = RunDemo(display.Name(), dir, "--sheet", &messages);
    ASSERT_EQ(report.count("sheet"), 1u);
    ASSERT_EQ(report.count("sheet-resized"), 1u);
    ASSERT_EQ(report.count("sheet-page2"), 1u);
    EXPECT_EQ(messages,
              "message AddPage() failed.|Is this page a CPropertyPageLayout?|"
              "IMPLEMENT_DYNCREATE(CMyPropertyPage1, CPropertyPage)|and not CPropertyPageLayout?\n"
              "message Fehler!|IMPLEMENT_DYNAMIC(CMyPropertySheet, CPropertySheetLayout)|vergessen????\n");

    const Stage& first = report.at("sheet");
    EXPECT_EQ(first.pages, 2);  // the page without layout was not added
    const auto& it = first.items;
    // The sheet is as large as its largest page (the second: its list is 220 high) needs.
    EXPECT_EQ(it.at("page0").h, 5 + std::max(it.at("210").h, it.at("211").h) + 220 + 5);
    EXPECT_EQ(first.minW, it.at("sheet").w);
    EXPECT_EQ(first.minH, it.at("sheet").h);
    EXPECT_EQ(it.at("view").w, first.clientW);

    const Stage& big = report.at("sheet-resized");
    const auto& b = big.items;
    EXPECT_EQ(b.at("sheet").w, 700);
    EXPECT_EQ(b.at("sheet").h, 500);
    EXPECT_EQ(b.at("book").w, 700);
    ASSERT_TRUE(b.at("page0").shown);
    // Inside the page: 5 pixels of margin, the field widens, the list takes the rest.
    EXPECT_EQ(b.at("201").right(), b.at("page0").right() - 5);
    EXPECT_EQ(b.at("202").right(), b.at("page0").right() - 5);
    EXPECT_EQ(b.at("202").bottom(), b.at("page0").bottom() - 5);
    EXPECT_EQ(b.at("201").h, it.at("201").h);
    EXPECT_EQ(b.at("200").w, it.at("200").w);

    const Stage& second = report.at("sheet-page2");
    EXPECT_TRUE(second.items.at("212").shown);
    EXPECT_FALSE(second.items.at("202").shown);
    EXPECT_EQ(second.items.at("212").right(), second.items.at("page1").right() - 5);
}

// The builder's sheet draws its own tabs: a band at the top, the pages in a book without tabs.
TEST(LayoutSheet, OwnTabStripLeavesItsBandAboveThePages) {
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string dir = Folder("Strip");
    std::string messages;
    const Report report = RunDemo(display.Name(), dir, "--strip", &messages);
    ASSERT_EQ(report.count("sheet"), 1u);
    ASSERT_EQ(report.count("sheet-resized"), 1u);
    ASSERT_EQ(report.count("sheet-page2"), 1u);
    EXPECT_EQ(messages.find("assert"), std::string::npos) << messages;
    const int strip = 26;

    const Stage& first = report.at("sheet");
    EXPECT_EQ(first.pages, 2);
    const auto& it = first.items;
    EXPECT_EQ(it.at("book").x, it.at("sheet").x);
    EXPECT_EQ(it.at("book").y, it.at("sheet").y + strip);
    EXPECT_EQ(it.at("book").w, it.at("sheet").w);
    // Without tabs of its own the book is exactly as large as its largest page.
    EXPECT_EQ(it.at("page0").h, 5 + std::max(it.at("210").h, it.at("211").h) + 220 + 5);
    EXPECT_EQ(it.at("sheet").h, strip + it.at("page0").h);
    EXPECT_EQ(first.minH, it.at("sheet").h);
    // The second tab of the strip, unselected, in the colour the sheet paints it.
    EXPECT_EQ(PixelAt(dir + "/sheet.png", it.at("sheet").x + 130, it.at("sheet").y + 10), "srgb(200,220,240)");
    EXPECT_NE(PixelAt(dir + "/sheet.png", it.at("sheet").x + 10, it.at("sheet").y + 10), "srgb(200,220,240)");

    const auto& b = report.at("sheet-resized").items;
    EXPECT_EQ(b.at("sheet").w, 700);
    EXPECT_EQ(b.at("sheet").h, 500);
    EXPECT_EQ(b.at("book").h, 500 - strip);
    EXPECT_EQ(b.at("202").bottom(), b.at("page0").bottom() - 5);

    const auto& second = report.at("sheet-page2").items;
    EXPECT_TRUE(second.at("212").shown);
    EXPECT_FALSE(second.at("202").shown);
    EXPECT_EQ(second.at("page1").y, second.at("book").y);
}

// A framed group inside a tab control: its items lie in the control's display area, below
// the tabs, and are drawn over the control.
TEST(LayoutTabGroup, ItemsLieInTheTabControlsDisplayAreaAtEverySize) {
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string dir = Folder("TabGroup");
    std::string messages;
    const Report report = RunDemo(display.Name(), dir, "--tabgroup", &messages);
    EXPECT_EQ(messages, "");
    for (const char* name : {"tab", "tab-resized"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(report.count(name), 1u);
        const Stage& stage = report.at(name);
        const Box& tabs = stage.items.at("300");
        const Box& field = stage.items.at("301");
        const Box& list = stage.items.at("302");
        EXPECT_EQ(tabs.right(), stage.clientW - 6);
        const int left = field.x - tabs.x;
        EXPECT_GE(left, 0);
        EXPECT_GT(field.y - tabs.y, 15);  // below the row of tabs
        // The display area's margins, plus 2 at the right and the bottom.
        EXPECT_EQ(tabs.right() - field.right(), left + 2);
        EXPECT_EQ(tabs.right() - list.right(), left + 2);
        EXPECT_EQ(tabs.bottom() - list.bottom(), left + 2);
        EXPECT_EQ(field.bottom(), list.y);
        // The field shows over the tab control: its white inside, not the control's face.
        const std::string inside = PixelAt(dir + "/" + name + ".png", field.right() - 10, field.y + field.h / 2);
        EXPECT_TRUE(IsNearlyWhite(inside)) << inside;
    }
    EXPECT_EQ(report.at("tab-resized").window.w, 500);
    EXPECT_GT(report.at("tab-resized").items.at("302").h, report.at("tab").items.at("302").h);
}

// ---- Under a window manager, as a person meets the dialog ------------------------------------------

class LayoutDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"openbox", "dbus-run-session"})
            if (!qztest::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(display_.StartWindowManager()) << "openbox did not start";
        dir_ = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    PrivateDisplay display_;
    std::string dir_;
};

// The window manager's frame is not taken into the stored size: three starts and closes leave the
// dialog as large as it was. (Where it comes back is the window manager's word here: openbox places
// a dialog by its own rules whatever position the program asks for.)
TEST_F(LayoutDesktop, SizeStaysTheSameOverThreeStarts) {
    std::vector<Box> shown;
    std::vector<std::pair<long, long>> stored;
    for (int run = 0; run < 3; ++run) {
        const Report report = RunDemo(display_.Name(), dir_, "--restore-only", nullptr);
        ASSERT_EQ(report.count("initial"), 1u) << "start " << run + 1;
        shown.push_back(report.at("initial").window);
        const std::string ini = qztest::ReadFile(dir_ + "/demo.ini");
        auto value = [&ini](const std::string& key) {
            const auto at = ini.find("\n" + key + "=");
            return at == std::string::npos ? -1L : std::atol(ini.c_str() + at + key.size() + 2);
        };
        stored.emplace_back(value("Right") - value("Left"), value("Bottom") - value("Top"));
    }
    for (std::size_t run = 0; run < 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        EXPECT_EQ(stored[run], stored[0]);
        EXPECT_EQ(shown[run].w, shown[0].w);
        EXPECT_EQ(shown[run].h, shown[0].h);
        EXPECT_EQ(stored[run].first, shown[run].w);
        EXPECT_EQ(stored[run].second, shown[run].h);
    }
}

// The dialog and the sheet's frame read from the accessibility tree: a dialog, every control named,
// the list's rows and the sheet's page tabs readable.
TEST_F(LayoutDesktop, EveryControlIsNamedAndTheListsRowsAreReadable) {
    const std::string environment = "DISPLAY=" + display_.Name() + " GTK_THEME=Adwaita";
    const std::string demo = std::string("'") + QZ_LAYOUT_DEMO + "' --config '" + dir_ + "/demo.ini' --stay";
    int status = -1;
    std::string errors;
    auto dumps = qztest::ReadAccessibleTree(environment, demo + " >/dev/null 2>&1", "'wait=dialog:Layout-Demo' dump",
                                            &status, &errors);
    ASSERT_EQ(status, 0) << errors;
    ASSERT_EQ(dumps.size(), 1u);
    const qztest::AccessibleWindow* dialog = qztest::FindWindow(dumps[0], "dialog", "Layout-Demo");
    ASSERT_NE(dialog, nullptr) << "the layout dialog is not a dialog";
    EXPECT_EQ(qztest::UnnamedControls(*dialog), std::vector<std::string>{});
    EXPECT_NE(qztest::FindNode(*dialog, "text", "Name:"), nullptr);
    for (const char* row : {"Eins", "Zwei", "Drei", "Vier"})
        EXPECT_NE(qztest::FindNode(*dialog, "table cell", row), nullptr) << row;

    dumps = qztest::ReadAccessibleTree(environment, demo + " --sheet >/dev/null 2>&1", "'wait=frame:Layout-Demo' dump",
                                       &status, &errors);
    ASSERT_EQ(status, 0) << errors;
    ASSERT_EQ(dumps.size(), 1u);
    const qztest::AccessibleWindow* frame = qztest::FindWindow(dumps[0], "frame", "Layout-Demo");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> tabs;
    for (const qztest::AccessibleNode& node : qztest::ChildrenOf(*frame, "page tab list", "Eigenschaftsblatt"))
        tabs.push_back(node.name);
    // The page that is no layout page was refused.
    EXPECT_EQ(tabs, (std::vector<std::string>{"Datei-Einstellung", "Sonstiges"}));
    EXPECT_EQ(qztest::UnnamedControls(*frame), std::vector<std::string>{});
}

}  // namespace
