// CHHCtrl over wxWebView (WebKitGTK; Internet Explorer on Windows): the "its:" handler, the toolbar, printing and no context menu.
#include "viewer/ui/hh_ctrl.h"

#include <memory>

#include <wx/sizer.h>
#include <wx/utils.h>

#include "viewer/chm/locator.h"
#include "viewer/ui/toolbar_images.h"
#include "viewer/ui/web_native.h"

// Puts a web view into a panel and lets a toolbar, made when the button mask asks for one, drive
// it. Clicks arrive in OnToolCommand, which moves the browser itself or calls a function of owner_
// for what concerns the surrounding window. path_ and home_ decide where topics and the Start
// button lead, and SetHelpFile exchanges them without loading a page. toolbar_ and browser_ may
// both stay null, so the methods test them before use.
CHHCtrl::CHHCtrl(wxWindow* parent, int id, const std::string& locatedPath, unsigned buttonMask,
                 const std::string& homePage, HHCtrlOwner owner, wxSharedPtr<wxWebViewHandler> its)
    : wxPanel(parent, id), path_(locatedPath), home_(homePage), owner_(std::move(owner)) {
    if (buttonMask != 0) {
        // The toolbar is a child of parent, not of this pane: the sizer below lays out the browser
        // alone, and placing the toolbar is left to the window around it.
        toolbar_ = new wxToolBar(parent, kToolbarControlId, wxDefaultPosition, wxDefaultSize,
                                 wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
        toolbar_->SetToolBitmapSize(wxSize(kToolImageSize, kToolImageSize));
        static const char* const kLabels[] = {"Startseite", "Zurück", "Vorwärts", "Drucken",
                                              "Suchen",     "Schließen", "Inhalt"};
        static const char* const kTips[] = {"Startseite", "Zurück", "Vorwärts",
                                            "Drucken (mit gedrückter Strg-Taste: alle Themen)", "Suchen",
                                            "Schließen", "Inhalt"};
        for (int i = 0; i < 7; ++i) {
            // Bits follow the command order: mask 0x41 has bits 0 and 6 and gives Start and
            // Inhalt. Bits above 6 are ignored.
            if (!(buttonMask & (1u << i))) continue;
            // An empty home page still counts as a home page: the Start button is always there.
            const wxBitmap normal = ToolbarImage(i < 5 ? i : i == 6 ? kContentsImage : 0, false);
            const wxBitmap disabled = ToolbarImage(i < 5 ? i : i == 6 ? kContentsImage : 0, true);
            toolbar_->AddTool(ToolId(ID_TB_START + i), wxString::FromUTF8(kLabels[i]), normal, disabled, wxITEM_NORMAL,
                              wxString::FromUTF8(kTips[i]));
        }
        // Tools show up after Realize, and the best size is right once they are laid out.
        toolbar_->Realize();
        toolbar_->SetSize(toolbar_->GetBestSize());
        // A click brings the lowered id: 0x7F00 + 0x8000 is 0xFF00, ID_TB_START again.
        toolbar_->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) { OnToolCommand(e.GetId() + kToolIdOffset); });
    }
    browser_ = wxWebView::New(this, kBrowserControlId, "about:blank");
    // Without a browser the pane stays an empty panel and Ok() returns false; the toolbar may
    // exist already.
    if (!browser_) return;
    if (its) browser_->RegisterHandler(its);
    browser_->EnableContextMenu(false);
    ConfigureWebView(browser_->GetNativeBackend());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(browser_, 1, wxEXPAND);
    SetSizer(sizer);
    browser_->Bind(wxEVT_WEBVIEW_LOADED, &CHHCtrl::OnLoaded, this);
    browser_->Bind(wxEVT_WEBVIEW_NAVIGATED, [this](wxWebViewEvent& e) {
        UpdateHistoryButtons();
        e.Skip();
    });
    // New windows are allowed: they open in this pane.
    browser_->Bind(wxEVT_WEBVIEW_NEWWINDOW, [this](wxWebViewEvent& e) { browser_->LoadURL(e.GetURL()); });
    UpdateHistoryButtons();
}

void CHHCtrl::OnLoaded(wxWebViewEvent& event) {
    UpdateHistoryButtons();
    // Skipping passes the event on, so that other handlers of the same load still see it.
    event.Skip();
}

void CHHCtrl::UpdateHistoryButtons() {
    if (!toolbar_ || !browser_) return;
    // The mask may have left a button out, so it is looked up before it is enabled or disabled.
    if (toolbar_->FindById(ToolId(ID_TB_BACK))) toolbar_->EnableTool(ToolId(ID_TB_BACK), CanGoBack());
    if (toolbar_->FindById(ToolId(ID_TB_FORWARD))) toolbar_->EnableTool(ToolId(ID_TB_FORWARD), browser_->CanGoForward());
}

