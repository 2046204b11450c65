// CHelpWindowDlg: building the window, the search pane, search and highlighting, print-all, hand-over.
#include "viewer/ui/help_window.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "handover/help_viewer.h"
#include "platform/encoding.h"
#include "viewer/chm/help_file.h"
#include "viewer/chm/locator.h"
#include "viewer/chm/text_rules.h"
#include "viewer/search/page_text.h"
#include "viewer/search/print_all.h"
#include "viewer/ui/about_box.h"
#include "viewer/ui/balloon.h"
#include "viewer/ui/its_handler.h"
#include "viewer/ui/web_native.h"

namespace {

const char kErrorText[] = "   *** ERROR ***\n";
const char kTooShort[] = "Mindestens drei Zeichen bitte!";
const char kNotFound[] = "Begriff nicht gefunden!";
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
            case '<': out += "\\x3c"; break;
            default:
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
}

void CHelpWindowDlg::BuildWindow() {
    HHCtrlOwner owner;
    owner.showSearchPane = [this] { CallAfter([this] { ShowSearchPane(); }); };
    owner.hideSearchPane = [this] { CallAfter([this] { HideSearchPane(); }); };
    owner.printAllTopics = [this] { CallAfter([this] { PrintAllTopics(); }); };
    owner.close = [this] { CallAfter([this] { Close(); }); };
    main_ = new CHHCtrl(this, IDC_MAIN_PANE, path_, 31, options_.homePage, owner, its_);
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
    term_ = new wxTextCtrl(this, IDC_TERM, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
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
        e.Skip();
    });
    Bind(wxEVT_SHOW, &CHelpWindowDlg::OnFirstShow, this);
}

// The start-up hint points at the Start button, the first time the window appears.
void CHelpWindowDlg::OnFirstShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown() || shownOnce_) return;
    shownOnce_ = true;
    if (!startupHint_) return;
    CallAfter([this] {
        CBalloonTip::ShowAndWait(kBalloonTitle, wxString::FromUTF8(kBalloonText), ClientToScreen(wxPoint(25, 27)),
                                 this);
    });
}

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

void CHelpWindowDlg::OnCloseWindow(wxCloseEvent& event) {
    if (IsModal()) EndModal(wxID_CANCEL);
    else event.Skip();
}

bool CHelpWindowDlg::FillCatalogueFromFile() {
    const viewer::CatalogueResult r = viewer::FillCatalogue(path_, &catalogue_);
    if (r == viewer::CatalogueResult::EnumerateFailed) Message(kErrorText, wxOK);
    return r == viewer::CatalogueResult::Ok;
}

void CHelpWindowDlg::HideSearchPane() {
    if (!splitterShown_ || !splitter_ || !searchGroup_) return;
    rememberedShare_ = static_cast<int>(splitter_->share + 0.5);
    layout::Item* before = Tree().SplitterNeighbour(splitter_, false);
    if (before) Tree().SetWeight(before, 0);
    if (mainItem_) Tree().SetWeight(mainItem_, 100);
    Tree().ShowGroup(splitter_, false);
    splitterShown_ = false;
    ShowGroup(searchGroup_, false);
}

void CHelpWindowDlg::ShowSearchPane() {
    if (splitterShown_ || !splitter_ || !searchGroup_) return;
    FillCatalogueFromFile();
    Tree().ShowGroup(splitter_, true);
    Tree().SetSplitterShare(splitter_, rememberedShare_);
    splitterShown_ = true;
    ShowGroup(searchGroup_, true);
    term_->SetFocus();
}

void CHelpWindowDlg::StartSearch() {
    const std::string term = viewer::TrimTerm(platform::Utf8ToCp1252(term_->GetValue().utf8_string()));
    if (term.size() < viewer::kMinSearchTermBytes) {
        Message(kTooShort, wxOK | wxICON_WARNING);
        return;
    }
    std::vector<viewer::SearchHit> hits;
    bool stopped = false;
    viewer::SearchResult result;
    {
        wxBusyCursor wait;
        result = viewer::SearchTopics(path_, catalogue_, term, &hits, {}, [&](std::size_t, std::size_t) {
            wxTheApp->Yield(true);
            if (wxGetKeyState(WXK_ESCAPE)) stopped = true;
            return !stopped;
        });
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
                main_->NavigateTopic(catalogue_[index]);
                return;
            }
        }
    }
    Highlight();
}

