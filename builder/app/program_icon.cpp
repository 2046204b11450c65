// The program's icon: on Windows from the program file's resources, elsewhere from the picture itself.
#include "builder/app/program_icon.h"

#include "builder/app/qzpatchstd.xpm"

namespace app {

// wxICON takes the resource of that name on Windows and the picture qzpatchstd_xpm elsewhere.
wxIcon ProgramIcon() { return wxICON(qzpatchstd); }

}  // namespace app
