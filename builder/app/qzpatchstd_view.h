// CQzPatchStdView: the view of the project in the main window's sheet, and the commands it handles.
#pragma once

#include <functional>

#include <wx/docview.h>
#include <wx/weakref.h>

#include "builder/app/main_frame.h"

class CMainSheet;
class CQzPatchStdDoc;

// What the view needs from the program that makes it.
struct ViewContext {
    // The main window, whose sheet shows the project.
    CMainFrame* frame = nullptr;
    // The build from the command line ends the program a second after it ("quit").
    bool quitAfterCommandLineBuild = false;
    // Takes the exit status of the build from the command line: 0 stored, 1 otherwise.
    std::function<void(int)> setExitCode;
};

class CQzPatchStdView : public wxView {
public:
    explicit CQzPatchStdView(ViewContext context);

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    // The window title: the project's file name (or "Unbenannt") and the program's title.
    void OnChangeFilename() override;

    CQzPatchStdDoc* Document() const;
    CMainSheet* Sheet() const;
    // The build commands.
    void Build(bool thenRun);
    void BuildFromCommandLine();

private:
    void OnBuild(wxCommandEvent& event);
    void OnBuildAndRun(wxCommandEvent& event);
    void OnBuildFromCommandLine(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);

    wxWeakRef<CMainFrame> frame_;  // gone with the window
    bool quitAfterCommandLineBuild_;
    std::function<void(int)> setExitCode_;

    wxDECLARE_EVENT_TABLE();
};
