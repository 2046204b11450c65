// The patcher images the build embedded in this program, handed to the resource table at start.
#pragma once

namespace app {

// Registers "Patcher1" 130 (Windows) and 131 (Linux) where the build had them (the Windows
// build carries them as resources of the program file, which need no registration).
void RegisterEmbeddedPatchers();

}  // namespace app
