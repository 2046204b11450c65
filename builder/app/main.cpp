// QzPatchStd: the patch builder's start-up; without a window it runs unattended builds on the console.
#include <cstdio>
#include <string>

#include "builder/app/command_line.h"
#include "builder/app/console_front_end.h"
#include "builder/app/embedded_patchers.h"
#include "builder/app/qzpatchstd_app.h"
#include "builder/app/startup.h"
#include "builder/pipeline/build_pipeline.h"
#include "builder/pipeline/messages.h"
#include "builder/pipeline/program_places.h"
#include "builder/project/project_file.h"
#include "platform/file.h"
#include "platform/startup.h"

namespace {

// Exit status for scripts: 0 the patch program was written and stored, 1 the
// build ended early or failed, 2 the command line asked for nothing to do.
constexpr int kExitStored = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Usage() {
    std::fputs("Aufruf: QzPatchStd PROJEKT.QzPatchStd -compile [-quit] [-target windows|linux] [-pack deflate|lzma]\n"
               "       [-sign DATEI.p12 -signpass env:NAME|file:PFAD [-timestamp URL]] [-selftest]\n",
               stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // Started from a console, a build script sees the status lines there.
    const bool startedWithOutput = platform::UseParentConsole();
    platform::UseUserMessageLanguage();
    app::RegisterEmbeddedPatchers();
    const pipeline::ProgramPlaces places = pipeline::ProgramPlacesFor(app::ProgramFolder());
    const std::string& programFolder = places.programFolder;
    const app::BuilderSettings stored = app::StartUp(places);

    const app::CommandLine commandLine = app::ParseCommandLine(platform::CommandLineArguments(argc, argv));
    int patcherId = pipeline::kWindowsPatcherId;
    if (commandLine.target == "linux") {
        patcherId = pipeline::kLinuxPatcherId;
    } else if (commandLine.target != "windows") {
        std::fprintf(stderr, "Unbekanntes Ziel: %s (windows oder linux)\n", commandLine.target.c_str());
        return kExitUsage;
    }
    pipeline::DeltaPacking packing = stored.deltaPacking;
    if (!app::PackingForRun(commandLine, stored.deltaPacking, &packing)) {
        std::fprintf(stderr, "Unbekannte Packart: %s (deflate oder lzma)\n", commandLine.pack.c_str());
        return kExitUsage;
    }
    // An incomplete or unknown signing request ends here, before anything is built (the
    // profile's signing meets the target in the build itself).
    pipeline::SigningSettings signing;
    std::string signingError;
    if (!app::SigningForRun(commandLine, pipeline::SigningSettings(), &signing, &signingError)) {
        std::fprintf(stderr, "%s\n", signingError.c_str());
        return kExitUsage;
    }
    // With a display the window runs, builds included; without one the console builds.
    AppOptions windowOptions;
    windowOptions.commandLine = commandLine;
    windowOptions.programFolder = programFolder;
    windowOptions.places = places;
    windowOptions.settings = stored;
    windowOptions.patcherResourceId = patcherId;
    windowOptions.echoStatusLines = startedWithOutput && commandLine.compile;
    if (windowOptions.echoStatusLines) platform::UseUtf8Console();
    int windowExit = 0;
    if (RunWindowProgram(argc, argv, windowOptions, &windowExit)) return windowExit;

    // Without a window there is nothing to do but build; the last project of the
    // recent-file list belongs to the window's profile.
    if (!commandLine.compile) {
        Usage();
        return kExitUsage;
    }

    platform::UseUtf8Console();
    app::ConsoleFrontEnd frontEnd;
    project::ProjectDocument document;
    if (!commandLine.projectFile.empty() && platform::Exists(commandLine.projectFile)) {
        auto message = [&frontEnd](const std::string& text, platform::BoxIcon icon) {
            (void)pipeline::ShowBuilderMessage(frontEnd, text, icon);
        };
        if (project::LoadProjectFile(commandLine.projectFile, &document.Data(), message))
            document.SetPath(commandLine.projectFile);
        else
            document.Reset();
    }

    pipeline::PipelineSettings settings;
    settings.programFolder = programFolder;
    if (places.redirected) settings.userWorkFolder = places.workFolder;
    settings.patcherResourceId = patcherId;
    settings.deltaPacking = packing;
    // The window's profile holds signing and the self-test for unattended builds as well.
    const app::ProfileOptions profile = ReadProfileOptionsWithoutWindow(argc, argv);
    settings.signing = app::SigningForBuild(commandLine, profile);
    settings.selfTest = app::SelfTestForBuild(commandLine, profile);
    // The pause lets a window repaint its list and bars; a console has nothing to repaint.
    settings.overallPauseMs = 0;
    pipeline::BuildPipeline builder(frontEnd, settings);
    const pipeline::BuildResult result = builder.BuildPatch(document);
    return result == pipeline::BuildResult::kStored ? kExitStored : kExitFailed;
}
