// Texts that cross a library boundary in the system's 8-bit encoding: the ANSI code page on Windows, UTF-8 on posix.
#pragma once

#include <string>

namespace platform {

// The system's 8-bit text as UTF-8, and back; characters the code page cannot
// hold become '?' on the way back.
std::string SystemTextToUtf8(const std::string& text);
std::string Utf8ToSystemText(const std::string& utf8);

}  // namespace platform
