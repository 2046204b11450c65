// A small X11 program for the terminator's tests: it closes on the delete request, ignores it, has only untitled
// windows, or has windows that do not take the delete request at all.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int gLog = -1;

void Log(const std::string& what) {
    const std::string line = what + " " + std::to_string(getpid()) + "\n";
    if (write(gLog, line.data(), line.size()) < 0) std::exit(3);
}

Window MakeWindow(Display* dpy, const char* title, Window owner, const Atom* protocols, int protocolCount) {
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    XStoreName(dpy, w, title);
    const long pid = getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSetWMProtocols(dpy, w, const_cast<Atom*>(protocols), protocolCount);
    if (owner) XSetTransientForHint(dpy, w, owner);
    XMapWindow(dpy, w);
    return w;
}

}  // namespace

// task_app close|ignore|untitled|deaf LOGFILE
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    gLog = open(argv[2], O_WRONLY | O_APPEND | O_CREAT, 0644);
    Display* dpy = XOpenDisplay(nullptr);
    if (gLog < 0 || !dpy) return 2;
    const Atom wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom protocols[] = {XInternAtom(dpy, "WM_DELETE_WINDOW", False), XInternAtom(dpy, "_NET_WM_PING", False)};

    Window main = 0, dialog = 0;
    if (mode == "untitled") {
        main = MakeWindow(dpy, "", 0, protocols, 2);
        MakeWindow(dpy, "", 0, protocols, 2);
    } else if (mode == "deaf") {
        // Answers pings, but WM_DELETE_WINDOW is not among its protocols.
        main = MakeWindow(dpy, "Hauptfenster", 0, protocols + 1, 1);
    } else {
        main = MakeWindow(dpy, "Hauptfenster", 0, protocols, 2);
        // Created last, so it stands on top: an owned window that must not be asked.
        dialog = MakeWindow(dpy, "Dialog", main, protocols, 2);
    }
    XSync(dpy, False);
    Log("ready");
    for (;;) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != ClientMessage || event.xclient.message_type != wmProtocols) continue;
        const Atom protocol = static_cast<Atom>(event.xclient.data.l[0]);
        if (protocol == protocols[1]) {
            event.xclient.window = DefaultRootWindow(dpy);
            XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
            XFlush(dpy);
        } else if (protocol == protocols[0]) {
            Log(event.xclient.window == dialog ? "delete-dialog" : "delete");
            if (mode == "close") {
                XCloseDisplay(dpy);
                return 0;
            }
        }
    }
}
