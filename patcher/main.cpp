// QzPatch: the front of every patch program. Finds its payload, patches one file, ends with the outcome.
#include "patcher/engine_services.h"
#include "patcher/patch_run.h"
#include "platform/file.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    platform::UseUserMessageLanguage();
    patcher::PatchRunSettings settings;
    settings.ownPath = platform::ModulePath();
    settings.arguments = platform::CommandLineArguments(argc, argv);
    settings.tempFolder = platform::TempFolder();
    settings.windowsFolder = platform::WindowsFolder();
    settings.systemFolder = platform::SystemFolder();
    settings.services = patcher::EngineServices();
    patcher::PatchRun run(std::move(settings));
    return run.Run();
}
