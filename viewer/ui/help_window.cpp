// CHelpWindowDlg: building the window, the search pane, search and highlighting, print-all, hand-over.
#include "viewer/ui/help_window.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "handover/help_viewer.h"
#include "platform/encoding.h"
#include "platform/worker_threads.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/system_records.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"
#include "viewer/search/print_all.h"
#include "viewer/ui/about_box.h"
#include "viewer/ui/balloon.h"
#include "viewer/ui/its_handler.h"
#include "viewer/ui/pdf_print_job.h"
#include "viewer/ui/side_pane.h"
#include "viewer/ui/web_native.h"

namespace {

const char kErrorText[] = "   *** ERROR ***\n";
const char kTooShort[] = "Mindestens drei Zeichen bitte!";
const char kNotFound[] = "Begriff nicht gefunden!";
const char kOpenCaption[] = "Hilfe-Datei öffnen";
const char kOpenFilter[] = "Hilfe-Dateien (*.chm)|*.chm;*.CHM|Alle Dateien|*";
const char kCannotOpen[] = "Die Hilfe-Datei konnte nicht geöffnet werden.";
const char kFindPrompt[] = "Text auf dieser Seite suchen:";
// Each Ctrl+plus enlarges the page by a quarter; the page stays between a quarter and four times.
constexpr double kZoomStep = 1.25;
// How long print-all at start waits for the browser's first word on the first page (loaded, or
// failed) before it gives up: a browser that shows nothing (Wine has no engine) would hold the
// run for ever. And how long the combined document may take to load, a safety net only: a large
// help file's takes minutes.
constexpr int kFirstPageWaitMs = 30000;
constexpr int kPrintedPageWaitMs = 30 * 60 * 1000;
constexpr double kZoomLeast = 0.25;
constexpr double kZoomMost = 4.0;
const char kPrintAllQuestion[] = "Möchten Sie alles drucken?\n(Dieser Vorgang kann, je nach Umfang, etwas dauern.)";
const char kBalloonTitle[] = "Information!";
const char kBalloonText[] =
    "Klicken Sie auf diesen Schalter, um eine Übersicht\naller Themen zu erhalten.\n\x01"
    "Möchten Sie alle Themen drucken, halten Sie\nbeim Klick auf Drucken die Strg-Taste gedrückt.";

// A JavaScript string literal holding text.
std::string JsString(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            // Written as an escape so that a term such as </script> cannot form markup wherever
            // the script text is embedded.
            case '<': out += "\\x3c"; break;
            default:
                // Without the cast, the bytes of a UTF-8 sequence would be negative where char is
                // signed, and would be escaped as control characters. A tab becomes \x09; the
                // bytes of "ü" go through unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Wraps every occurrence of the term (case-blind) in the highlight span; returns the count.
const char kHighlightScript[] = R"JS(
(function (term) {
  var needle = term.toLowerCase(), count = 0;
  if (!document.body || !needle.length) return 0;
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null), nodes = [];
  while (walker.nextNode()) nodes.push(walker.currentNode);
  nodes.forEach(function (node) {
    var p = node.parentNode;
    if (!p || /^(SCRIPT|STYLE|TITLE)$/.test(p.nodeName)) return;
    var text = node.nodeValue, lower = text.toLowerCase(), at = lower.indexOf(needle);
    if (at < 0 || lower.length != text.length) return;
    var frag = document.createDocumentFragment(), last = 0;
    while (at >= 0) {
      frag.appendChild(document.createTextNode(text.substring(last, at)));
      var span = document.createElement('span');
      span.id = 'CHtmlView_Search';
      span.setAttribute('style', 'color: white; background-color: darkblue');
      span.appendChild(document.createTextNode(text.substr(at, needle.length)));
      frag.appendChild(span);
      ++count;
      last = at + needle.length;
      at = lower.indexOf(needle, last);
    }
    frag.appendChild(document.createTextNode(text.substring(last)));
    p.replaceChild(frag, node);
  });
  return count;
})
)JS";

}  // namespace

