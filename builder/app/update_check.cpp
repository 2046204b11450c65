// The update check's preparations.
#include "builder/app/update_check.h"

#include "builder/app/startup.h"
#include "platform/file.h"
#include "platform/profile.h"

namespace app {

// The system is recognised at run time by its path separator, without conditional compilation.
std::string UpdateToolName() { return platform::PathSeparator() == '\\' ? "Neuzug.exe" : "Neuzug"; }

std::string PrepareUpdate(const std::string& programFolder, const std::string& updateBase,
                          const std::string& programPath, std::int64_t mainWindowHandle) {
    const std::string folder = UpdateFolder(updateBase);
    (void)platform::CreateFolder(folder);
    EmptyUpdateFolder(folder);
    const std::string tool = folder + UpdateToolName();
    (void)platform::CopyFileTo(platform::JoinPath(platform::JoinPath(programFolder, "Tools"), UpdateToolName()), tool,
                               true);
    const std::string script = folder + "udt_scr.ini";
    (void)platform::WriteProfileString(script, "qzpatchstd.zip", "hMainHWND", std::to_string(mainWindowHandle));
    (void)platform::WriteProfileString(script, "Parameter", "ApplicationPath", programPath);
    (void)platform::WriteProfileString(script, "Parameter", "ApplicationName", "QzPatchStandard");
    return tool;
}

}  // namespace app
