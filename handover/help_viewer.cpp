// The viewer's start line and its single-instance conversation, over the instance interface.
#include "handover/help_viewer.h"

#include <vector>

#include "platform/file.h"
#include "platform/instance.h"
#include "platform/registry.h"
#include "platform/startup.h"

namespace handover {
namespace {

using namespace platform;

// "/" on Windows, "-" on posix: the switch character the other side reads.
std::string Switch(const char* name) { return std::string(IsSwitchArgument("/x") ? "/" : "-") + name; }

}  // namespace

std::string HelpViewerPath(const std::string& programFolder) {
    const bool windows = PathSeparator() == '\\';
    return JoinPath(JoinPath(programFolder, "Tools"), windows ? "Vistrel.exe" : "Vistrel");
}

bool StartHelpViewer(const std::string& viewerPath, const std::string& title, const std::string& helpFile,
                     const std::string& topic, const std::string& homePage) {
    // The title and the help file are always quoted (StartProgram quotes what holds a blank; a
    // title without one reads the same either way), the topic and home page are not.
    return StartProgram(viewerPath, {Switch("titel"), title, Switch("chmfile"), helpFile, Switch("htmlfile"), topic,
                                     Switch("startfile"), homePage});
}

bool CloseRunningHelpViewer() {
    if (!InstanceLockExists(kViewerLockName)) return false;
    InstanceWindow window;
    if (!FindInstanceWindow(kViewerLockName, kViewerQuestion, kViewerFindTimeoutMs, &window)) return false;
    BringInstanceToFront(window);
    return SendInstanceMessage(window, kMessageClose, 0);
}

bool HandTopicToRunningViewer(const std::string& topic) {
    InstanceWindow window;
    if (!FindInstanceWindow(kViewerLockName, kViewerQuestion, kViewerFindTimeoutMs, &window)) return false;
    BringInstanceToFront(window);
    // Errors of the store are ignored: the viewer then shows what it reads.
    (void)WriteRegistryText(RegistryRoot::CurrentUser, kViewerHandOverKey, kViewerHandOverValue,
                            topic.substr(0, kMaxHandOverBytes));
    return SendInstanceMessage(window, kShowRegistryTopic, 0);
}

bool ReadHandedOverTopic(std::string* topic) {
    return ReadRegistryText(RegistryRoot::CurrentUser, kViewerHandOverKey, kViewerHandOverValue,
                            kMaxHandOverBytes + 1, topic) == kOk;
}

}  // namespace handover
