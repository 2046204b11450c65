// On posix the system's 8-bit texts are UTF-8 already.
#include "platform/system_text.h"

namespace platform {

std::string SystemTextToUtf8(const std::string& text) { return text; }
std::string Utf8ToSystemText(const std::string& utf8) { return utf8; }

bool Utf8ToOemText(const std::string&, std::string*) { return false; }
bool OemTextToUtf8(const std::string&, std::string*) { return false; }

}  // namespace platform
