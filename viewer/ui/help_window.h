// CHelpWindowDlg: the viewer's main window: toolbar, search pane, splitter and the topic pane.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "layout/wx/dialog_layout.h"
#include "platform/instance.h"
#include "viewer/app/command_line.h"
#include "viewer/search/topic_index.h"
#include "viewer/search/topic_search.h"
#include "viewer/ui/hh_ctrl.h"
#include "viewer/ui/pdf_print_job.h"
#include "viewer/ui/side_pane.h"

// Control ids of the window.
enum : int {
    IDD_HELP_WINDOW = 102,
    IDC_MAIN_PANE = 1001,
    IDC_HIDDEN_PANE = 1002,
    IDC_ON_TOP = 1021,
    IDC_TERM_LABEL = 1022,
    IDC_RESULTS = 1023,
    IDC_TERM = 1024,
    IDC_CLOSE_SEARCH = 1025,
    IDC_SEARCH_LINE = 1026,
    ID_ABOUT = 16,
};

class CHelpWindowDlg : public CDialogLayout {
public:
    CHelpWindowDlg(const viewer::ViewerOptions& options, const std::string& locatedPath);

    // The private messages.
    void ShowSearchPane();
    // Opens the side pane on a tab (a tab the file lacks: the search); an open pane changes tab.
    void ShowSidePane(SideTab tab);
    void HideSearchPane();
    void PrintAllTopics(bool ask = true);
    // Print-all without the question, once the first page of the help file has loaded or failed
    // to (a topic the file lacks, or none given): not the browser's about:blank before it.
    void PrintAllOnceTheFirstPageLoads();
    void ShowRegistryTopic();
    // The default command: the full-text search.
    void StartSearch();
    // A click on the result list.
    void OpenResult();

    // Ctrl+O: shows another help file in this window, at its first topic; false (and a message)
    // when it cannot be opened.
    bool OpenHelpFile(const std::string& path);
    // Ctrl+plus, Ctrl+minus, Ctrl+0: the page's zoom (1 = as written).
    void Zoom(double factor);
    double ZoomFactor() const { return zoom_; }
    // Ctrl+F (F3 again): marks the text in the page shown; the number of matches.
    long FindInPage(const wxString& text);
    long LastFound() const { return lastFound_; }  // -1 before the first find
    CSidePane* Side() const { return side_.get(); }

    // Requests of a second start and of the builder (platform::InstanceServer's handler).
    std::intptr_t HandleInstanceMessage(std::uint32_t message);

    CHHCtrl* MainPane() const { return main_; }
    CHHCtrl* HiddenPane() const { return hidden_; }
    wxListCtrl* Results() const { return results_; }
    wxTextCtrl* Term() const { return term_; }
    bool SearchPaneShown() const { return splitterShown_; }
    const std::vector<std::string>& Catalogue() const { return catalogue_; }
    const std::string& CurrentTopic() const { return topic_; }
    // The last highlighting: how many occurrences, which one was scrolled to (-1: none).
    int HighlightCount() const { return highlightCount_; }
    int HighlightIndex() const { return highlightIndex_; }
    // Called after each highlighting, for the tests.
    std::function<void()> onHighlighted;
    // Called when print-all ends; argument: the document was printed (a PDF written or the
    // print dialog run).
    std::function<void(bool)> onPrintedAll;
    // Called for each topic print-all could not read (a damaged help file).
    std::function<void(const std::string& entry)> onTopicLeftOut;
    // Messages go to message boxes, or to this sink when set (the tests, a batch run).
    std::function<void(const wxString& text)> messageSink;
    // Whether the start-up hint shows when the window first appears (on unless turned off before).
    void SetStartupHint(bool show) { startupHint_ = show; }

private:
    void BuildWindow();
    // A key with Ctrl alone; true when it was one of the window's.
    bool OnControlKey(int key);
    // Shows the controls of the tab (with relayout: the layout runs now).
    void ShowSideTab(SideTab tab, bool relayout = true);
    void ShowSideTopic(const std::string& topic);
    void SelectShownTopic();
    // Reads the catalogue's topics for search in the background (replacing an earlier reading).
    void StartReadingTopics(const std::vector<std::string>& catalogue);
    void OnSysCommand(wxCommandEvent& event);
    void OnOnTop(wxCommandEvent& event);
    void OnPaneLoaded(wxWebViewEvent& event);
    void OnFirstPage(wxWebViewEvent& event);
    void OnFirstShow(wxShowEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void Highlight();
    void PrintWrittenDocument();
    void FinishPrintAll(bool ok);
    void OnPrintWait(wxTimerEvent& event);
    bool FillCatalogueFromFile();
    void Message(const wxString& text, long style);

    viewer::ViewerOptions options_;
    std::string path_;
    std::string topic_;
    // The "its:" handler of this window's help file, which the main pane registers (null where the
    // system serves "its:" itself).
    wxSharedPtr<wxWebViewHandler> its_;
    // The message a second start asks "are you the viewer?" with.
    std::uint32_t question_ = 0;
    CHHCtrl* main_ = nullptr;
    CHHCtrl* hidden_ = nullptr;
    wxCheckBox* onTop_ = nullptr;
    wxStaticText* termLabel_ = nullptr;
    wxListCtrl* results_ = nullptr;
    wxTextCtrl* term_ = nullptr;
    wxButton* closeSearch_ = nullptr;
    wxStaticLine* line_ = nullptr;
    wxButton* go_ = nullptr;
    layout::Item* searchGroup_ = nullptr;  // the whole side pane
    layout::Item* tabsGroup_ = nullptr;
    layout::Item* contentsGroup_ = nullptr;
    layout::Item* indexGroup_ = nullptr;
    layout::Item* searchTabGroup_ = nullptr;
    std::unique_ptr<CSidePane> side_;
    double zoom_ = 1.0;
    wxString findText_;  // the last text found in the page
    long lastFound_ = -1;
    layout::Item* splitter_ = nullptr;
    layout::Item* mainItem_ = nullptr;
    bool splitterShown_ = true;
    double rememberedShare_ = 15;
    std::vector<std::string> catalogue_;
    std::unique_ptr<viewer::TopicIndex> index_;  // the topics' texts for search
    std::string lastTerm_;        // the term of the last search, CP1252
    std::string pendingHighlight_;  // URL whose load completes a result click
    viewer::FindCursor cursor_;
    int highlightCount_ = 0;
    int highlightIndex_ = -1;
    bool printingAll_ = false;
    bool printAllPending_ = false;  // the written document is loading
    bool printAllComplete_ = false; // every topic went into the written document
    wxPoint placedAt_;              // where the window goes: restored, or centred at the first start
    wxString printAllReturn_;       // the page shown before print-all
    std::unique_ptr<CPdfPrintJob> pdfJob_;
    bool printAllAtStart_ = false;  // print-all waits for the first page
    wxTimer printWait_;             // how long it waits (for the first page, for the written one)
    bool pageLoaded_ = false;       // the main pane has loaded a page
    bool startupHint_ = true;
    bool shownOnce_ = false;
};
