// Decisions of the document commands that need no window: when saving needs the dialog, where the dialogs start.
#pragma once

#include <string>

namespace document {

// "S&peichern" saves under the project's path only while that is usable: the project
// has one, and the file is still there and not read-only. Otherwise the save dialog.
bool SaveNeedsDialog(const std::string& path);

// The open dialog starts at the folder of the project last chosen in it during this
// run, else at the program folder's "Project" folder (with a trailing separator).
std::string OpenDialogStart(const std::string& lastOpenFolder, const std::string& programFolder);
// The save dialog always starts at the "Project" folder.
std::string SaveDialogStart(const std::string& programFolder);
// The save dialog's filter, built from the document type texts.
std::string SaveDialogFilter();

}  // namespace document
