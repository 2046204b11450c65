// UTF-8 <-> UTF-16 conversion through the system's converter.
#include "platform/win32/wide.h"

#include <windows.h>

namespace platform {

// Converts text between UTF-8 and UTF-16 for the wide system calls. Each direction measures with a
// null buffer first, then fills a string of exactly that size; the explicit length keeps a
// terminator out of the count.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
    // The converter rejects a length of zero, so empty text is answered here.
    if (length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

}  // namespace platform
