// Native menus where the toolkit under wxWidgets needs a word from the program: images beside menu
// commands, and the key texts beside them.
#pragma once

#include <string>

namespace platform {

// Makes every command of the native menu bar (a wxMenuBar's GetHandle()) that the program
// gave an image show it, in the bar's menus and their submenus; the toolkit's own stock
// images stay hidden. GTK 3 hides such images unless an item asks for them; Windows shows
// them anyway. Implemented by qz_platform_gui.
void ShowMenuImages(void* nativeMenuBar);

// A menu command's label with its key text written as the menu shows it ("&Neu\tStrg+N"), as the
// toolkit takes it: on GTK the key after the tab in the toolkit's own words ("Ctrl+N"), so that
// it binds the key and draws the text itself (in the names UseGermanKeyNames sets); on Windows
// as it is, since the menu shows the text after the tab unchanged (the key itself is bound by
// the window's accelerator table).
std::string ToolkitMenuLabel(const std::string& label);

// Makes the toolkit draw menu key texts with the German key names ("Strg", "Umschalt", "Alt")
// whatever the locale. Windows menus show the label's own text and need no word.
void UseGermanKeyNames();

}  // namespace platform