CHelpWindowDlg::CHelpWindowDlg(const viewer::ViewerOptions& options, const std::string& locatedPath)
    : options_(options), path_(locatedPath), topic_(options.topic),
      its_(SystemServesItsProtocol() ? nullptr : new CItsHandler(locatedPath)), question_(platform::RegisteredMessage(handover::kViewerQuestion)) {
    // Where the desktop takes no window (Wine without a display), there is no pane: MainPane() stays null.
    if (!Create(nullptr, IDD_HELP_WINDOW, wxString::FromUTF8(options_.title), "HelpWindow", 0x18, true)) return;
    SetMainWindow(true);
    MakeNormalTopLevel(GetHandle());
    SetIcon(VistrelIcon());
    BuildWindow();
    // Search reads every topic's text once: begun now, it is done when the first term is typed.
    if (main_ && main_->Ok()) {
        std::vector<std::string> catalogue;
        if (viewer::FillCatalogue(path_, &catalogue) == viewer::CatalogueResult::Ok) StartReadingTopics(catalogue);
    }
}

void CHelpWindowDlg::StartReadingTopics(const std::vector<std::string>& catalogue) {
    index_ = std::make_unique<viewer::TopicIndex>(path_, catalogue, platform::WorkerThreads());
}

void CHelpWindowDlg::BuildWindow() {
    // The side pane's tabs: contents and index where the help file has them.
    CSidePane::Owner side;
    side.showTopic = [this](const std::string& topic) { ShowSideTopic(topic); };
    side.tabChosen = [this](SideTab tab) { ShowSideTab(tab); };
    side.close = [this] { CallAfter([this] { HideSearchPane(); }); };
    side_ = std::make_unique<CSidePane>(this, path_, side);

    HHCtrlOwner owner;
    owner.showSearchPane = [this] { CallAfter([this] { ShowSearchPane(); }); };
    owner.showContents = [this] { CallAfter([this] { ShowSidePane(SideTab::Contents); }); };
    owner.hideSearchPane = [this] { CallAfter([this] { HideSearchPane(); }); };
    owner.printAllTopics = [this] { CallAfter([this] { PrintAllTopics(); }); };
    owner.close = [this] { CallAfter([this] { Close(); }); };
    // Start, Back, Forward, Print, Search; "Inhalt" after them for a file with a contents or an index.
    const unsigned buttons = 31u | (side_->HasContents() || side_->HasIndex() ? 1u << 6 : 0u);
    main_ = new CHHCtrl(this, IDC_MAIN_PANE, path_, buttons, options_.homePage, owner, its_);
    if (main_->Ok()) (void)main_->NavigateTopic(topic_);
    // The hidden pane shares the browser's context, where the main pane registered the handler.
    hidden_ = new CHHCtrl(this, IDC_HIDDEN_PANE, path_, 0, options_.homePage, {}, wxSharedPtr<wxWebViewHandler>());
    hidden_->SetSize(19, 8);
    hidden_->Hide();
    if (hidden_->Ok()) (void)hidden_->NavigateTopic(topic_);
    main_->Browser()->Bind(wxEVT_WEBVIEW_LOADED, &CHelpWindowDlg::OnPaneLoaded, this);

    onTop_ = new wxCheckBox(this, IDC_ON_TOP, "In den Vordergrund setzen");
    termLabel_ = new wxStaticText(this, IDC_TERM_LABEL, "Suchbegriff eingeben:");
    results_ = new wxListCtrl(this, IDC_RESULTS, wxDefaultPosition, wxSize(120, 80),
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    results_->AppendColumn("Titel", wxLIST_FORMAT_LEFT, 250);
    // Enter in the box is the dialog's default command, the search.
    term_ = new wxTextCtrl(this, IDC_TERM, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    term_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { StartSearch(); });
    closeSearch_ = new wxButton(this, IDC_CLOSE_SEARCH, "X", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    line_ = new wxStaticLine(this, IDC_SEARCH_LINE, wxDefaultPosition, wxSize(40, 2));
    go_ = new wxButton(this, wxID_OK, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    go_->SetDefault();
    SetDefaultItem(go_);

    // The main pane counts 100 pixels high in the minimum layout.
    main_->SetSize(main_->GetSize().x > 0 ? main_->GetSize().x : 300, 100);

    BeginGroup(layout::Orientation::Column);
    BeginGroup(layout::Orientation::Row);
    AddWindow(main_->Toolbar(), layout::kSizeFixed);
    AddSpace(0);
    AddControl(IDC_ON_TOP, layout::kSizeToText);
    EndGroup();
    BeginGroup(layout::Orientation::Row);
    searchGroup_ = BeginHideableGroup(layout::Orientation::Column, false);
    AddControl(IDC_SEARCH_LINE, layout::kSizeFixedHeight);
    // The tabs, for a file that has more than the search.
    tabsGroup_ = BeginHideableGroup(layout::Orientation::Column, side_->HasContents() || side_->HasIndex());
    AddControl(IDC_SIDE_TABS, layout::kSizeFixedHeight);
    EndGroup();
    contentsGroup_ = BeginHideableGroup(layout::Orientation::Column, false);
    BeginGroup(layout::Orientation::Row);
    AddControl(IDC_CONTENTS_LABEL, layout::kSizeFixedHeight);
    AddControl(IDC_CLOSE_CONTENTS, layout::kSizeFixed);
    EndGroup();
    AddSpace(2);
    AddControl(IDC_CONTENTS_TREE, layout::kSizeStretch);
    EndGroup();
    indexGroup_ = BeginHideableGroup(layout::Orientation::Column, false);
    BeginGroup(layout::Orientation::Row);
    AddControl(IDC_INDEX_LABEL, layout::kSizeFixedHeight);
    AddControl(IDC_CLOSE_INDEX, layout::kSizeFixed);
    EndGroup();
    AddControl(IDC_INDEX_FILTER, layout::kSizeFixedHeight);
    AddSpace(2);
    AddControl(IDC_INDEX_LIST, layout::kSizeStretch);
    EndGroup();
    searchTabGroup_ = BeginHideableGroup(layout::Orientation::Column, true);
    BeginGroup(layout::Orientation::Row);
    AddControl(IDC_TERM_LABEL, layout::kSizeFixedHeight);
    AddControl(IDC_CLOSE_SEARCH, layout::kSizeFixed);
    EndGroup();
    BeginGroup(layout::Orientation::Row);
    AddControl(IDC_TERM, layout::kSizeFixedHeight);
    AddControl(wxID_OK, layout::kSizeFixed);
    EndGroup();
    AddSpace(2);
    AddControl(IDC_RESULTS, layout::kSizeStretch);
    EndGroup();
    EndGroup();
    splitter_ = AddSplitter(15, 0, "Splitter");
    mainItem_ = AddWindow(main_, layout::kSizeStretch, 0, layout::kItemNoRepaint);
    EndGroup();
    AddSpace(4);
    EndGroup();

    // A first start (nothing stored) opens at a size for reading, centred; the layout's minimum
    // is only the smallest the window may become.
    if (!wxConfigBase::Get()->HasEntry("/HelpWindow/Left")) {
        SetSize(wxSize(std::max(GetSize().x, 860), std::max(GetSize().y, 640)));
        CentreOnScreen();
    }
    // The largest size is the screen's.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    SetMaxTrackSize(screen.GetSize());
    SetMaxSize(screen.GetSize());

    // The share the splitter starts with (from the profile, or 15) is the one the pane opens with.
    if (splitter_) rememberedShare_ = splitter_->share > 0 ? splitter_->share : 15;
    splitterShown_ = true;
    HideSearchPane();
    // The window manager takes the position of a window only once it is shown (GTK hands it the
    // one of the window's creation before): it is given again then.
    placedAt_ = GetPosition();

    Bind(wxEVT_CHECKBOX, &CHelpWindowDlg::OnOnTop, this, IDC_ON_TOP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartSearch(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { HideSearchPane(); }, IDC_CLOSE_SEARCH);
    results_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenResult(); });
    results_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        CallAfter([this] { OpenResult(); });
    });
    Bind(wxEVT_CLOSE_WINDOW, &CHelpWindowDlg::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_F1 && e.AltDown()) {
            ShowAboutBox(this);
            return;
        }
        // Esc closes the window, as the close box does.
        if (e.GetKeyCode() == WXK_ESCAPE && e.GetModifiers() == wxMOD_NONE) {
            Close();
            return;
        }
        if (e.GetKeyCode() == WXK_F3 && e.GetModifiers() == wxMOD_NONE && !findText_.empty()) {
            FindInPage(findText_);
            return;
        }
        // Ctrl, or Ctrl with Shift where the key's character needs it (the plus on many keyboards).
        const bool control = e.GetModifiers() == wxMOD_CONTROL ||
                             (e.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) && (e.GetKeyCode() == '+' || e.GetKeyCode() == '='));
        if (control && OnControlKey(e.GetKeyCode())) return;
        e.Skip();
    });
    Bind(wxEVT_SHOW, &CHelpWindowDlg::OnFirstShow, this);
    printWait_.Bind(wxEVT_TIMER, &CHelpWindowDlg::OnPrintWait, this);
}

