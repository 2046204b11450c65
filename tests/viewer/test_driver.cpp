// CTestDriver: runs the window-test script and prints what the tests check.
#include "tests/viewer/test_driver.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gdk/gdk.h>

#include <wx/app.h>

#include "platform/encoding.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"
#include "viewer/ui/balloon.h"
#include "viewer/ui/help_window.h"

namespace {

// Plays a script of commands against the open help window and prints what it sees as lines of
// text. The constructor loads the script; from then on each timer event calls Next, which either
// looks again at a pending wait or hands the next script line to Run. Commands that are done at
// once call Step to go on, waits go through WaitFor, and printing and opening a hit go on from a
// callback of the window. A command branch that does none of these stops the script, as close
// does.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Output to a pipe is held back in a buffer; the flush lets a waiting test see the line at
    // once and keeps it if the program dies.
    std::fflush(stdout);
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// "#RRGGBB" as a colour; false when it is not one.
bool ParseColour(const std::string& text, unsigned char rgb[3]) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (int i = 0; i < 3; ++i) {
        unsigned value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[static_cast<std::size_t>(1 + 2 * i + k)];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            // Two digits make one channel: 1A gives 1, then 1 * 16 + 10 = 26. The largest, FF, is
            // 255 and fits a byte.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        rgb[i] = static_cast<unsigned char>(value);
    }
    return true;
}

long CountColour(const wxImage& image, const unsigned char rgb[3]) {
    if (!image.IsOk()) return 0;
    const unsigned char* in = image.GetData();
    // wxImage keeps three bytes a pixel without padding between rows, so one pointer can run
    // through the whole picture.
    const unsigned char* const inEnd = in + 3L * image.GetWidth() * image.GetHeight();
    long count = 0;
    for (; in < inEnd; in += 3)
        if (in[0] == rgb[0] && in[1] == rgb[1] && in[2] == rgb[2]) ++count;
    return count;
}

}  // namespace

CTestDriver::CTestDriver(CHelpWindowDlg* window, const std::string& scriptPath, std::string shotFolder)
    : window_(window), shots_(std::move(shotFolder)), timer_(this) {
    // A script that cannot be opened leaves lines_ empty, and Next then has nothing to run.
    std::ifstream in(scriptPath);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines_.push_back(line);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Next(); });
    window_->messageSink = [](const wxString& text) {
        std::string one = text.utf8_string();
        for (char& c : one)
            if (c == '\n') c = '|';
        Say("message " + one);
    };
    Step();
}

void CTestDriver::Report() {
    wxWebView* view = window_->MainPane()->Browser();
    Say("url " + viewer::PercentDecode(view->GetCurrentURL().utf8_string()));
    Say("title " + window_->GetTitle().utf8_string());
    const wxRect r = window_->GetScreenRect();
    Say("window " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
        std::to_string(r.height));
    Say(std::string("iconized ") + (window_->IsIconized() ? "1" : "0"));
    Say(std::string("searchpane ") + (window_->SearchPaneShown() ? "1" : "0"));
    wxToolBar* bar = window_->MainPane()->Toolbar();
    Say(std::string("back ") + (bar->GetToolEnabled(ToolId(ID_TB_BACK)) ? "1" : "0") + " forward " +
        (bar->GetToolEnabled(ToolId(ID_TB_FORWARD)) ? "1" : "0"));
    Say("catalogue " + std::to_string(window_->Catalogue().size()));
    CSidePane* side = window_->Side();
    Say("tabs " + std::to_string(side->HasContents() || side->HasIndex() ? side->Tabs()->GetPageCount() : 0) +
        " contents-button " + (bar->FindById(ToolId(ID_TB_CONTENTS)) ? "1" : "0"));
}

// The title of the tree's selected item, or "-".
std::string SelectedTitle(wxTreeCtrl* tree) {
    const wxTreeItemId item = tree->GetSelection();
    return item.IsOk() && item != tree->GetRootItem() ? tree->GetItemText(item).utf8_string() : "-";
}

