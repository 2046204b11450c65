// Looks at another program's window from inside Wine, for the tests of the builder's window: the top-level
// window whose title holds a text, and its visible descendants with class, screen rectangle and text.
// Usage: window_probe TITLE-PART [LABEL...]; prints one line per window ("top" first, then "child" lines,
// parents before children: kind, depth, class, screen rectangle, its scroll bars as "h", "v", "hv" or "-",
// text), then for each label its width in the message font ("extent"), UTF-8; exits 0, or 1 when no such
// window is there.
// window_probe --group-icons PROGRAM prints "group-icons N", the number of icon groups among the
// program file's resources.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The window's text through WM_GETTEXT, which the system carries across processes.
std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied))
        return std::string();
    std::string narrow = Narrow(text);
    for (char& c : narrow)
        if (c == '\n' || c == '\r') c = ' ';
    return narrow;
}

void Print(const char* kind, HWND window, int depth) {
    wchar_t cls[128] = {};
    GetClassNameW(window, cls, 128);
    RECT r = {};
    GetWindowRect(window, &r);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    std::string bars;
    if (style & WS_HSCROLL) bars += 'h';
    if (style & WS_VSCROLL) bars += 'v';
    if (bars.empty()) bars = "-";
    std::printf("%s %d %s %ld %ld %ld %ld %s %s\n", kind, depth, Narrow(cls).c_str(), r.left, r.top, r.right, r.bottom,
                bars.c_str(), TextOf(window).c_str());
}

struct Search {
    std::wstring part;
    HWND found = nullptr;
};

BOOL CALLBACK FindTop(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    if (IsWindowVisible(window) && std::wstring(title).find(search->part) != std::wstring::npos) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

void PrintChildren(HWND parent, int depth) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        Print("child", child, depth);
        PrintChildren(child, depth + 1);
    }
}

}  // namespace

BOOL CALLBACK CountGroup(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    if (std::wstring(argv[1]) == L"--group-icons" && argc > 2) {
        HMODULE program = LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!program) return 1;
        int count = 0;
        EnumResourceNamesW(program, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, CountGroup,
                           reinterpret_cast<LONG_PTR>(&count));
        std::printf("group-icons %d\n", count);
        FreeLibrary(program);
        return 0;
    }
    Search search;
    search.part = argv[1];
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    Print("top", search.found, 0);
    PrintChildren(search.found, 1);
    // The font the toolkit measures labels with, for callers that place clicks on drawn tabs.
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (argc > 2 && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        HDC dc = GetDC(nullptr);
        HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
        HGDIOBJ old = SelectObject(dc, font);
        for (int i = 2; i < argc; ++i) {
            SIZE size = {};
            GetTextExtentPoint32W(dc, argv[i], static_cast<int>(wcslen(argv[i])), &size);
            std::printf("extent %ld %s\n", size.cx, Narrow(argv[i]).c_str());
        }
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(nullptr, dc);
    }
    std::fflush(stdout);
    return 0;
}
