// The desktop on X11: other programs' top-level windows, close requests, and the progress popup.
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

namespace {

// The progress popup is a dialog of 214 x 28 dialog units with one text at
// 4,3 sized 206 x 23. Dialog units are quarters of the dialog font's average
// character width and eighths of its height; for an 8-point sans serif at 96
// dots per inch those base units are 6 x 13 pixels.
constexpr int kBaseX = 6, kBaseY = 13;
constexpr int DluX(int dlu) { return (dlu * kBaseX + 2) / 4; }
// Half the divisor is added so that the division rounds to the nearest pixel: 3 units give (39 +
// 4) / 8 = 5, not 4.
constexpr int DluY(int dlu) { return (dlu * kBaseY + 4) / 8; }
constexpr int kPopupWidth = DluX(214), kPopupHeight = DluY(28);
// The text starts at 6,5 and measures 309 x 37, so it ends at 315,42 within the 321 x 46 of the
// popup.
constexpr int kTextX = DluX(4), kTextY = DluY(3), kTextWidth = DluX(206), kTextHeight = DluY(23);
static_assert(kTextX + kTextWidth <= kPopupWidth && kTextY + kTextHeight <= kPopupHeight, "text inside the popup");
// The dialog font: the classic one where it is installed, else the system's sans serif at the same size.
constexpr const char* kFont = "MS Sans Serif,Microsoft Sans Serif,DejaVu Sans,sans-serif:pixelsize=11";
constexpr unsigned kPollMs = 20;
// ICCCM WM_STATE value of a minimised (iconic) window.
constexpr long kIconicState = 3;

// X errors about windows that went away while we looked at them are expected;
// this traps them for our connection and leaves every other connection's
// errors to the handler the program had installed.
Display* gTrapDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* event) {
    if (display == gTrapDisplay) return 0;
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

// Installs TrapError for the length of a scope. The two globals hold one level, and a trap inside
// another would store TrapError as its own predecessor, so private helpers such as Draw and
// Children open none and rely on their caller's.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        gTrapDisplay = display;
        gPreviousHandler = XSetErrorHandler(&TrapError);
    }
    ~ErrorTrap() {
        // Errors come back late; XSync waits until the server has dealt with what the scope sent,
        // so they still meet this handler and not the restored one.
        XSync(display_, False);
        XSetErrorHandler(gPreviousHandler);
        gTrapDisplay = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* display_;
};

// Holds one X connection and the popup drawn on it. The public calls that talk to the server open
// an ErrorTrap, since other programs' windows may vanish at any moment. A new text only sets
// dirty_; the drawing happens in ShowProgress, Repaint or WaitHandled, so the text appears when
// one of these runs while the popup is shown. There is no event loop: the popup's events are read
// in Repaint and WaitHandled alone, and a caller has to call Repaint to keep the popup fresh.
class X11Desktop final : public Desktop {
public:
    explicit X11Desktop(Display* display) : dpy_(display), root_(DefaultRootWindow(display)) {
        // Same order as the enum of atom indices, as XInternAtoms fills atoms_ by position.
        const char* names[] = {"_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE", "WM_PROTOCOLS",
                               "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_ACTIVE_WINDOW", "_NET_WM_WINDOW_TYPE",
                               "_NET_WM_WINDOW_TYPE_SPLASH"};
        XInternAtoms(dpy_, const_cast<char**>(names), kAtomCount, False, atoms_);
        CreatePopup();
    }

    ~X11Desktop() override {
        {
            // The inner scope ends the trap before XCloseDisplay, since its destructor still uses
            // the connection.
            ErrorTrap trap(dpy_);
            if (draw_) XftDrawDestroy(draw_);
            if (font_) {
                XftColorFree(dpy_, DefaultVisual(dpy_, screen_), DefaultColormap(dpy_, screen_), &ink_);
                XftFontClose(dpy_, font_);
            }
            if (popup_) XDestroyWindow(dpy_, popup_);
            if (busy_) XFreeCursor(dpy_, busy_);
        }
        XCloseDisplay(dpy_);
    }

