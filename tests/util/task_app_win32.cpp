// A small Windows program for the terminator's tests: it closes on the close request, ignores it, or has
// only untitled windows. Exit status 0 when it closed by itself (the terminator ends it with 1).
#include <windows.h>

#include <cwchar>

namespace {

bool gIgnoreClose = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (gIgnoreClose) return 0;
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeWindow(HINSTANCE instance, const wchar_t* title, HWND owner) {
    HWND window = CreateWindowExW(0, L"QzTaskApp", title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, owner, nullptr,
                                  instance, nullptr);
    if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

}  // namespace

// task_app_win32 close|ignore|untitled
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const bool untitled = std::wcscmp(commandLine, L"untitled") == 0;
    gIgnoreClose = std::wcscmp(commandLine, L"ignore") == 0;
    if (!untitled && !gIgnoreClose && std::wcscmp(commandLine, L"close") != 0) return 2;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"QzTaskApp";
    if (!RegisterClassW(&windowClass)) return 2;
    HWND main = MakeWindow(instance, untitled ? L"" : L"Hauptfenster", nullptr);
    // An owned window that must never be taken for the main window, created last.
    if (!main || !MakeWindow(instance, untitled ? L"" : L"Dialog", main)) return 2;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
