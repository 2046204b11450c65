// The embedded patcher images of the Windows build: resources of the program file itself.
#include "builder/app/embedded_patchers.h"

namespace app {

// "Patcher1" 130 and 131 are compiled into the program from its resource scripts; the
// resource table finds them there without a registration.
void RegisterEmbeddedPatchers() {}

}  // namespace app
