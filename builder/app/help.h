// The builder's online help: which topic each page shows and how the viewer is started.
#pragma once

#include <string>

namespace app {

constexpr const char* kHelpTitle = "QzPatch Standard - Online-Hilfe";
constexpr const char* kHelpFileName = "QzPatcher.chm";
constexpr const char* kHelpStartPage = "hilfe.html";
constexpr const char* kViewerMissing = "Vistrel nicht gefunden?";

// The topic of a page of the main sheet (0 file settings, 1 texts, 2 create); the start
// page for any other index.
const char* PageHelpTopic(int pageIndex);

// Starts the viewer of the program folder on the builder's help file at topic; a running
// viewer takes the topic over. False when the viewer could not be started.
[[nodiscard]] bool OpenHelpTopic(const std::string& programFolder, const std::string& topic);

}  // namespace app
