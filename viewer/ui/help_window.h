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
#include "viewer/search/topic_search.h"
#include "viewer/ui/hh_ctrl.h"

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
    // Messages go to message boxes, or to this sink when set (the tests).
    std::function<void(const wxString& text)> messageSink;
    // Whether the start-up hint shows when the window first appears (on unless turned off before).
    void SetStartupHint(bool show) { startupHint_ = show; }

private:
    void BuildWindow();
    void OnSysCommand(wxCommandEvent& event);
    void OnOnTop(wxCommandEvent& event);
    void OnPaneLoaded(wxWebViewEvent& event);
    void OnFirstPage(wxWebViewEvent& event);
    void OnFirstShow(wxShowEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void Highlight();
    void PrintWrittenDocument();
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
    layout::Item* searchGroup_ = nullptr;
    layout::Item* splitter_ = nullptr;
    layout::Item* mainItem_ = nullptr;
    bool splitterShown_ = true;
    double rememberedShare_ = 15;
    std::vector<std::string> catalogue_;
    std::string lastTerm_;        // the term of the last search, CP1252
    std::string pendingHighlight_;  // URL whose load completes a result click
    viewer::FindCursor cursor_;
    int highlightCount_ = 0;
    int highlightIndex_ = -1;
    bool printingAll_ = false;
    bool printAllPending_ = false;  // the written document is loading
    wxString printAllReturn_;       // the page shown before print-all
    bool printAllAtStart_ = false;  // print-all waits for the first page
    bool startupHint_ = true;
    bool shownOnce_ = false;
};
