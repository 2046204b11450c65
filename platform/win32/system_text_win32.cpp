// The ANSI code page <-> UTF-8, through UTF-16.
#include "platform/system_text.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

// Converts whole strings between UTF-8 and the machine's two legacy code pages, ANSI and OEM,
// going through UTF-16 with Widen and Narrow. Each conversion calls the Windows function twice,
// first without a buffer to learn the length, then to fill a string of that size. The ANSI pair
// takes whatever Windows substitutes for a character it can't map, while the OEM pair returns
// false.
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
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &out[0], n, nullptr, nullptr);
    return out;
}

bool Utf8ToOemText(const std::string& utf8, std::string* oem) {
    const std::wstring wide = Widen(utf8);
    const int length = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    // Without best fit, a character missing from the OEM page sets lost instead of becoming a
    // look-alike. Empty input gives n = 0 and so also false, with oem left unchanged.
    const int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return false;
    oem->assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &(*oem)[0], n, nullptr, &lost);
    return !lost;
}

bool OemTextToUtf8(const std::string& oem, std::string* utf8) {
    const int length = static_cast<int>(oem.size());
    // Invalid bytes make this return 0, as does empty input; utf8 then keeps its old value.
    const int n = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, oem.data(), length, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, oem.data(), length, &wide[0], n);
    *utf8 = Narrow(wide);
    return true;
}

}  // namespace platform
