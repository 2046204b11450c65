// The ANSI code page <-> UTF-8, through UTF-16.
#include "platform/system_text.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

// Converts between the system's ANSI code page and UTF-8 by way of UTF-16, since the system
// converts each of them only to and from UTF-16. Each direction calls the converter twice, first
// for the size and then for the text.
std::string SystemTextToUtf8(const std::string& text) {
    if (text.empty()) return std::string();
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return Narrow(wide);
}

std::string Utf8ToSystemText(const std::string& utf8) {
    const std::wstring wide = Widen(utf8);
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    // Characters that the code page lacks are replaced by its default character, so a round trip
    // can lose text.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace platform
