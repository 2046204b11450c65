// Authenticode signatures for Windows programs: osslsigncode on posix, the system's signing interface on Windows.
#pragma once

#include <string>

namespace platform {

struct SigningRequest {
    std::string program;        // the program to sign; it stays as it is
    std::string signedProgram;  // where the signed copy goes (replaced when it exists)
    std::string certificate;    // the PKCS#12 file with the certificate and its private key
    std::string password;       // the PKCS#12 file's password
    std::string timestampUrl;   // the time-stamp server (RFC 3161); empty: no time stamp
    // A folder only the builder uses, where the password may wait in a file of the owner's
    // alone for as long as the signing tool runs (posix).
    std::string workFolder;
};

enum class SigningResult {
    kSigned,
    kToolMissing,          // no signing tool (osslsigncode on posix; mssign32.dll on Windows)
    kCertificateRefused,   // the certificate file cannot be read, or the password does not open it
    kFailed,               // anything else: the detail says what
};

// Signs a copy of the program. detail receives what the tool or the system said (one line,
// may be empty).
[[nodiscard]] SigningResult SignProgram(const SigningRequest& request, std::string* detail);

// The name of the signing tool as a person would look for it ("osslsigncode", "mssign32.dll").
const char* SigningToolName();

}  // namespace platform