void CHelpWindowDlg::OnPaneLoaded(wxWebViewEvent& event) {
    event.Skip();
    if (printAllPending_ && event.GetURL() == wxString::FromUTF8("its:" + path_ + "::/")) {
        printAllPending_ = false;
        CallAfter([this] { PrintWrittenDocument(); });
        return;
    }
    const std::string url = viewer::PercentDecode(event.GetURL().utf8_string());
    if (!pendingHighlight_.empty() && viewer::LowerCp1252(url) == viewer::LowerCp1252(pendingHighlight_)) {
        pendingHighlight_.clear();
        Highlight();
    }
}

void CHelpWindowDlg::Highlight() {
    wxWebView* view = main_->Browser();
    highlightCount_ = 0;
    highlightIndex_ = -1;
    if (view && !lastTerm_.empty()) {
        const std::string term = platform::Cp1252ToUtf8(lastTerm_);
        wxString output;
        if (view->RunScript(wxString::FromUTF8(std::string(kHighlightScript) + "(" + JsString(term) + ")"), &output)) {
            long n = 0;
            if (output.ToLong(&n)) highlightCount_ = static_cast<int>(n);
        }
        highlightIndex_ = cursor_.Next(view->GetCurrentURL().utf8_string(), lastTerm_, highlightCount_);
        if (highlightIndex_ >= 0)
            view->RunScript(wxString::Format(
                "(function(){var s=document.querySelectorAll('span#CHtmlView_Search')[%d];"
                "if(s)s.scrollIntoView(true);return 0;})()",
                highlightIndex_));
    }
    if (onHighlighted) onHighlighted();
}

void CHelpWindowDlg::PrintAllTopics(bool ask) {
    if (printingAll_) return;
    if (ask && wxMessageBox(wxString::FromUTF8(kPrintAllQuestion), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    printingAll_ = true;
    std::string html;
    {
        wxBusyCursor wait;
        if (!splitterShown_) FillCatalogueFromFile();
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
            if (file.ReadTopic(entry, &page) != viewer::TopicResult::Ok) continue;
            // The document goes to the browser as UTF-8.
            doc.AddTopic(viewer::PageIsUtf8(page) ? page : platform::Cp1252ToUtf8(page));
        }
        html = doc.Build();
    }
    // Printed once the written document has loaded (OnPaneLoaded), then back to this page.
    wxWebView* view = main_->Browser();
    printAllReturn_ = view->GetCurrentURL();
    printAllPending_ = true;
    view->SetPage(wxString::FromUTF8(html), wxString::FromUTF8("its:" + path_ + "::/"));
}

void CHelpWindowDlg::PrintAllOnceTheFirstPageLoads() {
    printAllAtStart_ = true;
    main_->Browser()->Bind(wxEVT_WEBVIEW_LOADED, &CHelpWindowDlg::OnFirstPage, this);
    main_->Browser()->Bind(wxEVT_WEBVIEW_ERROR, &CHelpWindowDlg::OnFirstPage, this);
}

void CHelpWindowDlg::OnFirstPage(wxWebViewEvent& event) {
    event.Skip();
    if (!printAllAtStart_ || !event.GetURL().StartsWith("its:")) return;
    printAllAtStart_ = false;
    CallAfter([this] { PrintAllTopics(false); });
}

void CHelpWindowDlg::PrintWrittenDocument() {
    wxWebView* view = main_->Browser();
    wxWeakRef<CHelpWindowDlg> self(this);
    auto finish = [self](bool ok) {
        if (!self) return;
        CHelpWindowDlg* w = self.get();
        wxWebView* v = w->main_->Browser();
        // One step back in the history where the written document made one, else the page again.
        const auto back = v->GetBackwardHistory();
        if (w->main_->CanGoBack() && !back.empty() && back.back()->GetUrl() == w->printAllReturn_) v->GoBack();
        else v->LoadURL(w->printAllReturn_);
        w->printingAll_ = false;
        if (w->onPrintedAll) w->onPrintedAll(ok);
    };
    if (!main_->PrintToFile().empty()) {
        PrintToPdf(view->GetNativeBackend(), main_->PrintToFile(), finish);
    } else {
        view->Print();
        finish(true);
    }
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
