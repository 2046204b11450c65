// Texts that cross a library boundary in the system's 8-bit encoding: the ANSI code page on Windows, UTF-8 on posix.
#pragma once

#include <string>

namespace platform {

// The system's 8-bit text as UTF-8, and back; characters the code page cannot
// hold become '?' on the way back.
std::string SystemTextToUtf8(const std::string& text);
std::string Utf8ToSystemText(const std::string& utf8);

// Member names of ZIP archives in the system's OEM code page, as this system's archivers
// write them without the UTF-8 flag (CP850 on a German Windows). False when the system
// has no such code page (posix: names stay UTF-8) or a character has no place in it.
bool Utf8ToOemText(const std::string& utf8, std::string* oem);
bool OemTextToUtf8(const std::string& oem, std::string* utf8);

}  // namespace platform
