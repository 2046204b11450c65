// The patcher images the build embedded in this program, handed to the resource table at start.
#pragma once

namespace app {

// Registers "Patcher1" 130 (Windows) and 131 (Linux) where the build had them.
void RegisterEmbeddedPatchers();

}  // namespace app