bool CHHCtrl::CanGoBack() const {
    // The browser starts on about:blank, which is no step back from the first topic (WebKit
    // offers no way to clear its history).
    if (!browser_ || !browser_->CanGoBack()) return false;
    // The list runs from oldest to newest, so back() is the page that GoBack would show. With
    // about:blank, A and B loaded in turn, B may go back to A, but A may not go back.
    const auto back = browser_->GetBackwardHistory();
    return !back.empty() && back.back()->GetUrl() != "about:blank";
}

bool CHHCtrl::NavigateTopic(const std::string& topic) {
    std::string url;
    if (!browser_ || !viewer::MakeTopicUrl(path_, topic, &url)) return false;
    browser_->LoadURL(wxString::FromUTF8(url));
    // True means that the load was requested; whether the topic exists shows later, when the
    // handler is asked for it.
    return true;
}

void CHHCtrl::SetHelpFile(const std::string& locatedPath, const std::string& homePage) {
    // The page on display stays until the next navigation. CItsHandler keeps a path of its own and
    // refuses addresses naming another file, so it has to be switched as well.
    path_ = locatedPath;
    home_ = homePage;
}

void CHHCtrl::ShowContentsButton(bool show) {
    // Nothing to do when the button already is as wanted; this also keeps a second one from being
    // inserted.
    if (!toolbar_ || (toolbar_->FindById(ToolId(ID_TB_CONTENTS)) != nullptr) == show) return;
    if (show) {
        // After "Suchen" (or last, without it).
        const int search = toolbar_->GetToolPos(ToolId(ID_TB_SEARCH));
        // GetToolPos gives -1 when there is no such tool. With Suchen at position 4 the new button
        // goes to 5.
        const std::size_t at = search >= 0 ? static_cast<std::size_t>(search) + 1 : toolbar_->GetToolsCount();
        toolbar_->InsertTool(at, ToolId(ID_TB_CONTENTS), "Inhalt", ToolbarImage(kContentsImage, false),
                             ToolbarImage(kContentsImage, true), wxITEM_NORMAL, "Inhalt");
    } else {
        toolbar_->DeleteTool(ToolId(ID_TB_CONTENTS));
    }
    toolbar_->Realize();
    toolbar_->SetSize(toolbar_->GetBestSize());
}

void CHHCtrl::NavigateUrl(const std::string& url) {
    if (browser_) browser_->LoadURL(wxString::FromUTF8(url));
}

void CHHCtrl::OnToolCommand(int id) {
    switch (id) {
        case ID_TB_START:
            if (owner_.hideSearchPane) owner_.hideSearchPane();
            // A home page with a colon is taken as a complete address and loaded as it stands. A
            // plain name such as "intro.htm" is a topic of the current help file and needs path_.
            if (path_.empty() || home_.find(':') != std::string::npos) NavigateUrl(home_);
            else if (!home_.empty()) (void)NavigateTopic(home_);
            break;
        case ID_TB_BACK:
            // Asks the pane's own CanGoBack, which also covers a null browser, so that the button
            // cannot lead to about:blank.
            if (CanGoBack()) browser_->GoBack();
            break;
        case ID_TB_FORWARD:
            if (browser_ && browser_->CanGoForward()) browser_->GoForward();
            break;
        case ID_TB_PRINT: PrintCurrent(); break;
        case ID_TB_SEARCH:
            if (owner_.showSearchPane) owner_.showSearchPane();
            break;
        case ID_TB_CONTENTS:
            if (owner_.showContents) owner_.showContents();
            break;
        case ID_TB_CLOSE:
            if (owner_.close) owner_.close();
            break;
        default: break;
    }
}

void CHHCtrl::PrintCurrent() {
    // The key state is read twice; the second reading decides.
    (void)wxGetKeyState(WXK_CONTROL);
    // With Ctrl held the current page is not printed, even when the owner has set no
    // printAllTopics.
    if (wxGetKeyState(WXK_CONTROL)) {
        if (owner_.printAllTopics) owner_.printAllTopics();
        return;
    }
    if (!browser_) return;
    if (!PrintToFile().empty()) {
        // The result is reported through onPrinted; the dialog branch below does not call it.
        PrintToPdf(browser_->GetNativeBackend(), PrintToFile(), onPrinted);
        return;
    }
    browser_->Print();
}
