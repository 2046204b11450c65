// The profile's signing and self-test options.
#include "builder/app/profile_options.h"

namespace app {

namespace {

constexpr const char* kSignEnabled = "Signing/Enabled";
constexpr const char* kCertificate = "Signing/Certificate";
constexpr const char* kPasswordSource = "Signing/PasswordSource";
constexpr const char* kTimestampUrl = "Signing/TimestampUrl";
constexpr const char* kSelfTest = "Build/SelfTest";

}  // namespace

pipeline::SigningSettings SigningForBuild(const CommandLine& line, const ProfileOptions& options) {
    return line.signing.Requested() ? line.signing : options.SigningForBuild();
}

bool SelfTestForBuild(const CommandLine& line, const ProfileOptions& options) {
    return line.selfTest || options.selfTest;
}

ProfileOptions LoadProfileOptions(const std::function<std::string(const std::string& key)>& read) {
    ProfileOptions options;
    options.sign = read(kSignEnabled) == "1";
    options.signing.certificate = read(kCertificate);
    options.signing.passwordSource = read(kPasswordSource);
    options.signing.timestampUrl = read(kTimestampUrl);
    options.selfTest = read(kSelfTest) == "1";
    return options;
}

void SaveProfileOptions(const ProfileOptions& options,
                        const std::function<void(const std::string& key, const std::string& value)>& write) {
    write(kSignEnabled, options.sign ? "1" : "0");
    write(kCertificate, options.signing.certificate);
    write(kPasswordSource, options.signing.passwordSource);
    write(kTimestampUrl, options.signing.timestampUrl);
    write(kSelfTest, options.selfTest ? "1" : "0");
}

}  // namespace app
