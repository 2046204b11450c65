// The program's icon on Windows: the program file's own icon resource.
#include "builder/app/program_icon.h"

namespace app {

// "#128": the resource by its number, as the system's loaders take it.
wxIcon ProgramIcon() { return wxIcon("#128", wxBITMAP_TYPE_ICO_RESOURCE, 32, 32); }

}  // namespace app
