// CHHCtrl: one browser pane showing topics of the help file, with the pane's toolbar.
#pragma once

#include <functional>
#include <string>

#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

// Toolbar commands; bit i of the button mask adds command ID_TB_START + i.
enum : int {
    ID_TB_START = 0xFF00,
    ID_TB_BACK = 0xFF01,
    ID_TB_FORWARD = 0xFF02,
    ID_TB_PRINT = 0xFF03,
    ID_TB_SEARCH = 0xFF04,
    ID_TB_CLOSE = 0xFF05,
    ID_TB_CONTENTS = 0xFF06,  // the side pane on its contents (help files with a contents or an index)
};
constexpr int kBrowserControlId = 0xE900;

// The toolbar's own id of a command's button. wxMSW reads a control's command id as a signed
// 16-bit number, so 0xFF00 and above would arrive as negative ids that no button has: the
// buttons carry the commands 0x8000 lower, and clicks are handed on as the commands again.
constexpr int kToolIdOffset = 0x8000;
constexpr int ToolId(int command) { return command - kToolIdOffset; }
static_assert(ToolId(ID_TB_START) > 0 && ToolId(ID_TB_CONTENTS) < 32767, "tool ids wxMSW takes");
constexpr int kToolbarControlId = 1;

// What the pane asks of the window it sits in (the main window's private messages).
struct HHCtrlOwner {
    std::function<void()> showSearchPane;
    std::function<void()> showContents;
    std::function<void()> hideSearchPane;
    std::function<void()> printAllTopics;
    std::function<void()> close;
};

class CHHCtrl : public wxPanel {
public:
    // locatedPath: the help file the locator found. Ok() is false when the browser cannot be
    // made. buttonMask 0: no toolbar. its: the window's "its:" handler, registered with the
    // browser's context through this pane (null: none, as the panes share a context where another
    // pane registered it, or the system serves "its:" itself).
    CHHCtrl(wxWindow* parent, int id, const std::string& locatedPath, unsigned buttonMask,
            const std::string& homePage, HHCtrlOwner owner, wxSharedPtr<wxWebViewHandler> its);
    bool Ok() const { return browser_ != nullptr; }

    wxWebView* Browser() const { return browser_; }
    wxToolBar* Toolbar() const { return toolbar_; }
    const std::string& LocatedPath() const { return path_; }
    // Another help file and home page from now on (the window opened it).
    void SetHelpFile(const std::string& locatedPath, const std::string& homePage);
    // The "Inhalt" button after "Suchen", for a help file with a contents or an index.
    void ShowContentsButton(bool show);

    // "its:<located path>::<topic>"; false (and nothing happens) without a located path or
    // when the address does not fit.
    bool NavigateTopic(const std::string& topic);
    void NavigateUrl(const std::string& url);
    // The toolbar's command; any other id does nothing.
    void OnToolCommand(int id);
    // Prints the current document; with Ctrl held, asks the owner to print everything instead.
    void PrintCurrent();
    // Where print commands write a PDF without a dialog (empty: the print dialog).
    void SetPrintToFile(const std::string& pdfPath) { printToFile_ = pdfPath; }
    const std::string& PrintToFile() const { return printToFile_; }
    // Called when a PDF print job ends (true: written).
    std::function<void(bool)> onPrinted;

    // A step back leads to a page of ours.
    bool CanGoBack() const;
    // Back/Forward follow the browser's history.
    void UpdateHistoryButtons();

private:
    void OnLoaded(wxWebViewEvent& event);

    wxWebView* browser_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    std::string path_;
    std::string home_;
    HHCtrlOwner owner_;
    std::string printToFile_;
};
