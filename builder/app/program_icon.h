// The program's icon, the window's and the about box's: the picture resources/icons/qzpatchstd.svg,
// on Windows the program file's icon resource 128 made from it, elsewhere rendered from it at build
// time and carried inside the program.
#pragma once

#include <wx/icon.h>

namespace app {

wxIcon ProgramIcon();

}  // namespace app
