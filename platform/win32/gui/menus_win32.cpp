// Menus on Windows: menus draw the bitmaps of their commands by themselves and show a label's key
// text as it is written.
#include "platform/menus.h"

namespace platform {

void ShowMenuImages(void*) {}

std::string ToolkitMenuLabel(const std::string& label) { return label; }

void UseGermanKeyNames() {}

}  // namespace platform
