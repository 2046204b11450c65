// The builder window's command numbers: the framework's standard ones and the program's own.
#pragma once

#include <wx/defs.h>

namespace app {

// The program's own commands. wx takes menu ids below 0x7FFF only, so each is its number of
// the menu, toolbar and accelerator tables (32771 ...) less kCommandOffset.
constexpr int kCommandOffset = 10000;
enum CommandId {
    ID_SETTINGS = 32771 - kCommandOffset,
    ID_BUILD = 32772 - kCommandOffset,
    ID_BUILD_AND_RUN = 32773 - kCommandOffset,
    ID_BUILD_FROM_COMMAND_LINE = 32774 - kCommandOffset,
    ID_CHECK_FOR_UPDATE = 32777 - kCommandOffset,
    // "&Beenden" (57665): not the toolkit's stock exit, which would bring a key of its own.
    ID_APP_EXIT = 57665 - 3 * kCommandOffset,
};

// The recent-file list holds ten entries; wx names only nine, the tenth follows them.
constexpr int kRecentFileCount = 10;
constexpr int kRecentFileFirstId = wxID_FILE1;
constexpr int kRecentFileLastId = wxID_FILE1 + kRecentFileCount - 1;

}  // namespace app
