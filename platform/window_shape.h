// Window shapes: a top-level window cut to a set of rectangles, for input and output alike
// (the viewer's balloon with its rounded body and stem).
#pragma once

#include <vector>

namespace platform {

struct ShapeRect {
    int x, y, width, height;
};

// Gives the window the shape of the union of rects, in window coordinates. window is the
// toolkit's native handle of a top-level window: an HWND on Windows, a GtkWidget on posix.
// Implemented by qz_platform_gui.
void SetWindowShape(void* window, const std::vector<ShapeRect>& rects);

}  // namespace platform