    // Gives the topmost window that carries the process id, has a title and is not owned by
    // another window, as a dialog would be; 0 when there is none. Programs that do not set
    // _NET_WM_PID are not found.
    Window FindMainWindow(std::uint32_t id) override {
        ErrorTrap trap(dpy_);
        std::vector<::Window> tops = Children(root_);
        // The server lists children bottom to top; the system's order starts at the top.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            for (::Window candidate : ClientWindows(*it)) {
                if (candidate == popup_ || Pid(candidate) != id) continue;
                if (Title(candidate).empty()) continue;
                ::Window owner = 0;
                if (XGetTransientForHint(dpy_, candidate, &owner) && owner != 0) continue;
                return static_cast<Window>(candidate);
            }
        }
        return 0;
    }

    // Asks only, and returns nothing about the outcome: the caller has to look whether the window
    // is gone. It waits for up to about timeoutMs.
    void RequestClose(Window handle, unsigned timeoutMs) override {
        ErrorTrap trap(dpy_);
        const auto window = static_cast<::Window>(handle);
        // Selected before anything is sent, or a window that closes quickly would go unnoticed and
        // the wait last its full time.
        XSelectInput(dpy_, window, StructureNotifyMask);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);  // answers to pings arrive at the root
        if (WmState(window) == kIconicState) XMapRaised(dpy_, window);
        SendToRoot(window, atoms_[kNetActiveWindow], 2, CurrentTime);
        XRaiseWindow(dpy_, window);

        bool canDelete = false, canPing = false;
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(dpy_, window, &protocols, &count)) {
            for (int i = 0; i < count; ++i) {
                canDelete |= protocols[i] == atoms_[kWmDeleteWindow];
                canPing |= protocols[i] == atoms_[kNetWmPing];
            }
            XFree(protocols);
        }
        if (!canDelete) {
            // A window that does not take part in the delete protocol cannot be
            // asked; ending its connection would end the program, and whether
            // a program may be ended is the caller's decision alone.
            XSelectInput(dpy_, root_, NoEventMask);
            XFlush(dpy_);
            return;
        }
        SendProtocol(window, atoms_[kWmDeleteWindow], CurrentTime);
        // The client handles its events in order: the answer to a ping sent
        // after the close request says the request has been handled.
        const long stamp = ++pingStamp_;
        if (canPing) SendProtocol(window, atoms_[kNetWmPing], stamp, static_cast<long>(window));
        XFlush(dpy_);
        WaitHandled(window, stamp, timeoutMs);
        XSelectInput(dpy_, root_, NoEventMask);
    }

    void SetBusyCursor(bool busy) override {
        if (!popup_) return;
        ErrorTrap trap(dpy_);
        if (busy) {
            if (!busy_) busy_ = XCreateFontCursor(dpy_, XC_watch);
            XDefineCursor(dpy_, popup_, busy_);
        } else {
            XUndefineCursor(dpy_, popup_);
        }
        XFlush(dpy_);
    }

    void ShowProgress(bool show) override {
        if (!popup_ || show == shown_) return;
        ErrorTrap trap(dpy_);
        shown_ = show;
        if (show) {
            XMapRaised(dpy_, popup_);
            // Drawing into a window that is not yet mapped is lost, so the mapping has to be done
            // first. With override_redirect no window manager can delay it.
            XSync(dpy_, False);
            Draw();
        } else {
            XUnmapWindow(dpy_, popup_);
        }
        XFlush(dpy_);
    }

    void SetProgressText(const std::string& text) override {
        text_ = text;
        dirty_ = true;
    }

    void Repaint() override {
        if (!popup_) return;
        ErrorTrap trap(dpy_);
        // Fetches waiting Expose events into the queue; the loop then takes them all, and several
        // lead to one drawing.
        XSync(dpy_, False);
        XEvent event;
        while (XCheckWindowEvent(dpy_, popup_, ExposureMask, &event)) dirty_ = true;
        if (shown_ && dirty_) Draw();
        XFlush(dpy_);
    }

