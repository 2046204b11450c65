// Windows on Windows: a desktop that takes a window, and the console of the program that started this one.
#include <windows.h>

#include <cstdio>

#include "platform/startup.h"

namespace platform {

namespace {

// A stream leads somewhere when it is a console, a file or a pipe the starter handed over.
bool Connected(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

bool WindowSystemAvailable() {
    // A hidden popup of a system class; Wine without a display refuses it.
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) return false;
    DestroyWindow(probe);
    return true;
}

bool UseParentConsole() {
    const bool out = Connected(STD_OUTPUT_HANDLE);
    const bool err = Connected(STD_ERROR_HANDLE);
    if (out && err) return true;
    // A program started from Explorer has no parent console: its streams stay unconnected.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return out;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

}  // namespace platform
