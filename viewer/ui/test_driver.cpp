// CTestDriver: runs the window-test script and prints what the tests check.
#include "viewer/ui/test_driver.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/app.h>

#include "platform/encoding.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"
#include "viewer/ui/balloon.h"
#include "viewer/ui/help_window.h"

namespace {

// Runs a script of one-line commands against the help window and prints what it finds to standard
// output, flushed at once so that a reading process sees each line without delay. The constructor
// loads the lines; after that the timer event calls Next, which takes one command per call and
// normally asks for the next tick through Step. Commands that end in a callback (open, printall,
// print) leave Step to that callback, so the script stands still until it comes. The polling
// commands share waitedMs_ as their counter and run again on later ticks until their condition
// holds or their limit is reached.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

CTestDriver::CTestDriver(CHelpWindowDlg* window, const std::string& scriptPath, std::string shotFolder)
    : window_(window), shots_(std::move(shotFolder)), timer_(this) {
    std::ifstream in(scriptPath);
    // Blank lines and lines starting with # are dropped here, so at_ later counts commands, not
    // lines of the script file.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines_.push_back(line);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Next(); });
    window_->messageSink = [](const wxString& text) {
        std::string one = text.utf8_string();
        // Joins a message of several lines with bars so that it stays one line of output: "a",
        // newline, "b" is printed as "message a|b".
        for (char& c : one)
            if (c == '\n') c = '|';
        Say("message " + one);
    };
    Step(300);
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
    Say(std::string("back ") + (bar->GetToolEnabled(ID_TB_BACK) ? "1" : "0") + " forward " +
        (bar->GetToolEnabled(ID_TB_FORWARD) ? "1" : "0"));
    Say("catalogue " + std::to_string(window_->Catalogue().size()));
}

void CTestDriver::Shot(const std::string& name) {
    // The X server's own picture of the screen (a screen DC of the toolkit may lag behind the
    // browser's drawing).
    const std::string path = shots_ + "/" + name + ".png";
    const std::string command = "import -window root '" + path + "' 2>/dev/null";
    // The picture counts as taken when the command exits with status 0; its path is printed then,
    // and "failed" otherwise.
    Say(std::string("shot ") + (std::system(command.c_str()) == 0 ? path : "failed"));
}

// Side by side: the browser's inner text of each page (the hidden pane) against PageText.
void CTestDriver::Compare(const std::vector<std::string>& terms) {
    viewer::HelpFile file;
    std::vector<std::string> catalogue;
    if (!file.Open(window_->MainPane()->LocatedPath()) || file.ListTopics(&catalogue) != viewer::CatalogueResult::Ok) {
        Say("compare failed");
        return;
    }
    wxWebView* hidden = window_->HiddenPane()->Browser();
    int same = 0, differ = 0;
    for (const std::string& entry : catalogue) {
        std::string page;
        // A topic that cannot be read is passed over and counts neither as same nor as differing.
        if (file.ReadTopic(entry, &page) != viewer::TopicResult::Ok) continue;
        const std::string utf8 = viewer::PageIsUtf8(page) ? page : platform::Cp1252ToUtf8(page);
        std::string js = "(function(h){document.body.innerHTML=h;return document.body.innerText;})(\"";
        // The page becomes a double-quoted JavaScript string: quotes and backslashes get a
        // backslash, and line breaks become \n and \r, since a raw one would end the literal with
        // a syntax error.
        for (const char c : utf8) {
            if (c == '"' || c == '\\') js += '\\';
            if (c == '\n') { js += "\\n"; continue; }
            if (c == '\r') { js += "\\r"; continue; }
            js += c;
        }
        js += "\")";
        wxString out;
        if (!hidden->RunScript(wxString::FromUTF8(js), &out)) {
            Say("compare noscript " + entry);
            // A page whose script fails adds one difference, however many terms there are.
            ++differ;
            continue;
        }
        const std::string browserText = platform::Utf8ToCp1252(out.utf8_string());
        const std::string ourText = viewer::PageText(page);
        for (const std::string& term : terms) {
            const std::string t = platform::Utf8ToCp1252(term);
            // Only whether each text contains the term is compared, not where or how often. The
            // browser's text and the term are both in code page 1252 by now, so their bytes can be
            // matched.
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

// A pending wait-url goes first: while waitUrl_ is set, no script line is read. Otherwise the line
// at at_ is split into its first word and the rest, and at_ moves on before the command runs.
void CTestDriver::Next() {
    if (!waitUrl_.empty()) {
        wxWebView* view = window_->MainPane()->Browser();
        const std::string url = viewer::LowerCp1252(viewer::PercentDecode(view->GetCurrentURL().utf8_string()));
        // The address must contain the wanted part and the view must have finished loading.
        // waitedMs_ grows by 50 a poll, so the wait is given up when it reaches 15050.
        if ((url.find(waitUrl_) != std::string::npos && !view->IsBusy()) || waitedMs_ > 15000) {
            if (waitedMs_ > 15000) Say("timeout " + waitUrl_);
            waitUrl_.clear();
            Step(200);  // let the page paint
        } else {
            waitedMs_ += 50;
            Step();
        }
        return;
    }
    // At the end of the script no further tick is asked for, and the window stays as it is.
    if (at_ >= lines_.size()) return;
    std::istringstream in(lines_[at_++]);
    std::string word;
    in >> word;
    std::string rest;
    std::getline(in, rest);
    // Takes off just the one space that separates the word from its argument; further spaces
    // belong to the argument.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (word == "wait-url") {
        waitUrl_ = viewer::LowerCp1252(rest);
        waitedMs_ = 0;
        Step();
    } else if (word == "report") {
        Report();
        Step();
    } else if (word == "shot") {
        Shot(rest);
        Step();
    } else if (word == "sleep") {
        Step(std::atoi(rest.c_str()));
    } else if (word == "toolbar") {
        // Base 0 lets the script write the command id in decimal or in hexadecimal: 16 and 0x10
        // are the same.
        window_->MainPane()->OnToolCommand(std::stoi(rest, nullptr, 0));
        Step(300);
    } else if (word == "search") {
        window_->Term()->SetValue(wxString::FromUTF8(rest));
        window_->StartSearch();
        // Lists what the results hold as soon as StartSearch returns; wait-results is the command
        // that polls for titles arriving later.
        wxListCtrl* list = window_->Results();
        Say("hits " + std::to_string(list->GetItemCount()));
        for (long i = 0; i < list->GetItemCount(); ++i) Say("hit " + list->GetItemText(i).utf8_string());
        Step();
    } else if (word == "open") {
        const long row = std::atol(rest.c_str());
        window_->Results()->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        // Set before OpenResult, so that a highlight reported during that call is not missed. The
        // script goes on from here, as the branch itself has no Step.
        window_->onHighlighted = [this] {
            window_->onHighlighted = nullptr;
            Say("highlight " + std::to_string(window_->HighlightCount()) + " " +
                std::to_string(window_->HighlightIndex()));
            Step(300);
        };
        window_->OpenResult();
    } else if (word == "iconize") {
        window_->Iconize(true);
        Step(1000);
    } else if (word == "printall") {
        // As with open, the callback is in place before printing starts, and it alone resumes the
        // script, whether printing succeeded or not.
        window_->onPrintedAll = [this](bool ok) {
            window_->onPrintedAll = nullptr;
            Say(std::string("printed ") + (ok ? "1" : "0"));
            Step(500);
        };
        window_->PrintAllTopics(false);
    } else if (word == "print") {
        window_->MainPane()->onPrinted = [this](bool ok) {
            window_->MainPane()->onPrinted = nullptr;
            Say(std::string("printed ") + (ok ? "1" : "0"));
            Step(200);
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
            // The tip is held relative to the balloon's window, so the window's corner is added: a
            // window at x 100 with its tip at 20 prints 120.
            Say("balloon " + std::to_string(s.window.x) + " " + std::to_string(s.window.y) + " " +
                std::to_string(s.window.width) + " " + std::to_string(s.window.height) + " " +
                (s.stemAtTop ? "top" : "bottom") + " tip " + std::to_string(s.window.x + s.tip.x) + " " +
                std::to_string(s.window.y + s.tip.y));
        }
        Step();
    } else if (word == "wait-balloon-gone") {
        // Polls until the start-up hint has gone (up to 20 s), then says so.
        if (CBalloonTip::Current() && waitedMs_ < 20000) {
            waitedMs_ += 50;
            // Next has already moved past this line, so at_ steps back to have the same command
            // read again on the next tick. With at_ at 7, reading makes it 8 and this makes it 7
            // again.
            --at_;
            Step();
            return;
        }
        waitedMs_ = 0;
        // Prints 0 when the limit ran out with the hint still showing.
        Say(std::string("balloon-gone ") + (CBalloonTip::Current() ? "0" : "1"));
        Step();
    } else if (word == "wait-results") {
        // Polls until the result list holds titles (up to 20 s), then lists them.
        wxListCtrl* list = window_->Results();
        if (list->GetItemCount() == 0 && waitedMs_ < 20000) {
            waitedMs_ += 50;
            --at_;
            Step();
            return;
        }
        // Cleared so that the next polling command starts with its full time.
        waitedMs_ = 0;
        Say("hits " + std::to_string(list->GetItemCount()));
        for (long i = 0; i < list->GetItemCount(); ++i) Say("hit " + list->GetItemText(i).utf8_string());
        Step();
    } else if (word == "pagetext") {
        // The text the main pane shows, on one line.
        wxString text;
        // A document without a body yields an empty string instead of a script error.
        window_->MainPane()->Browser()->RunScript("document.body ? document.body.innerText : ''", &text);
        std::string one = text.utf8_string();
        for (char& c : one)
            if (c == '\n' || c == '\r') c = ' ';
        Say("pagetext " + one);
        Step();
    } else if (word == "wait-file") {
        // Polls until the test has written the file (up to 60 s): the test has seen what it
        // looked for.
        if (!std::ifstream(rest) && waitedMs_ < 60000) {
            waitedMs_ += 50;
            --at_;
            Step();
            return;
        }
        waitedMs_ = 0;
        Step();
    } else if (word == "say") {
        Say(rest);
        Step();
    } else if (word == "close") {
        // No Step follows, so lines after close are not run.
        window_->Close();
    } else {
        Say("unknown " + word);
        Step();
    }
}
