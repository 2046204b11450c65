// The desktop on Windows: other programs' top-level windows, close requests, the progress popup, and
// window shapes as regions.
#include <windows.h>
// winuser.h names the system's desktop call OpenDesktop; ours is platform::OpenDesktop.
#undef OpenDesktop

#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/window_shape.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// The progress popup: a caption-less dialog of 214 x 28 dialog units in
// "MS Sans Serif" 8, centred on the screen, with one left-aligned text (id 3000)
// at 4,3 sized 206 x 23, created hidden.
constexpr WORD kPopupId = 3000;
constexpr short kPopupWidth = 214, kPopupHeight = 28;
constexpr short kTextX = 4, kTextY = 3, kTextWidth = 206, kTextHeight = 23;
constexpr WORD kFontPoints = 8;
constexpr const wchar_t* kFontName = L"MS Sans Serif";
// The most paint requests one repaint handles.
constexpr int kRepaintLimit = 256;
// The class atom of a static control in a dialog template.
constexpr WORD kStaticClass = 0x0082;

// A dialog template in memory, built as the resource compiler would lay it out.
class DialogTemplate {
public:
    DialogTemplate() {
        DLGTEMPLATE dialog = {};
        dialog.style = WS_POPUP | WS_BORDER | DS_SETFONT | DS_CENTER | DS_NOIDLEMSG;
        dialog.dwExtendedStyle = WS_EX_TOOLWINDOW;
        dialog.cdit = 1;
        dialog.cx = kPopupWidth;
        dialog.cy = kPopupHeight;
        Append(&dialog, sizeof dialog);
        Word(0);  // no menu
        Word(0);  // the standard dialog class
        Word(0);  // no caption
        Word(kFontPoints);
        Text(kFontName);
        Align();
        DLGITEMTEMPLATE text = {};
        text.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
        text.x = kTextX;
        text.y = kTextY;
        text.cx = kTextWidth;
        text.cy = kTextHeight;
        text.id = kPopupId;
        Append(&text, sizeof text);
        Word(0xFFFF);
        Word(kStaticClass);
        Word(0);  // no initial text
        Word(0);  // no creation data
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Append(const void* data, std::size_t size) {
        const std::size_t at = words_.size();
        words_.resize(at + (size + 1) / 2);
        std::memcpy(&words_[at], data, size);
    }
    void Word(WORD value) { words_.push_back(value); }
    void Text(const wchar_t* text) {
        for (; *text; ++text) Word(static_cast<WORD>(*text));
        Word(0);
    }
    // Items start on a 32-bit boundary.
    void Align() {
        if (words_.size() % 2) Word(0);
    }

    std::vector<WORD> words_;  // WORD storage keeps the template 16-bit aligned
};

INT_PTR CALLBACK PopupProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

HINSTANCE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PopupProc), &module);
    return module;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // GetParent gives the parent of a child window and the owner of a pop-up.
    if (owner != search->process || GetWindowTextLengthW(window) == 0 || GetParent(window) != nullptr) return TRUE;
    search->found = window;
    return FALSE;
}

class Win32Desktop final : public Desktop {
public:
    Win32Desktop() {
        popup_ = CreateDialogIndirectParamW(OwnModule(), template_.get(), nullptr, &PopupProc, 0);
    }

    ~Win32Desktop() override {
        if (popup_) DestroyWindow(popup_);
    }

    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    Window FindMainWindow(std::uint32_t id) override {
        WindowSearch search = {id, nullptr};
        EnumWindows(&MatchMainWindow, reinterpret_cast<LPARAM>(&search));
        return reinterpret_cast<Window>(search.found);
    }

    void RequestClose(Window handle, unsigned timeoutMs) override {
        const HWND window = reinterpret_cast<HWND>(handle);
        SetForegroundWindow(window);
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        DWORD_PTR result = 0;
        // A window that does not respond is not waited for at all.
        SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result);
    }

    void SetBusyCursor(bool busy) override { SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }

    void ShowProgress(bool show) override {
        if (popup_) ShowWindow(popup_, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    }

    void SetProgressText(const std::string& text) override {
        if (popup_) SetDlgItemTextW(popup_, kPopupId, Widen(text).c_str());
    }

    void Repaint() override {
        // A window that never validates itself would ask for paint without end.
        MSG message;
        for (int i = 0; i < kRepaintLimit && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
            DispatchMessageW(&message);
    }

private:
    DialogTemplate template_;
    HWND popup_ = nullptr;
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop() { return std::make_unique<Win32Desktop>(); }

// Windows' own message boxes are the system backend already.
bool InstallGuiMessageBoxes() { return true; }

void SetWindowShape(void* window, const std::vector<ShapeRect>& rects) {
    HWND hwnd = static_cast<HWND>(window);
    if (!hwnd) return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const ShapeRect& r : rects) {
        HRGN part = CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    // The window owns the region from here on.
    if (!SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
}

}  // namespace platform