// The start-up hint points at the Start button, the first time the window appears.
void CHelpWindowDlg::OnFirstShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown() || shownOnce_) return;
    shownOnce_ = true;
    if (!IsMaximized()) MoveTopLevel(GetHandle(), placedAt_.x, placedAt_.y);
    if (!startupHint_) return;
    CallAfter([this] {
        // The hint points into the window where the window manager has put it: up to a second
        // for the move above to arrive.
        // (The window's client area lies within its frame's decorations from the frame's corner.)
        const auto arrived = [this] {
            const wxPoint client = ClientToScreen(wxPoint(0, 0));
            return IsMaximized() || (client.x >= placedAt_.x && client.x - placedAt_.x < 64 &&
                                     client.y >= placedAt_.y && client.y - placedAt_.y < 100);
        };
        for (int i = 0; i < 40 && !arrived(); ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(25);
        }
        CBalloonTip::ShowAndWait(kBalloonTitle, wxString::FromUTF8(kBalloonText), ClientToScreen(wxPoint(25, 27)),
                                 this);
    });
}

bool CHelpWindowDlg::OnControlKey(int key) {
    switch (key) {
        case 'O': {
            wxFileDialog choose(this, wxString::FromUTF8(kOpenCaption), wxEmptyString, wxEmptyString,
                                wxString::FromUTF8(kOpenFilter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (choose.ShowModal() == wxID_OK) OpenHelpFile(choose.GetPath().utf8_string());
            return true;
        }
        case 'F': {
            wxTextEntryDialog ask(this, wxString::FromUTF8(kFindPrompt), GetTitle(), findText_);
            if (ask.ShowModal() == wxID_OK && !ask.GetValue().empty()) FindInPage(ask.GetValue());
            return true;
        }
        // Ctrl+plus (also "=", the plus key without shift on many keyboards), Ctrl+minus, Ctrl+0.
        case '+': case '=': case WXK_ADD: case WXK_NUMPAD_ADD: Zoom(zoom_ * kZoomStep); return true;
        case '-': case WXK_SUBTRACT: case WXK_NUMPAD_SUBTRACT: Zoom(zoom_ / kZoomStep); return true;
        case '0': case WXK_NUMPAD0: Zoom(1.0); return true;
        default: return false;
    }
}

void CHelpWindowDlg::Zoom(double factor) {
    zoom_ = std::min(kZoomMost, std::max(kZoomLeast, factor));
    if (std::abs(zoom_ - 1.0) < 0.01) zoom_ = 1.0;
    main_->Browser()->SetZoomFactor(static_cast<float>(zoom_));
}

long CHelpWindowDlg::FindInPage(const wxString& text) {
    findText_ = text;
    const long found = main_->Browser()->Find(text, wxWEBVIEW_FIND_HIGHLIGHT_RESULT | wxWEBVIEW_FIND_WRAP);
    lastFound_ = found == wxNOT_FOUND ? 0 : found;
    if (lastFound_ == 0) Message(kNotFound, wxOK | wxICON_WARNING);
    return lastFound_;
}

bool CHelpWindowDlg::OpenHelpFile(const std::string& chosen) {
    std::string located;
    viewer::HelpFile probe;
    if (!viewer::LocateHelpFile(chosen, viewer::LocatorPlaces::System(), &located) || !probe.Open(located)) {
        Message(wxString::FromUTF8(kCannotOpen), wxOK | wxICON_WARNING);
        return false;
    }
    const viewer::SystemRecords records = viewer::ReadSystemRecords(probe);
    probe.Close();
    HideSearchPane();
    path_ = located;
    options_.helpFile = located;
    // It opens at its own first topic, which is its home page too.
    topic_ = records.defaultTopic;
    options_.homePage = records.defaultTopic;
    if (its_) static_cast<CItsHandler*>(its_.get())->SetHelpFile(path_);
    main_->SetHelpFile(path_, options_.homePage);
    hidden_->SetHelpFile(path_, options_.homePage);
    side_->Load(path_);
    main_->ShowContentsButton(side_->HasContents() || side_->HasIndex());
    Tree().ShowGroup(tabsGroup_, side_->HasContents() || side_->HasIndex());
    results_->DeleteAllItems();
    lastTerm_.clear();
    cursor_ = viewer::FindCursor();
    catalogue_.clear();
    std::vector<std::string> catalogue;
    if (viewer::FillCatalogue(path_, &catalogue) == viewer::CatalogueResult::Ok) StartReadingTopics(catalogue);
    (void)main_->NavigateTopic(topic_);
    (void)hidden_->NavigateTopic(topic_);
    return true;
}

// With a sink set, the style is dropped and nothing blocks. The print-all question needs an answer
// and does not come through here; a caller that cannot answer passes ask = false.
void CHelpWindowDlg::Message(const wxString& text, long style) {
    if (messageSink) {
        messageSink(text);
        return;
    }
    wxMessageBox(text, GetTitle(), style, this);
}

void CHelpWindowDlg::OnOnTop(wxCommandEvent&) {
    long style = GetWindowStyleFlag();
    if (onTop_->GetValue()) style |= wxSTAY_ON_TOP;
    else style &= ~wxSTAY_ON_TOP;
    SetWindowStyleFlag(style);
    if (!onTop_->GetValue()) Show();
}

// A modal run ends with wxID_CANCEL and the event stops here; otherwise Skip() passes the close on
// to the default handling.
void CHelpWindowDlg::OnCloseWindow(wxCloseEvent& event) {
    if (IsModal()) EndModal(wxID_CANCEL);
    else event.Skip();
}

// Reads the topic list that searching, opening results and print-all share. Only a failed
// enumeration shows a message; other failures show up solely in the return value.
bool CHelpWindowDlg::FillCatalogueFromFile() {
    const viewer::CatalogueResult r = viewer::FillCatalogue(path_, &catalogue_);
    if (r == viewer::CatalogueResult::EnumerateFailed) Message(kErrorText, wxOK);
    return r == viewer::CatalogueResult::Ok;
}

void CHelpWindowDlg::HideSearchPane() {
    if (!splitterShown_ || !splitter_ || !searchGroup_) return;
    // Taken before the weights change below, since ShowSearchPane restores this share. It is
    // rounded to a whole number: 22.6 is kept as 23, 22.4 as 22.
    rememberedShare_ = static_cast<int>(splitter_->share + 0.5);
    // The item before the splitter gives up its weight and the topic pane takes 100, so the hidden
    // search pane claims no share of the row.
    layout::Item* before = Tree().SplitterNeighbour(splitter_, false);
    if (before) Tree().SetWeight(before, 0);
    if (mainItem_) Tree().SetWeight(mainItem_, 100);
    Tree().ShowGroup(splitter_, false);
    splitterShown_ = false;
    ShowGroup(searchGroup_, false);
}

void CHelpWindowDlg::ShowSearchPane() { ShowSidePane(SideTab::Search); }

void CHelpWindowDlg::ShowSidePane(SideTab tab) {
    if (!splitter_ || !searchGroup_) return;
    if (!splitterShown_) {
        FillCatalogueFromFile();
        Tree().ShowGroup(splitter_, true);
        // Wide enough for the tabs to stand side by side.
        double share = rememberedShare_;
        if (side_->HasContents() || side_->HasIndex()) {
            const double least = 100.0 * (side_->TabsWidth()) / std::max(1, GetClientSize().x);
            share = std::max(share, std::min(least, 60.0));
        }
        Tree().SetSplitterShare(splitter_, share);
        splitterShown_ = true;
        ShowSideTab(tab, false);
        ShowGroup(searchGroup_, true);
    } else if (tab == SideTab::Search && side_->Current() == SideTab::Search) {
        return;  // open on the search already: nothing happens
    } else {
        ShowSideTab(tab);
    }
    if (side_->Current() == SideTab::Search) term_->SetFocus();
}

void CHelpWindowDlg::ShowSideTab(SideTab tab, bool relayout) {
    side_->Select(tab);
    const SideTab shown = side_->Current();
    Tree().ShowGroup(contentsGroup_, shown == SideTab::Contents);
    Tree().ShowGroup(indexGroup_, shown == SideTab::Index);
    Tree().ShowGroup(searchTabGroup_, shown == SideTab::Search);
    if (relayout) ShowGroup(searchGroup_, true);
    // The topic shown stands selected in the contents.
    if (shown == SideTab::Contents) SelectShownTopic();
}

void CHelpWindowDlg::ShowSideTopic(const std::string& topic) {
    // An address outside the help file ("http://...") is shown as it is.
    const std::size_t colon = topic.find(':');
    if (colon != std::string::npos && topic.compare(colon, 3, "://") == 0) main_->NavigateUrl(topic);
    else (void)main_->NavigateTopic(topic);
}

void CHelpWindowDlg::SelectShownTopic() {
    viewer::ItsAddress address;
    if (viewer::ParseItsUrl(main_->Browser()->GetCurrentURL().utf8_string(), &address))
        side_->ShowingTopic(address.object);
}

void CHelpWindowDlg::StartSearch() {
    const std::string term = viewer::TrimTerm(platform::Utf8ToCp1252(term_->GetValue().utf8_string()));
    if (term.size() < viewer::kMinSearchTermBytes) {
        Message(kTooShort, wxOK | wxICON_WARNING);
        return;
    }
    std::vector<viewer::SearchHit> hits;
    viewer::SearchResult result;
    {
        wxBusyCursor wait;
        // The topics are read once, in the background; a catalogue read anew that lists other
        // topics is read anew as well.
        if (!index_ || index_->Catalogue() != catalogue_) StartReadingTopics(catalogue_);
        // The window stays alive while the reading ends.
        while (!index_->Ready()) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        result = index_->Search(term, &hits);
    }
    if (result == viewer::SearchResult::OpenFailed) {
        Message(kErrorText, wxOK);
        return;
    }
    lastTerm_ = term;
    results_->Freeze();  // a large help file lists thousands of titles
    results_->DeleteAllItems();
    for (const viewer::SearchHit& hit : hits) {
        const wxString title = hit.utf8 ? wxString::FromUTF8(hit.title) : wxString::FromUTF8(platform::Cp1252ToUtf8(hit.title));
        const long row = results_->InsertItem(results_->GetItemCount(), title);
        results_->SetItemData(row, static_cast<long>(hit.index));
    }
    results_->Thaw();
    if (hits.empty() && result == viewer::SearchResult::Ok) Message(kNotFound, wxOK | wxICON_WARNING);
}

// A selected row with a usable topic is navigated to, and OnPaneLoaded highlights it later. With
// no selection, an index outside the catalogue or no URL, the page already shown is highlighted
// instead.
void CHelpWindowDlg::OpenResult() {
    const long row = results_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0) {
        const auto index = static_cast<std::size_t>(results_->GetItemData(row));
        if (index < catalogue_.size()) {
            std::string url;
            if (viewer::MakeTopicUrl(path_, catalogue_[index], &url)) {
                // Highlighting waits for the new document (the load event), not only for the
                // waiting events.
                pendingHighlight_ = url;
                // The awaited URL is stored before navigating, so the load event finds it. A
                // second click before the load overwrites it, and the first page's load then no
                // longer matches.
                main_->NavigateTopic(catalogue_[index]);
                return;
            }
        }
    }
    Highlight();
}

void CHelpWindowDlg::OnPaneLoaded(wxWebViewEvent& event) {
    event.Skip();
    pageLoaded_ = true;
    // The browser hands the address over percent-encoded (a blank in the path is "%20").
    if (printAllPending_ && viewer::PercentDecode(event.GetURL().utf8_string()) == "its:" + path_ + "::/") {
        printAllPending_ = false;
        printWait_.Stop();
        CallAfter([this] { PrintWrittenDocument(); });
        return;
    }
    const std::string url = viewer::PercentDecode(event.GetURL().utf8_string());
    if (splitterShown_ && side_->Current() == SideTab::Contents) SelectShownTopic();
    if (!pendingHighlight_.empty() && viewer::LowerCp1252(url) == viewer::LowerCp1252(pendingHighlight_)) {
        pendingHighlight_.clear();
        Highlight();
    }
}

// Marks the last search term in the current page and scrolls to one occurrence. The count and
// index are reset first, so a missing view, an empty term or a failed script reports 0 and -1.
void CHelpWindowDlg::Highlight() {
    wxWebView* view = main_->Browser();
    highlightCount_ = 0;
    highlightIndex_ = -1;
    if (view && !lastTerm_.empty()) {
        const std::string term = platform::Cp1252ToUtf8(lastTerm_);
        wxString output;
        // The script is a function in parentheses; appending the quoted term in parentheses calls
        // it. Its return value arrives as text, and anything that is not a number leaves the count
        // at 0.
        if (view->RunScript(wxString::FromUTF8(std::string(kHighlightScript) + "(" + JsString(term) + ")"), &output)) {
            long n = 0;
            if (output.ToLong(&n)) highlightCount_ = static_cast<int>(n);
        }
        // The cursor chooses the occurrence from page, term and count; a negative index means no
        // scrolling.
        highlightIndex_ = cursor_.Next(view->GetCurrentURL().utf8_string(), lastTerm_, highlightCount_);
        // All highlight spans share one id, so they are collected with querySelectorAll and picked
        // by index; a lookup by id would yield just the first.
        if (highlightIndex_ >= 0)
            view->RunScript(wxString::Format(
                "(function(){var s=document.querySelectorAll('span#CHtmlView_Search')[%d];"
                "if(s)s.scrollIntoView(true);return 0;})()",
                highlightIndex_));
    }
    // Called even when nothing was marked, so whoever waits for the highlighting is released.
    if (onHighlighted) onHighlighted();
}

void CHelpWindowDlg::PrintAllTopics(bool ask) {
    if (printingAll_) return;
    if (ask && wxMessageBox(wxString::FromUTF8(kPrintAllQuestion), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    printingAll_ = true;
    // Every topic the catalogue lists arrives on paper, or the run says it did not.
    bool complete = true;
    std::vector<std::string> parts;
    {
        wxBusyCursor wait;
        if (!splitterShown_ && viewer::FillCatalogue(path_, &catalogue_) == viewer::CatalogueResult::EnumerateFailed) {
            Message(kErrorText, wxOK);
            complete = false;
        }
        viewer::HelpFile file;
        if (!file.Open(path_)) {
            printingAll_ = false;
            Message(kErrorText, wxOK);
            if (onPrintedAll) onPrintedAll(false);
            return;
        }
        viewer::PrintAllDocument doc(path_);
        std::string page;
        for (const std::string& entry : catalogue_) {
            const viewer::TopicResult r = file.ReadTopic(entry, &page);
            if (r == viewer::TopicResult::Unresolved || r == viewer::TopicResult::Unreadable) {
                complete = false;
                if (onTopicLeftOut) onTopicLeftOut(entry);
            }
            if (r != viewer::TopicResult::Ok) continue;
            // The document goes to the browser as UTF-8.
            doc.AddTopic(viewer::PageIsUtf8(page) ? page : platform::Cp1252ToUtf8(page));
        }
        // Into a file, a large help file goes in parts; the print dialog takes one document.
        parts = main_->PrintToFile().empty() ? std::vector<std::string>{doc.Build()}
                                                : doc.BuildParts(viewer::kPrintPartBytes);
    }
    wxWebView* view = main_->Browser();
    printAllReturn_ = view->GetCurrentURL();
    const std::string base = "its:" + path_ + "::/";
    if (!main_->PrintToFile().empty()) {
        wxWeakRef<CHelpWindowDlg> self(this);
        pdfJob_ = std::make_unique<CPdfPrintJob>(view, base, std::move(parts), main_->PrintToFile(),
                                                 [self, complete](bool ok) {
                                                     if (self) self->CallAfter([w = self.get(), ok, complete] {
                                                         w->pdfJob_.reset();
                                                         w->FinishPrintAll(ok && complete);
                                                     });
                                                 });
        pdfJob_->Start();
        return;
    }
    // Printed once the written document has loaded (OnPaneLoaded), then back to this page.
    printAllComplete_ = complete;
    printAllPending_ = true;
    // A browser that has never loaded a page (Wine has no engine) gets the short wait.
    printWait_.StartOnce(pageLoaded_ ? kPrintedPageWaitMs : kFirstPageWaitMs);
    view->SetPage(wxString::FromUTF8(parts.front()), wxString::FromUTF8(base));
}

void CHelpWindowDlg::PrintAllOnceTheFirstPageLoads() {
    printAllAtStart_ = true;
    main_->Browser()->Bind(wxEVT_WEBVIEW_LOADED, &CHelpWindowDlg::OnFirstPage, this);
    main_->Browser()->Bind(wxEVT_WEBVIEW_ERROR, &CHelpWindowDlg::OnFirstPage, this);
    // A browser that loads nothing (Wine has no engine) says neither: then nothing can be printed.
    printWait_.StartOnce(kFirstPageWaitMs);
}

void CHelpWindowDlg::OnFirstPage(wxWebViewEvent& event) {
    event.Skip();
    if (!printAllAtStart_ || !event.GetURL().StartsWith("its:")) return;
    printAllAtStart_ = false;
    printWait_.Stop();
    CallAfter([this] { PrintAllTopics(false); });
}

void CHelpWindowDlg::OnPrintWait(wxTimerEvent&) {
    if (printAllAtStart_) {
        printAllAtStart_ = false;
        if (onPrintedAll) onPrintedAll(false);
    } else if (printAllPending_) {
        // The written document never loaded: nothing was printed.
        printAllPending_ = false;
        FinishPrintAll(false);
    }
}

void CHelpWindowDlg::PrintWrittenDocument() {
    main_->Browser()->Print();
    FinishPrintAll(printAllComplete_);
}

void CHelpWindowDlg::FinishPrintAll(bool ok) {
    wxWebView* v = main_->Browser();
    // One step back in the history where the written document made one, else the page again.
    const auto back = v->GetBackwardHistory();
    if (main_->CanGoBack() && !back.empty() && back.back()->GetUrl() == printAllReturn_) v->GoBack();
    else v->LoadURL(printAllReturn_);
    printingAll_ = false;
    if (onPrintedAll) onPrintedAll(ok);
}

void CHelpWindowDlg::ShowRegistryTopic() {
    std::string topic;
    if (handover::ReadHandedOverTopic(&topic)) topic_ = topic;
    (void)main_->NavigateTopic(topic_);
}

std::intptr_t CHelpWindowDlg::HandleInstanceMessage(std::uint32_t message) {
    if (message == question_) return static_cast<std::intptr_t>(question_);
    switch (message) {
        case platform::kMessageToFront:
            if (IsIconized()) Iconize(false);
            Show();
            Raise();
            return 0;
        case handover::kShowRegistryTopic: ShowRegistryTopic(); return 0;
        case platform::kMessageClose:
            CallAfter([this] { Close(); });
            return 0;
        default: return 0;
    }
}
