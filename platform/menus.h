// Native menus where the toolkit under wxWidgets needs a word from the program: images beside menu commands.
#pragma once

namespace platform {

// Makes every command of the native menu bar (a wxMenuBar's GetHandle()) that the program
// gave an image show it, in the bar's menus and their submenus; the toolkit's own stock
// images stay hidden. GTK 3 hides such images unless an item asks for them; Windows shows
// them anyway. Implemented by qz_platform_gui.
void ShowMenuImages(void* nativeMenuBar);

}  // namespace platform
