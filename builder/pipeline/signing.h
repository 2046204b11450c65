// What signing a patch program takes: the certificate file, where its password comes from, a time-stamp server.
//
// The password itself is never kept: not in the settings, not in the project. Only where
// to find it when a build signs is: an environment variable or a file.
#pragma once

#include <string>

namespace pipeline {

struct SigningSettings {
    std::string certificate;     // the PKCS#12 file; empty: the patch program is not signed
    std::string passwordSource;  // "env:NAME" or "file:PATH"
    std::string timestampUrl;    // empty: no time stamp
    bool Requested() const { return !certificate.empty(); }
};

// The two kinds of password source.
inline constexpr const char* kPasswordFromEnvironment = "env:";
inline constexpr const char* kPasswordFromFile = "file:";

// True for "env:NAME" and "file:PATH" with a name or path behind the colon (the prefix in any case).
bool ValidPasswordSource(const std::string& source);

// The password from its source: the variable's value, or the file's first line (without
// its line break). False, with the reason in German, when there is none to read.
[[nodiscard]] bool ReadSigningPassword(const std::string& source, std::string* password, std::string* reason);

}  // namespace pipeline