// The first item of the tree (as far as it is filled) with this title.
wxTreeItemId FindItem(wxTreeCtrl* tree, const wxTreeItemId& under, const wxString& title) {
    wxTreeItemIdValue cookie;
    // Looks at an item, then at everything below it, before its next sibling. The cookie belongs
    // to one level, so each recursive call has its own.
    for (wxTreeItemId c = tree->GetFirstChild(under, cookie); c.IsOk(); c = tree->GetNextChild(under, cookie)) {
        if (tree->GetItemText(c) == title) return c;
        const wxTreeItemId found = FindItem(tree, c, title);
        if (found.IsOk()) return found;
    }
    return {};
}

wxImage CTestDriver::Screen(const wxRect& area) {
    // The X server's own pixels within area, the browser's drawing included (a screen DC of wx
    // leaves out what the browser draws in windows of its own).
    GdkWindow* root = gdk_get_default_root_window();
    // A window partly off the screen has coordinates outside the root window. Clipping keeps the
    // request to pixels that exist, so the image can be smaller than area.
    const wxRect on = area.Intersect(wxRect(0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
    if (on.IsEmpty()) return {};
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, on.x, on.y, on.width, on.height);
    if (!pixels) return {};
    // false leaves the memory uncleared, which is allowed because the loop writes each pixel.
    wxImage image(on.width, on.height, false);
    // Rows may be padded and pixels may carry a fourth byte, so the source moves by stride and
    // step while out moves by three. The fourth byte is not copied.
    const int stride = gdk_pixbuf_get_rowstride(pixels), step = gdk_pixbuf_get_n_channels(pixels);
    const unsigned char* in = gdk_pixbuf_read_pixels(pixels);
    unsigned char* out = image.GetData();
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x, out += 3) {
            const unsigned char* p = in + static_cast<std::ptrdiff_t>(y) * stride + x * step;
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
    g_object_unref(pixels);
    return image;
}

void CTestDriver::Shot(const std::string& name) {
    const std::string path = shots_ + "/" + name + ".png";
    const wxImage image = Screen(wxRect(0, 0, 1 << 15, 1 << 15));  // all of it
    Say(std::string("shot ") + (image.IsOk() && image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path : "failed"));
}

// Side by side: the browser's inner text of each page (the hidden pane) against PageText.
void CTestDriver::Compare(const std::vector<std::string>& terms) {
    viewer::HelpFile file;
    std::vector<std::string> catalogue;
    if (!file.Open(window_->MainPane()->LocatedPath()) || file.ListTopics(&catalogue) != viewer::CatalogueResult::Ok) {
        Say("compare failed");
        return;
    }
    // The pane serves as a workbench: the script below replaces the body of whatever page it
    // holds, so nothing of that body is left afterwards.
    wxWebView* hidden = window_->HiddenPane()->Browser();
    int same = 0, differ = 0;
    for (const std::string& entry : catalogue) {
        std::string page;
        if (file.ReadTopic(entry, &page) != viewer::TopicResult::Ok) continue;
        // The script text has to be UTF-8, so a CP1252 page is converted first. PageText further
        // down gets the original bytes.
        const std::string utf8 = viewer::PageIsUtf8(page) ? page : platform::Cp1252ToUtf8(page);
        std::string js = "(function(h){document.body.innerHTML=h;return document.body.innerText;})(\"";
        for (const char c : utf8) {
            // For a quote or backslash this adds only the escape; the character itself follows at
            // the end of the loop. Line breaks must be replaced, as a raw one may not stand in a
            // quoted JavaScript string.
            if (c == '"' || c == '\\') js += '\\';
            if (c == '\n') { js += "\\n"; continue; }
            if (c == '\r') { js += "\\r"; continue; }
            js += c;
        }
        js += "\")";
        wxString out;
        if (!hidden->RunScript(wxString::FromUTF8(js), &out)) {
            Say("compare noscript " + entry);
            ++differ;
            continue;
        }
        // Back to CP1252, so browser text, own text and term share one encoding and FindNoCase
        // works on the same bytes.
        const std::string browserText = platform::Utf8ToCp1252(out.utf8_string());
        const std::string ourText = viewer::PageText(page);
        for (const std::string& term : terms) {
            const std::string t = platform::Utf8ToCp1252(term);
            // Only found or not found is compared, not the texts themselves, so different line
            // breaks matter only where a term runs across them. Three pages and two terms give six
            // comparisons.
            const bool a = viewer::FindNoCase(browserText, t) >= 0, b = viewer::FindNoCase(ourText, t) >= 0;
            if (a == b) ++same;
            else {
                ++differ;
                Say("compare differ " + entry + " " + term);
            }
        }
    }
    Say("compare same " + std::to_string(same) + " differ " + std::to_string(differ));
}

// Only stores the wait; Next does the checking from later timer events. Both functions run after
// Run has returned, so they must hold copies of its locals, not references. seen is asked only
// when the time is up.
void CTestDriver::WaitFor(const std::string& command, std::function<bool()> until, std::function<std::string()> seen) {
    waitCommand_ = command;
    until_ = std::move(until);
    seen_ = std::move(seen);
    // steady_clock is not moved by changes to the system time, so a wait is neither cut short nor
    // stretched.
    deadline_ = std::chrono::steady_clock::now() + kWaitDeadline;
    Step(0);
}

void CTestDriver::Next() {
    if (until_) {
        // The condition comes before the deadline, so a late timer event still passes if the state
        // has been reached.
        if (until_()) {
            until_ = nullptr;
        } else if (std::chrono::steady_clock::now() > deadline_) {
            // A timeout is printed and the script goes on with its next line; the test sees it
            // only in the output.
            Say("timeout " + waitCommand_ + ": saw " + seen_());
            until_ = nullptr;
        }
        Step();
        return;
    }
    // At the end of the script no Step follows, and nothing here closes the window.
    if (at_ >= lines_.size()) return;
    // at_ moves on before Run, so a command that goes on later from a callback finds the next line
    // ready.
    std::istringstream in(lines_[at_++]);
    std::string word;
    in >> word;
    std::string rest;
    std::getline(in, rest);
    // Only the one separating blank goes; further blanks belong to the argument.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    Run(word, rest);
}

void CTestDriver::Run(const std::string& word, const std::string& rest) {
    const std::string command = word + (rest.empty() ? "" : " " + rest);
    wxWebView* view = window_->MainPane()->Browser();
    if (word == "wait-url") {
        // The address holds the text and the page has loaded.
        const std::string part = viewer::LowerCp1252(rest);
        auto url = [view] { return viewer::PercentDecode(view->GetCurrentURL().utf8_string()); };
        // [=] copies url and part as well as the view pointer, because the locals are gone when
        // Next calls this. The address can already match while the page is still loading, hence
        // IsBusy.
        WaitFor(command, [=] { return viewer::LowerCp1252(url()).find(part) != std::string::npos && !view->IsBusy(); },
                [=] { return url() + (view->IsBusy() ? " (loading)" : ""); });
    } else if (word == "wait-colour") {
        // "wait-colour #RRGGBB N": at least N pixels of the window have that colour on the
        // screen (the page has painted).
        std::istringstream values(rest);
        std::string colour;
        long least = 1;
        // Without N the stream is at its end and least keeps its 1.
        values >> colour >> least;
        unsigned char rgb[3] = {};
        if (!ParseColour(colour, rgb)) {
            Say("unknown colour " + colour);
            Step();
            return;
        }
        // Takes a new picture of the screen at each call, so the timeout message shows the count
        // at that moment. Pixels of another window lying over this one are counted as well.
        auto count = [this, rgb = std::vector<unsigned char>(rgb, rgb + 3)] {
            return CountColour(Screen(window_->GetScreenRect()), rgb.data());
        };
        WaitFor(command, [=] { return count() >= least; }, [=] { return std::to_string(count()) + " pixels"; });
    } else if (word == "wait-searchpane") {
        const bool shown = rest == "1";
        WaitFor(command, [=] { return window_->SearchPaneShown() == shown; },
                [=] { return "searchpane " + Flag(window_->SearchPaneShown()); });
    } else if (word == "wait-iconized") {
        const bool iconized = rest == "1";
        WaitFor(command, [=] { return window_->IsIconized() == iconized; },
                [=] { return "iconized " + Flag(window_->IsIconized()); });
    } else if (word == "wait-balloon") {
        // "shown", "gone", or "pointer X Y": the balloon has looked at the mouse there (or gone).
        std::istringstream values(rest);
        std::string state;
        int x = 0, y = 0;
        // shown and gone come without numbers; x and y then stay 0 and are not used.
        values >> state >> x >> y;
        auto seen = [] {
            CBalloonTip* tip = CBalloonTip::Current();
            if (!tip) return "none " + CBalloonTip::LastCloseReason();
            return "shown, pointer seen at " + std::to_string(tip->PointerSeen().x) + " " +
                   std::to_string(tip->PointerSeen().y);
        };
        if (state == "shown") WaitFor(command, [] { return CBalloonTip::Current() != nullptr; }, seen);
        else if (state == "gone") WaitFor(command, [] { return CBalloonTip::Current() == nullptr; }, seen);
        else
            WaitFor(command, [=] {
                // Any other state word lands here. A balloon that is gone ends the wait as well,
                // so a script has to tell the two apart with the balloon command.
                CBalloonTip* tip = CBalloonTip::Current();
                return !tip || tip->PointerSeen() == wxPoint(x, y);
            }, seen);
    } else if (word == "report") {
        Report();
        Step();
    } else if (word == "shot") {
        Shot(rest);
        Step();
    } else if (word == "toolbar") {
        // Base 0 takes the number by its prefix: 0x10 is 16, 010 is 8, 10 is ten. Text that is no
        // number throws.
        window_->MainPane()->OnToolCommand(std::stoi(rest, nullptr, 0));
        Step();
    } else if (word == "search") {
        // The search runs to its end before the command returns: the list is complete.
        window_->Term()->SetValue(wxString::FromUTF8(rest));
        window_->StartSearch();
        wxListCtrl* list = window_->Results();
        Say("hits " + std::to_string(list->GetItemCount()));
        for (long i = 0; i < list->GetItemCount(); ++i) Say("hit " + list->GetItemText(i).utf8_string());
        Step();
    } else if (word == "open") {
        const long row = std::atol(rest.c_str());
        window_->Results()->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        window_->onHighlighted = [this] {
            window_->onHighlighted = nullptr;
            Say("highlight " + std::to_string(window_->HighlightCount()) + " " +
                std::to_string(window_->HighlightIndex()));
            Step();
        };
        // No Step here: the callback above does it when the highlighting is reported. It is set
        // first so that a report made during the call is not missed. This pause has no deadline.
        window_->OpenResult();
    } else if (word == "iconize") {
        window_->Iconize(true);
        Step();
    } else if (word == "printall") {
        window_->onPrintedAll = [this](bool ok) {
            window_->onPrintedAll = nullptr;
            Say(std::string("printed ") + (ok ? "1" : "0"));
            Step();
        };
        // As with open, only the callback goes on, so the line after printall runs once the result
        // has been printed.
        window_->PrintAllTopics(false);
    } else if (word == "print") {
        window_->MainPane()->onPrinted = [this](bool ok) {
            window_->MainPane()->onPrinted = nullptr;
            Say(std::string("printed ") + (ok ? "1" : "0"));
            Step();
        };
        window_->MainPane()->PrintCurrent();
    } else if (word == "compare") {
        std::vector<std::string> terms;
        std::istringstream t(rest);
        for (std::string term; t >> term;) terms.push_back(term);
        Compare(terms);
        Step();
    } else if (word == "balloon") {
        CBalloonTip* tip = CBalloonTip::Current();
        if (!tip) {
            Say("balloon none " + CBalloonTip::LastCloseReason());
        } else {
            const auto& s = tip->Shape();
            // The tip is given relative to the balloon window and printed in screen coordinates: a
            // window at x 100 with its tip at 12 prints 112.
            Say("balloon " + std::to_string(s.window.x) + " " + std::to_string(s.window.y) + " " +
                std::to_string(s.window.width) + " " + std::to_string(s.window.height) + " " +
                (s.stemAtTop ? "top" : "bottom") + " tip " + std::to_string(s.window.x + s.tip.x) + " " +
                std::to_string(s.window.y + s.tip.y));
        }
        Step();
    } else if (word == "pane") {
        // Where the page is on the screen.
        const wxRect r = view->GetScreenRect();
        Say("pane " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
            std::to_string(r.height));
        Step();
    } else if (word == "side") {
        // "side contents|index|search": the side pane opened on that tab.
        window_->ShowSidePane(rest == "contents" ? SideTab::Contents : rest == "index" ? SideTab::Index : SideTab::Search);
        Step();
    } else if (word == "wait-tree") {
        // "wait-tree TITLE": the contents tree has the item of that title selected.
        wxTreeCtrl* tree = window_->Side()->Tree();
        WaitFor(command, [=] { return SelectedTitle(tree) == rest; }, [=] { return "selected " + SelectedTitle(tree); });
    } else if (word == "tree") {
        wxTreeCtrl* tree = window_->Side()->Tree();
        Say("tree roots " + std::to_string(tree->GetChildrenCount(tree->GetRootItem(), false)) + " selected " +
            SelectedTitle(tree));
        Step();
    } else if (word == "tree-click") {
        // "tree-click TITLE": the reader picks that item (opened folders only).
        wxTreeCtrl* tree = window_->Side()->Tree();
        const wxTreeItemId item = FindItem(tree, tree->GetRootItem(), wxString::FromUTF8(rest));
        if (item.IsOk()) tree->SelectItem(item);
        else Say("tree-click none " + rest);
        Step();
    } else if (word == "filter") {
        window_->Side()->Filter()->SetValue(wxString::FromUTF8(rest));
        Step();
    } else if (word == "keywords") {
        CKeywordList* list = window_->Side()->Keywords();
        std::string first;
        // Shows at most three rows; the number printed before them is the full count.
        for (long i = 0; i < list->Rows() && i < 3; ++i) first += " | " + list->GetItemText(i).utf8_string();
        Say("keywords " + std::to_string(list->Rows()) + first);
        Step();
    } else if (word == "keyword") {
        // "keyword ROW": opens it; of several topics the first is picked (and the choice said).
        window_->Side()->chooseTopic = [](const wxString& keyword, const std::vector<wxString>& titles) {
            std::string all;
            for (const wxString& t : titles) all += (all.empty() ? "" : "|") + t.utf8_string();
            Say("choose " + keyword.utf8_string() + ": " + all);
            // The answer is a position in titles, so 0 picks the first.
            return 0;
        };
        window_->Side()->OpenKeyword(std::atol(rest.c_str()));
        Step();
    } else if (word == "wait-zoom") {
        const double wanted = std::atof(rest.c_str());
        // Zoom factors are not compared exactly: for 1.1, values between 1.095 and 1.105 pass.
        WaitFor(command, [=] { return std::abs(window_->ZoomFactor() - wanted) < 0.005; },
                [=] { return "zoom " + std::to_string(window_->ZoomFactor()); });
    } else if (word == "wait-found") {
        const long wanted = std::atol(rest.c_str());
        WaitFor(command, [=] { return window_->LastFound() == wanted; },
                [=] { return "found " + std::to_string(window_->LastFound()); });
    } else if (word == "openfile") {
        Say(std::string("opened ") + (window_->OpenHelpFile(rest) ? "1" : "0"));
        Step();
    } else if (word == "wait-results") {
        // The result list holds titles (a search started by the keyboard has run).
        wxListCtrl* list = window_->Results();
        WaitFor(command, [list] { return list->GetItemCount() > 0; }, [] { return std::string("no titles"); });
    } else if (word == "results") {
        wxListCtrl* list = window_->Results();
        Say("hits " + std::to_string(list->GetItemCount()));
        for (long i = 0; i < list->GetItemCount(); ++i) Say("hit " + list->GetItemText(i).utf8_string());
        Step();
    } else if (word == "wait-text" || word == "pagetext") {
        // "wait-text TEXT": the main pane shows the text; "pagetext": what it shows, on one line.
        auto shown = [view] {
            wxString text;
            view->RunScript("document.body ? document.body.innerText : ''", &text);
            std::string one = text.utf8_string();
            // Line breaks become blanks, so a text that the page breaks over two lines is found
            // when the script writes it with a blank.
            for (char& c : one)
                if (c == '\n' || c == '\r') c = ' ';
            return one;
        };
        if (word == "wait-text") {
            WaitFor(command, [=] { return shown().find(rest) != std::string::npos; }, shown);
        } else {
            Say("pagetext " + shown());
            Step();
        }
    } else if (word == "wait-file") {
        // The test has written the file: it has seen what it looked for.
        WaitFor(command, [rest] { return static_cast<bool>(std::ifstream(rest)); }, [] { return std::string("no file"); });
    } else if (word == "say") {
        Say(rest);
        Step();
    } else if (word == "close") {
        // No Step: lines after close are not run.
        window_->Close();
    } else {
        Say("unknown " + word);
        Step();
    }
}
