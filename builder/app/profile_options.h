// The builder's options kept in the profile: signing the patch program and testing it before it is stored.
//
// They live beside the recent-file list (the registry key Software\Olvenar\QzPatchStd on
// Windows, ~/.QzPatchStd elsewhere), so the settings file keeps its layout. Where a
// signing's password comes from is kept; the password never is.
#pragma once

#include <functional>
#include <string>

#include "builder/app/command_line.h"
#include "builder/pipeline/signing.h"

namespace app {

struct ProfileOptions {
    // "Patch-Programm signieren": the fields stay when it is turned off.
    bool sign = false;
    pipeline::SigningSettings signing;
    // "Patch-Programm vor dem Speichern testen".
    bool selfTest = false;

    // The signing a build takes from the profile (none while turned off).
    pipeline::SigningSettings SigningForBuild() const { return sign ? signing : pipeline::SigningSettings(); }
};

// What a build uses: the command line's signing when it names a certificate, else the profile's;
// the self-test when either asks for it.
pipeline::SigningSettings SigningForBuild(const CommandLine& line, const ProfileOptions& options);
bool SelfTestForBuild(const CommandLine& line, const ProfileOptions& options);

// The keys, each in a section: "Signing" (Enabled, Certificate, PasswordSource, TimestampUrl) and
// "Build" (SelfTest). Flags are "1" or "0"; anything else reads as off.
ProfileOptions LoadProfileOptions(const std::function<std::string(const std::string& key)>& read);
void SaveProfileOptions(const ProfileOptions& options,
                        const std::function<void(const std::string& key, const std::string& value)>& write);

}  // namespace app
