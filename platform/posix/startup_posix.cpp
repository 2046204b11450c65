// Program arguments on posix: argv as it is.
#include "platform/startup.h"

#include <clocale>
#include <cstdlib>
#include <libintl.h>

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

bool EnvironmentValue(const std::string& name, std::string* value) {
    const char* text = std::getenv(name.c_str());
    if (text == nullptr) return false;
    *value = text;
    return true;
}

void UseUtf8Console() {}

void UseUserMessageLanguage() {
    // An unknown or missing locale leaves the messages as they were.
    (void)std::setlocale(LC_MESSAGES, "");
    // The C library's catalogue would otherwise be converted to the character set of
    // LC_CTYPE, which stays "C" and would turn every umlaut into '?'; the programs' texts are UTF-8.
    (void)bind_textdomain_codeset("libc", "UTF-8");
}

std::uint16_t UserLanguageId() {
    // The order in which the C library picks the locale of messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageIdOfLocale(value);
    }
    return 0;
}

}  // namespace platform
