// CMainFrame: the builder's main window with menu 128, toolbar, status bar and the view's place.
#pragma once

#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/timer.h>

#include "builder/pages/page_context.h"

class CMainForm;

// The settings and the recent-file commands are the application's: it binds them.
class CMainFrame : public wxDocParentFrame {
public:
    // The pages of the view's window get what they need through pages.
    CMainFrame(wxDocManager* manager, const wxString& title, const pages::PageContext& pages);

    // The view's window: made once, reused by every project.
    CMainForm* Form() const { return form_; }

    // While busy the close command and "&Neu" are disabled.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_ > 0; }

    // Placement of the profile section "MainWnd": restored at start, saved on close.
    void RestorePlacement();

    // A frame that is not shown yet stays hidden: the framework raises the frame of a new
    // document, and showing it then, before its placement, would let the toolkit take the
    // stored outer size for the inner one (under a window manager the window grew by its
    // frame on every start).
    void Raise() override;

    // Puts the recent-file list into the "&Datei" menu ("Letzte Datei", grayed, when empty).
    void RefreshRecentFiles(const std::vector<std::string>& entries);

    // The idle text of the status bar.
    static const char* IdleText();

private:
    void CreateMenu();
    void CreateToolbar();
    void CreateStatus();
    void OnClose(wxCloseEvent& event);
    // The client area holds the pages whole: once a window manager has framed the window (its
    // decorations are known only then), the frame grows by what they took, and its minimum size
    // counts them.
    void FitPages();
    void OnAbout(wxCommandEvent& event);
    void OnCheckForUpdate(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnToggleToolbar(wxCommandEvent& event);
    void OnToggleStatusBar(wxCommandEvent& event);
    void OnUpdateToggleToolbar(wxUpdateUIEvent& event);
    void OnUpdateToggleStatusBar(wxUpdateUIEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnIndicatorTimer(wxTimerEvent& event);

    const pipeline::ProgramPlaces places_;
    CMainForm* form_ = nullptr;
    wxTimer indicatorTimer_;
    int busy_ = 0;
};
