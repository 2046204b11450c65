// Menu labels as each toolkit takes them: the menu's own key texts ("Strg+N") reach the screen on both.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/menus.h"

namespace {

TEST(MenuLabels, TheKeyTextStaysAsWrittenWhereTheMenuShowsItAndIsSpelledForTheToolkitElsewhere) {
    // Windows menus show the text after the tab as it is; GTK parses it in its own words and then
    // draws it with the German key names the program sets.
    const bool windows = platform::PathSeparator() == '\\';
    EXPECT_EQ(platform::ToolkitMenuLabel("&Neu\tStrg+N"), windows ? "&Neu\tStrg+N" : "&Neu\tCtrl+N");
    EXPECT_EQ(platform::ToolkitMenuLabel("Test auf neue Version...\tF12"), "Test auf neue Version...\tF12");
    EXPECT_EQ(platform::ToolkitMenuLabel("Speichern &unter..."), "Speichern &unter...");
    // A name before the tab is the command's, not a key's.
    EXPECT_EQ(platform::ToolkitMenuLabel("Strg+Info\tStrg+Umschalt+I"),
              windows ? "Strg+Info\tStrg+Umschalt+I" : "Strg+Info\tCtrl+Shift+I");
}

}  // namespace
