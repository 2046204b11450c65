// The program's icon: the window's and the about box's; on Windows also the program file's own
// icon resource "qzpatchstd", made from the same picture (builder/app/qzpatchstd.xpm).
#pragma once

#include <wx/icon.h>

namespace app {

wxIcon ProgramIcon();

}  // namespace app
