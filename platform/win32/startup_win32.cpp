// Program arguments on Windows, from the wide command line so every character survives.
#include "platform/startup.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return args;
    for (int i = 1; i < count; ++i) args.push_back(Narrow(list[i]));
    LocalFree(list);
    return args;
}

bool EnvironmentValue(const std::string& name, std::string* value) {
    const std::wstring wide = Widen(name);
    const DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0) return false;
    std::wstring text(needed, L'\0');
    const DWORD n = GetEnvironmentVariableW(wide.c_str(), &text[0], needed);
    if (n >= needed) return false;
    *value = Narrow(text.c_str(), n);
    return true;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

// FormatMessage words its texts in the user's language already.
void UseUserMessageLanguage() {}

std::uint16_t UserLanguageId() { return GetUserDefaultUILanguage(); }

}  // namespace platform
