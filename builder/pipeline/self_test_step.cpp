// The build's self-test: the finished patch program updates a copy of the old file, as an end user runs it.
#include "builder/pipeline/build_pipeline.h"

#include "builder/pipeline/file_tools.h"
#include "package/script.h"  // the path types
#include "platform/child_process.h"
#include "platform/file.h"
#include "platform/startup.h"  // EnvironmentValue

namespace pipeline {

namespace {

// Scratch folders QzSelbsttest0 .. QzSelbsttest999 in the temporary folder.
constexpr const char* kScratchPrefix = "QzSelbsttest";
constexpr int kScratchCount = 1000;
constexpr const char* kTargetFolder = "Ziel";
constexpr const char* kProgramName = "Setup.exe";
// The outcomes the two runs must end with (the patcher's exit codes).
constexpr int kUpdated = 1;
constexpr int kAlreadyNew = 0;

// A path on Linux as a Windows program under Wine sees it (Wine's drive Z: is the root).
std::string WinePath(const std::string& path) {
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// Creates the folders of a relative name below folder, one by one.
void CreateFoldersFor(const std::string& folder, const std::string& relative) {
    for (std::size_t at = 0; at < relative.size(); ++at)
        if (platform::IsPathSeparator(relative[at])) (void)platform::CreateFolder(platform::JoinPath(folder, relative.substr(0, at)));
}

// True when the relative name stays below the folder it is joined to (no root, no "..").
bool StaysInside(const std::string& relative) {
    if (relative.empty() || platform::IsRootedPath(relative)) return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !platform::IsPathSeparator(relative[end])) ++end;
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string ScratchFolder() {
    for (int n = 0; n < kScratchCount; ++n) {
        const std::string name = platform::TempFolder() + kScratchPrefix + std::to_string(n);
        if (platform::CreatePrivateFolder(name) == platform::kOk) return name;
    }
    return std::string();
}

// The variable, unless the user's environment sets it already.
void SetUnlessGiven(platform::ChildRequest* run, const char* name, const char* value) {
    std::string given;
    if (!platform::EnvironmentValue(name, &given)) run->environment.emplace_back(name, value);
}

}  // namespace

// Only the path types that take the folder from the command line can be pointed at a
// scratch copy: a program that finds its file by a fixed path or a registry value would
// update the file installed on the builder's own machine, so it is not run at all.
bool BuildPipeline::SelfTestProgram() {
    if (!settings_.selfTest || !platform::Exists(ProgramWork())) return true;
    frontEnd_.SetWaitCursor(true);
    const bool windowsProgram = IsWindowsProgram();
    bool underWine = false;
    std::string skipped;
    if (project_.installPathType == package::kPathFixed) {
        skipped = "das Patch-Programm sucht die Datei über einen festen Pfad, nicht über den Pfad des Aufrufs";
    } else if (project_.installPathType == package::kPathRegistry) {
        skipped = "das Patch-Programm sucht die Datei über die Registry, nicht über den Pfad des Aufrufs";
    } else if (!windowsProgram && platform::RunsWindowsPrograms()) {
        skipped = "ein Linux-Patch-Programm läuft nicht unter Windows";
    } else if (windowsProgram && !platform::RunsWindowsPrograms()) {
        underWine = true;
        if (!platform::ProgramAvailable(settings_.wineProgram))
            skipped = "Wine ist nicht installiert (ein Windows-Patch-Programm läuft hier nur unter Wine)";
    }
    if (!skipped.empty()) {
        Log("Selbsttest übersprungen: " + skipped);
        return true;
    }

    const std::string scratch = ScratchFolder();
    if (scratch.empty()) {
        Abort("*** Selbsttest: kein Testordner im temporären Ordner " + platform::TempFolder());
        return false;
    }
    Log("Selbsttest des Patch-Programms in " + scratch + (underWine ? " (unter Wine)" : "") + "...");
    auto fail = [&](const std::string& what) {
        Log("*** Selbsttest: " + what);
        Log("*** Testordner: " + scratch);
        Log("*** Abbruch!!!");
        return false;
    };
    // Under the name every patch program is built with: the patcher finds itself by its own path, and
    // a Windows system starts a program by its extension.
    const std::string program = platform::JoinPath(scratch, kProgramName);
    const std::string targetFolder = platform::JoinPath(scratch, kTargetFolder);
    const std::string fileName = platform::NativeSeparators(project_.fileName);
    const std::string target = platform::JoinPath(targetFolder, fileName);
    // The copy of the old file never lands outside the scratch folder.
    if (!StaysInside(fileName)) return fail("der Dateiname \"" + project_.fileName + "\" führt aus dem Testordner hinaus");
    (void)platform::CreateFolder(targetFolder);
    CreateFoldersFor(targetFolder, fileName);
    std::string reason;
    platform::ErrorCode e = platform::CopyFileTo(ProgramWork(), program, true);
    if (e == platform::kOk) e = platform::MakeExecutable(program);
    if (e != platform::kOk) {
        (void)SystemErrorText(e, &reason);
        return fail("Patch-Programm ließ sich nicht in den Testordner kopieren: " + reason);
    }
    e = platform::CopyFileTo(project_.oldFileName, target, true);
    if (e != platform::kOk) {
        (void)SystemErrorText(e, &reason);
        return fail("alte Datei ließ sich nicht nach " + target + " kopieren: " + reason);
    }

    // Quiet, so no box waits for anyone; the folder by the path switch as the patch program's system writes it.
    const char* const dash = windowsProgram ? "/" : "-";
    platform::ChildRequest run;
    if (underWine) {
        run.command.push_back(settings_.wineProgram);
        SetUnlessGiven(&run, "WINEDEBUG", "-all");
        // A new Wine prefix would otherwise offer to install .NET and a browser engine.
        SetUnlessGiven(&run, "WINEDLLOVERRIDES", "mscoree,mshtml=");
    }
    // The window stays alive while the patch program runs.
    run.whileRunning = [this] { frontEnd_.DispatchEvents(); };
    run.command.insert(run.command.end(), {program, std::string(dash) + "quiet", std::string(dash) + "path",
                                           underWine ? WinePath(targetFolder) : targetFolder});
    auto runOnce = [&](int expected, const char* meaning, const char* which) {
        platform::ChildResult result;
        const platform::ErrorCode started = platform::RunToEnd(run, &result);
        if (started != platform::kOk) {
            std::string text;
            (void)SystemErrorText(started, &text);
            return fail(std::string(which) + " Lauf: Patch-Programm ließ sich nicht starten: " + text);
        }
        if (result.exitCode != expected)
            return fail(std::string(which) + " Lauf endete mit " + std::to_string(result.exitCode) + " statt " +
                        std::to_string(expected) + " (" + meaning + ")");
        return true;
    };
    if (!runOnce(kUpdated, "aktualisiert", "erster")) return false;
    if (!CompareFiles(project_.newFileName, target))
        return fail("die aktualisierte Datei " + target + " ist nicht gleich der neuen Datei");
    if (!runOnce(kAlreadyNew, "bereits neu", "zweiter")) return false;
    if (!CompareFiles(project_.newFileName, target))
        return fail("der zweite Lauf hat die Datei " + target + " verändert");
    frontEnd_.SetWaitCursor(true);
    DeleteMatching(scratch, "*", true);
    (void)platform::RemoveFolder(scratch);
    Log("OK: Selbsttest bestanden (erster Lauf aktualisiert, zweiter Lauf bereits neu)");
    return true;
}

}  // namespace pipeline