private:
    enum {
        kNetWmPid, kNetWmName, kUtf8String, kWmState, kWmProtocols, kWmDeleteWindow, kNetWmPing,
        kNetActiveWindow, kNetWmWindowType, kNetWmWindowTypeSplash, kAtomCount
    };

    void CreatePopup() {
        ErrorTrap trap(dpy_);
        screen_ = DefaultScreen(dpy_);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;  // no frame, no caption
        attributes.background_pixel = Pixel(0xF0, 0xF0, 0xF0);
        attributes.border_pixel = Pixel(0x64, 0x64, 0x64);
        attributes.event_mask = ExposureMask;
        const int x = (DisplayWidth(dpy_, screen_) - kPopupWidth) / 2;
        const int y = (DisplayHeight(dpy_, screen_) - kPopupHeight) / 2;
        // X counts the border outside the given size: 319 and a pixel on each side make 321.
        // Coordinates inside start after the border, which is why Draw takes 1 from kTextX and
        // kTextY.
        popup_ = XCreateWindow(dpy_, root_, x, y, kPopupWidth - 2, kPopupHeight - 2, 1, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask,
                               &attributes);
        if (!popup_) return;
        XStoreName(dpy_, popup_, "");
        // Xlib takes data of format 32 as an array of long, even where long has 64 bits, so a
        // 32-bit variable would be too short here.
        const long type = static_cast<long>(atoms_[kNetWmWindowTypeSplash]);
        XChangeProperty(dpy_, popup_, atoms_[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        const long pid = static_cast<long>(getpid());
        XChangeProperty(dpy_, popup_, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        font_ = XftFontOpenName(dpy_, screen_, kFont);
        // Without a font draw_ stays null; the popup then appears without text, and Draw stops
        // before it needs font_.
        if (font_) {
            draw_ = XftDrawCreate(dpy_, popup_, DefaultVisual(dpy_, screen_), DefaultColormap(dpy_, screen_));
            XRenderColor black {0, 0, 0, 0xFFFF};
            XftColorAllocValue(dpy_, DefaultVisual(dpy_, screen_), DefaultColormap(dpy_, screen_), &black, &ink_);
        }
    }

    unsigned long Pixel(unsigned char r, unsigned char g, unsigned char b) {
        XColor color {};
        // Times 257 spreads 0 to 255 over 0 to 65535: 0xF0 becomes 0xF0F0.
        color.red = static_cast<unsigned short>(r * 257);
        color.green = static_cast<unsigned short>(g * 257);
        color.blue = static_cast<unsigned short>(b * 257);
        color.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(dpy_, DefaultColormap(dpy_, screen_), &color)) return color.pixel;
        return WhitePixel(dpy_, screen_);
    }

    int TextWidth(const std::string& text) const {
        XGlyphInfo extents {};
        XftTextExtentsUtf8(dpy_, font_, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                           &extents);
        // The advance rather than the inked width, so blanks at the end count too. font_ must be
        // set, which Draw ensures by its test of draw_.
        return extents.xOff;
    }

    // The text as a left-aligned static text shows it: broken at line ends and
    // wrapped at blanks to the width of the control.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // With <= a text that ends in a line end gives one more empty line, and an empty text
        // gives a single empty one.
        while (start <= text_.size()) {
            std::size_t end = text_.find('\n', start);
            if (end == std::string::npos) end = text_.size();
            std::string paragraph = text_.substr(start, end - start);
            if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
            std::string line;
            std::size_t pos = 0;
            while (pos < paragraph.size()) {
                std::size_t blank = paragraph.find(' ', pos);
                if (blank == std::string::npos) blank = paragraph.size();
                // Two blanks in a row yield an empty word: within a line it adds a blank, at the
                // start of one it vanishes.
                const std::string word = paragraph.substr(pos, blank - pos);
                const std::string joined = line.empty() ? word : line + " " + word;
                // If "aaa bbb" fits but "aaa bbb ccc" does not, the first is stored and "ccc"
                // opens the next line. A single word too wide for the control stays whole and is
                // clipped in Draw.
                if (!line.empty() && TextWidth(joined) > kTextWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = joined;
                }
                pos = blank + 1;
            }
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    void Draw() {
        dirty_ = false;
        XClearWindow(dpy_, popup_);
        if (!draw_) return;
        XRectangle clip {static_cast<short>(kTextX - 1), static_cast<short>(kTextY - 1),
                         static_cast<unsigned short>(kTextWidth), static_cast<unsigned short>(kTextHeight)};
        XftDrawSetClipRectangles(draw_, 0, 0, &clip, 1);
        // Xft places text by its baseline, so the first line lies one ascent below the top.
        int y = kTextY - 1 + font_->ascent;
        for (const std::string& line : Lines()) {
            XftDrawStringUtf8(draw_, &ink_, font_, kTextX - 1, y, reinterpret_cast<const FcChar8*>(line.data()),
                              static_cast<int>(line.size()));
            y += font_->height;
        }
        XFlush(dpy_);
    }

    std::vector<::Window> Children(::Window parent) const {
        ::Window rootReturn = 0, parentReturn = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> out;
        if (XQueryTree(dpy_, parent, &rootReturn, &parentReturn, &children, &count) && children) {
            out.assign(children, children + count);
            XFree(children);
        }
        return out;
    }

    bool HasProperty(::Window window, Atom property) const {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Success also comes back for a property that is not there; type is then None, and that
        // decides.
        const bool found = XGetWindowProperty(dpy_, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                              &items, &after, &data) == Success &&
                           type != None;
        if (data) XFree(data);
        return found;
    }

    // A top-level window of the server is a program's window itself, or, under
    // a window manager, a frame holding it one level down.
    std::vector<::Window> ClientWindows(::Window top) const {
        // Frames are looked into just one level deep, and only children with WM_STATE count, the
        // property a window manager puts on the windows it manages.
        if (HasProperty(top, atoms_[kWmState]) || HasProperty(top, atoms_[kNetWmPid])) return {top};
        std::vector<::Window> clients;
        for (::Window child : Children(top))
            if (HasProperty(child, atoms_[kWmState])) clients.push_back(child);
        return clients;
    }

    // Returns missing if the property is absent or of another type or format. Format 32 arrives as
    // an array of long whatever its size, hence the cast.
    long CardinalProperty(::Window window, Atom property, Atom type, long missing) const {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long value = missing;
        if (XGetWindowProperty(dpy_, window, property, 0, 1, False, type, &actual, &format, &items, &after, &data) ==
                Success &&
            data && format == 32 && items >= 1)
            value = reinterpret_cast<long*>(data)[0];
        if (data) XFree(data);
        return value;
    }

    std::uint32_t Pid(::Window window) const {
        return static_cast<std::uint32_t>(CardinalProperty(window, atoms_[kNetWmPid], XA_CARDINAL, 0));
    }

    long WmState(::Window window) const { return CardinalProperty(window, atoms_[kWmState], atoms_[kWmState], 0); }

    std::string Title(::Window window) const {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        // The length counts units of 4 bytes, so up to 4096 bytes of title are read. Without
        // _NET_WM_NAME the older WM_NAME follows below.
        if (XGetWindowProperty(dpy_, window, atoms_[kNetWmName], 0, 1024, False, atoms_[kUtf8String], &type, &format,
                               &items, &after, &data) == Success &&
            data && format == 8)
            title.assign(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        if (!title.empty()) return title;
        char* name = nullptr;
        if (XFetchName(dpy_, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    void SendProtocol(::Window window, Atom protocol, long time, long extra = 0) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms_[kWmProtocols];
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(protocol);
        event.xclient.data.l[1] = time;
        event.xclient.data.l[2] = extra;
        // With an empty event mask the message goes to the client that created the window,
        // whatever that client has selected.
        XSendEvent(dpy_, window, False, NoEventMask, &event);
    }

    void SendToRoot(::Window window, Atom type, long first, long second) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        // Window managers select these masks on the root, so the request reaches them and not the
        // window named in it.
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Until the window is gone, its program answered the ping, or the time is up.
    void WaitHandled(::Window window, long stamp, unsigned timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(dpy_)) {
                XEvent event;
                XNextEvent(dpy_, &event);
                // A window that is only hidden counts as gone too, as a program may keep it
                // instead of destroying it.
                if ((event.type == DestroyNotify && event.xdestroywindow.window == window) ||
                    (event.type == UnmapNotify && event.xunmap.window == window))
                    return;
                if (event.type == ClientMessage && event.xclient.message_type == atoms_[kWmProtocols] &&
                    static_cast<Atom>(event.xclient.data.l[0]) == atoms_[kNetWmPing] &&
                    event.xclient.data.l[1] == stamp && static_cast<::Window>(event.xclient.data.l[2]) == window)
                    return;
                // XNextEvent takes the event off the queue, where Repaint would no longer find it,
                // so the need to draw is noted here.
                if (event.type == Expose && event.xexpose.window == popup_) dirty_ = true;
            }
            if (dirty_ && shown_) Draw();
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            // XPending has sent the output and emptied the queue, so sleeping on the socket loses
            // nothing. With 500 ms left it waits 20, with 7 left it waits 7.
            pollfd fd {ConnectionNumber(dpy_), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            (void)poll(&fd, 1, static_cast<int>(left < kPollMs ? left : kPollMs));
        }
    }

    Display* dpy_;
    ::Window root_;
    int screen_ = 0;
    Atom atoms_[kAtomCount] {};
    ::Window popup_ = 0;
    XftFont* font_ = nullptr;
    XftDraw* draw_ = nullptr;
    XftColor ink_ {};
    Cursor busy_ = 0;
    std::string text_;
    bool shown_ = false;
    bool dirty_ = true;
    long pingStamp_ = 0;
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    Display* connection = XOpenDisplay(display);
    if (!connection) return nullptr;
    // From here the object owns the connection and closes it in its destructor.
    return std::make_unique<X11Desktop>(connection);
}

}  // namespace platform
