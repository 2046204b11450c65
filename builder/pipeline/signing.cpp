// The password sources of signing.
#include "builder/pipeline/signing.h"

#include <cstring>

#include "platform/file.h"
#include "platform/startup.h"  // EnvironmentValue
#include "platform/text.h"     // EqualsIgnoringAsciiCase

namespace pipeline {

namespace {

// A password file holds one line; anything longer is not one.
constexpr std::uint64_t kMaxPasswordFile = 4096;

// The rest of source after prefix (in any case), or false.
bool After(const std::string& source, const char* prefix, std::string* rest) {
    const std::size_t n = std::strlen(prefix);
    if (source.size() <= n || !platform::EqualsIgnoringAsciiCase(source.substr(0, n), prefix)) return false;
    *rest = source.substr(n);
    return true;
}

}  // namespace

bool ValidPasswordSource(const std::string& source) {
    std::string rest;
    return After(source, kPasswordFromEnvironment, &rest) || After(source, kPasswordFromFile, &rest);
}

bool ReadSigningPassword(const std::string& source, std::string* password, std::string* reason) {
    password->clear();
    std::string rest;
    if (After(source, kPasswordFromEnvironment, &rest)) {
        if (platform::EnvironmentValue(rest, password)) return true;
        *reason = "Umgebungsvariable " + rest + " ist nicht gesetzt";
        return false;
    }
    if (!After(source, kPasswordFromFile, &rest)) {
        *reason = "Kennwortquelle \"" + source + "\" ist weder env:NAME noch file:PFAD";
        return false;
    }
    platform::File file;
    std::uint64_t size = 0;
    platform::ErrorCode e = file.Open(rest, platform::File::Mode::Read);
    if (e == platform::kOk) e = file.Size(&size);
    if (e == platform::kOk && size > kMaxPasswordFile) e = platform::kErrInvalidParameter;
    std::string text(static_cast<std::size_t>(e == platform::kOk ? size : 0), '\0');
    if (e == platform::kOk && size > 0) e = file.ReadExact(&text[0], text.size());
    if (e != platform::kOk) {
        *reason = "Kennwortdatei " + rest + ": " + platform::ErrorText(e);
        return false;
    }
    const std::size_t lineEnd = text.find_first_of("\r\n");
    *password = lineEnd == std::string::npos ? text : text.substr(0, lineEnd);
    return true;
}

}  // namespace pipeline
