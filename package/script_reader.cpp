// Reading the patch script key by key (the patcher's half).
#include "package/script.h"

#include "platform/profile.h"

namespace package {

// Each read asks the profile function for one key of the script, and Message composes its key here
// before going through Text.
std::string MessageKey(int n) { return "msg" + std::to_string(n); }

std::string PatchScriptReader::Text(const char* key, const char* defaultValue) const {
    return platform::ReadProfileString(path_, kScriptSection, key, defaultValue, kScriptValueBuffer);
}

std::uint32_t PatchScriptReader::Number(const char* key, std::uint32_t defaultValue) const {
    // The bits pass through a signed call and back, so a default of 4294967295 goes in as -1.
    return static_cast<std::uint32_t>(
        platform::ReadProfileInt(path_, kScriptSection, key, static_cast<std::int32_t>(defaultValue)));
}

std::string PatchScriptReader::Message(int n) const { return Text(MessageKey(n).c_str()); }

}  // namespace package
