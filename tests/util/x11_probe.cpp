// Looks at the X server's top-level windows from a connection of its own.
#include "x11_probe.h"

#include <X11/Xlib.h>

namespace qztest {

// Opens its own connection to the display, walks the root window's direct children and keeps the
// viewable override-redirect ones. X reports sizes without the border, so it is added on both
// sides: 319 wide with a border of 1 gives 321. An unreachable display gives an empty list.
std::vector<PopupGeometry> MappedPopups() {
    std::vector<PopupGeometry> popups;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return popups;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable || !a.override_redirect)
                continue;
            popups.push_back({a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width,
                              DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))});
        }
    }
    if (children) XFree(children);
    XCloseDisplay(dpy);
    return popups;
}

}  // namespace qztest
