// A look at the X server from outside, for the tests: which frameless popups are on screen.
#pragma once

#include <vector>

namespace qztest {

struct PopupGeometry {
    int x, y, width, height;  // outer size, border included
    int screenWidth, screenHeight;
};

// The mapped override-redirect top-level windows of the display in DISPLAY.
std::vector<PopupGeometry> MappedPopups();

}  // namespace qztest
