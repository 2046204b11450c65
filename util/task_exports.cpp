// The task terminator's export.
#include "platform/file.h"
#include "platform/system_text.h"
#include "util/qzutil.h"
#include "util/terminator.h"
#include "util/ui.h"

extern "C" int32_t UTKillTasks(const char* taskListPath) {
    try {
        util::PrepareUi();
        const std::string path = taskListPath ? platform::SystemTextToUtf8(taskListPath) : "";
        // The desktop (with its hidden progress popup) lives exactly as long as the run.
        std::unique_ptr<platform::Desktop> desktop;
        if (platform::Exists(path)) desktop = util::OpenDesktop();
        return util::Terminator(path, desktop.get()).Run();
    } catch (...) {
        return util::kTaskNotEnded;
    }
}
