// Menu images on Windows: menus draw the bitmaps of their commands by themselves.
#include "platform/menus.h"

namespace platform {

void ShowMenuImages(void*) {}

}  // namespace platform
