// The builder's online help through the viewer Vistrel.
#include "builder/app/help.h"

#include "handover/help_viewer.h"
#include "platform/file.h"

namespace app {

const char* PageHelpTopic(int pageIndex) {
    static const char* const kTopics[] = {"Dateien.html", "Sonstiges.html", "Erstellen.html"};
    // The range test also catches -1, which the main window passes when it has no sheet to ask. A
    // new page needs its topic in the table and the bound 3 raised with it.
    return pageIndex >= 0 && pageIndex < 3 ? kTopics[pageIndex] : kHelpStartPage;
}

bool OpenHelpTopic(const std::string& programFolder, const std::string& topic) {
    return handover::StartHelpViewer(handover::HelpViewerPath(programFolder), kHelpTitle,
                                     platform::JoinPath(programFolder, kHelpFileName), topic, kHelpStartPage);
}

}  // namespace app
