// Switch rules shared by both backends.
#include "platform/startup.h"

#include "platform/file.h"

namespace platform {

namespace {

// Windows is the platform whose separators include the backslash.
bool WindowsRules() { return IsPathSeparator('\\'); }

}  // namespace

bool IsSwitchArgument(const std::string& argument) {
    if (argument.empty()) return false;
    return argument[0] == '-' || (argument[0] == '/' && WindowsRules());
}

std::string FoldSwitchValue(const std::string& value) {
    if (!WindowsRules()) return value;
    // ASCII and the Latin-1 capitals (two-byte UTF-8 C3 80..C3 9E, without the multiplication sign).
    std::string out = value;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
            ++i;
        }
    }
    return out;
}

std::string DefaultBrowseFolder() { return WindowsRules() ? "C:\\" : "/"; }

}  // namespace platform
