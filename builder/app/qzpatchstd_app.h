// CQzPatchStdApp: the builder's window program, from start-up through the message loop to the exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/weakref.h>

#include "builder/app/command_line.h"
#include "builder/app/main_frame.h"
#include "builder/app/profile_options.h"
#include "builder/app/startup.h"  // BuilderSettings
#include "builder/pipeline/program_places.h"

// What a start of the window program is given: the parsed command line, where things live
// and what the start-up read.
struct AppOptions {
    app::CommandLine commandLine;
    // The program folder (Project, Patch, Tools, UpdateDir and the settings file below it).
    std::string programFolder;
    // Where projects, build folders, the settings file and the update folder go
    // (pipeline::DecideProgramPlaces; for a writable program folder all of them are its own).
    pipeline::ProgramPlaces places;
    // The settings file's values, as app::StartUp read them.
    app::BuilderSettings settings;
    // Where QzUtil is looked for; empty: the program folder, then the system.
    std::vector<std::string> libraryCandidates;
    int patcherResourceId = 0;
    // The build log also goes to stdout: a windowed program on Windows started from a console
    // or with its output redirected, so that a build script sees the status lines.
    bool echoStatusLines = false;
    // The profile file; empty: wxConfig's own place for vendor "Olvenar", program "QzPatchStd"
    // (on Windows the registry key HKEY_CURRENT_USER\Software\Olvenar\QzPatchStd).
    std::string profilePath;
};

class CQzPatchStdApp : public wxApp {
public:
    explicit CQzPatchStdApp(AppOptions options);

    bool OnInit() override;
    int OnExit() override;

    const AppOptions& Options() const { return options_; }
    const std::string& ProgramFolder() const { return options_.programFolder; }
    const pipeline::ProgramPlaces& Places() const { return options_.places; }
    bool CompileFlag() const { return options_.commandLine.compile; }
    bool QuitFlag() const { return options_.commandLine.quit; }

    bool LoadLastProject() const { return loadLastProject_; }
    // The settings dialog was confirmed: the flag is stored at exit.
    void SetLoadLastProject(bool load) {
        loadLastProject_ = load;
        settingsChanged_ = true;
    }
    // The delta packing of the settings, and the one builds use: the "pack" switch's when given.
    pipeline::DeltaPacking SettingsDeltaPacking() const { return deltaPacking_; }
    pipeline::DeltaPacking BuildDeltaPacking() const {
        pipeline::DeltaPacking packing = deltaPacking_;
        return app::PackingForRun(options_.commandLine, deltaPacking_, &packing) ? packing : deltaPacking_;
    }
    // Confirmed in the settings dialog: takes effect with the next build and is stored at exit.
    void SetDeltaPacking(pipeline::DeltaPacking packing) {
        deltaPacking_ = packing;
        options_.commandLine.pack.clear();
        settingsChanged_ = true;
    }

    // Signing and the self-test, kept in the profile; a build takes the command line's where it asks.
    const app::ProfileOptions& ProfileOptions() const { return profileOptions_; }
    // Confirmed in the settings dialog: taken by the next build and written to the profile at once.
    void SetProfileOptions(const app::ProfileOptions& options);
    pipeline::SigningSettings BuildSigning() const { return app::SigningForBuild(options_.commandLine, profileOptions_); }
    bool BuildSelfTest() const { return app::SelfTestForBuild(options_.commandLine, profileOptions_); }

    const std::string& LastOpenFolder() const { return lastOpenFolder_; }
    void SetLastOpenFolder(const std::string& folder) { lastOpenFolder_ = folder; }

    // The result of the build run from the command line (0 stored, 1 otherwise).
    void SetExitCode(int code) { exitCode_ = code; }
    int ExitCode() const { return exitCode_; }

    // The main window; null once it is gone.
    CMainFrame* MainFrame() const { return frame_.get(); }
    wxDocManager* DocManager() const { return docManager_.get(); }

    // Opens entry index of the recent-file list; an entry that fails to open leaves the list.
    void OpenRecentFile(std::size_t index);

private:
    void OpenStartProject();
    void SetBusy(bool busy);
    void OnSettings(wxCommandEvent& event);

    AppOptions options_;
    std::unique_ptr<wxDocManager> docManager_;
    wxWeakRef<CMainFrame> frame_;
    bool loadLastProject_ = false;
    pipeline::DeltaPacking deltaPacking_ = pipeline::DeltaPacking::kDeflate;
    bool settingsChanged_ = false;
    app::ProfileOptions profileOptions_;
    std::string lastOpenFolder_;
    int exitCode_ = 1;
};

// The running window program.
CQzPatchStdApp& TheApp();

// The profile's options for a build without a window (the same profile the window keeps).
app::ProfileOptions ReadProfileOptionsWithoutWindow(int argc, char** argv);

// The window program's run: true when the window could start (code then holds the exit
// status); false without a display, so the caller can fall back to the console.
bool RunWindowProgram(int argc, char** argv, AppOptions options, int* code);
