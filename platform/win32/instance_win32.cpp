// Single instance on Windows: the named mutex, registered window messages and a hidden
// top-level window of our own that answers them for the program's main window.
#include "platform/instance.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// Lets a program notice a running copy of itself and talk to it. A named mutex marks the running
// copy: an open handle is what counts, not ownership, so the mark lasts while some handle stays
// open. That copy can also keep an invisible window whose procedure passes selected messages to a
// handler. A second copy asks the top-level windows a registered question, takes the one that
// echoes the question's number, and uses its handle to raise or message it.
class MutexLock : public InstanceLock {
public:
    explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
    ~MutexLock() override { CloseHandle(mutex_); }

private:
    HANDLE mutex_;
};

constexpr wchar_t kServerClass[] = L"QzInstanceServer";

// The procedure finds its object through a pointer stored in the window, so the object must keep
// one address while the window lives; StartInstanceServer holds it on the heap. The thread that
// calls Create must process messages and must also destroy the object.
class WindowServer : public InstanceServer {
public:
    WindowServer(Handler handler, std::uint32_t question) : handler_(std::move(handler)), question_(question) {}
    ~WindowServer() override {
        if (window_) DestroyWindow(window_);
    }
    bool Create(const std::wstring& title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &WindowServer::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kServerClass;
        RegisterClassW(&wc);  // a second registration fails harmlessly
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kServerClass, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, wc.hInstance, this);
        return window_ != nullptr;
    }
    void Poll() override {}

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // CreateWindowExW sends this message before it returns, carrying the pointer given as its
        // last argument. Messages that arrive earlier find no pointer and get the default
        // treatment.
        if (message == WM_NCCREATE) {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<WindowServer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Keeping WM_CLOSE from the default procedure stops a close request from destroying the
        // window behind window_. WM_DESTROY lies below WM_USER and goes to the default.
        if (self && (message == self->question_ || message == WM_CLOSE || message >= WM_USER))
            return static_cast<LRESULT>(self->handler_(message, static_cast<std::intptr_t>(wParam),
                                                       static_cast<std::intptr_t>(lParam)));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    Handler handler_;
    std::uint32_t question_;
    HWND window_ = nullptr;
};

struct Search {
    UINT question;
    UINT timeout;
    HWND found;
};

BOOL CALLBACK AskWindow(HWND hwnd, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    static const char kHelpHtml[] = "help.html";  // the receiver ignores it
    DWORD_PTR answer = 0;
    // The timeout applies to each window separately, so slow windows add up. A window that does
    // not know the message normally answers 0, which is no match.
    if (SendMessageTimeoutW(hwnd, search->question, 0, reinterpret_cast<LPARAM>(kHelpHtml),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, search->timeout, &answer) &&
        answer == search->question) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The three arguments a b, an empty one and c become "a b" "" c; without quotes the first would
// split and the second would vanish.
std::wstring QuoteArguments(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += L' ';
        const std::wstring w = Widen(a);
        if (w.empty() || w.find(L' ') != std::wstring::npos) line += L'"' + w + L'"';
        else line += w;
    }
    return line;
}

}  // namespace

std::uint32_t RegisteredMessage(const std::string& name) { return RegisterWindowMessageW(Widen(name).c_str()); }

std::unique_ptr<InstanceLock> CreateInstanceLock(const std::string& name, bool* existed) {
    *existed = false;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Widen(name).c_str());
    const DWORD error = GetLastError();
    // Access denied means that the name is taken by a mutex this user may not open, so existed is
    // true although no lock is returned.
    if (!mutex) {
        *existed = error == ERROR_ACCESS_DENIED;
        return nullptr;
    }
    *existed = error == ERROR_ALREADY_EXISTS;
    return std::make_unique<MutexLock>(mutex);
}

// If the mutex is absent, this probe creates it for a moment; the handle closes again on return.
bool InstanceLockExists(const std::string& name) {
    bool existed = false;
    const std::unique_ptr<InstanceLock> lock = CreateInstanceLock(name, &existed);
    return existed;
}

std::unique_ptr<InstanceServer> StartInstanceServer(const std::string& lockName, const std::string& question,
                                                    InstanceServer::Handler handler) {
    auto server = std::make_unique<WindowServer>(std::move(handler), RegisteredMessage(question));
    if (!server->Create(Widen(lockName))) return nullptr;
    return server;
}

bool FindInstanceWindow(const std::string&, const std::string& question, unsigned timeoutMs, InstanceWindow* window) {
    Search search{static_cast<UINT>(RegisteredMessage(question)), timeoutMs, nullptr};
    // EnumWindows also returns zero when the callback stops at a match, so found decides instead.
    EnumWindows(&AskWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    window->handle = reinterpret_cast<std::uintptr_t>(search.found);
    return true;
}

void BringInstanceToFront(const InstanceWindow& window) {
    HWND hwnd = reinterpret_cast<HWND>(window.handle);
    SetForegroundWindow(hwnd);
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
}

bool SendInstanceMessage(const InstanceWindow& window, std::uint32_t message, unsigned timeoutMs,
                         std::intptr_t* answer) {
    HWND hwnd = reinterpret_cast<HWND>(window.handle);
    DWORD_PTR result = 0;
    if (timeoutMs == 0) {
        result = static_cast<DWORD_PTR>(SendMessageW(hwnd, message, 0, 0));
    } else if (!SendMessageTimeoutW(hwnd, message, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &result)) {
        return false;
    }
    if (answer) *answer = static_cast<std::intptr_t>(result);
    return true;
}

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    const std::wstring file = Widen(path);
    const std::wstring line = QuoteArguments(arguments);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), line.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
