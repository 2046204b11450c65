// Authenticode signing through osslsigncode (Debian's package), the password handed over in a private file.
#include "platform/code_signing.h"

#include "platform/child_process.h"
#include "platform/file.h"

namespace platform {

namespace {

constexpr const char* kTool = "osslsigncode";
// The password file, named like a work file so that a build killed while signing leaves
// nothing the next build's clean-up does not remove.
constexpr const char* kPasswordFile = "signpass.tmp";

// The line of the tool's output that says what went wrong: the first that speaks of a
// failure beyond the bare verdict "Failed", else the first that says anything.
std::string ReasonLine(const std::string& output) {
    std::string first;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        start = end + 1;
        if (line.empty()) continue;
        if (first.empty()) first = line;
        if (line != "Failed" && (line.find("fail") != std::string::npos || line.find("Fail") != std::string::npos))
            return line;
    }
    return first;
}

bool Says(const std::string& output, const char* text) { return output.find(text) != std::string::npos; }

}  // namespace

const char* SigningToolName() { return kTool; }

SigningResult SignProgram(const SigningRequest& request, std::string* detail) {
    detail->clear();
    if (!ProgramAvailable(kTool)) return SigningResult::kToolMissing;
    if (!Exists(request.certificate)) {
        *detail = ErrorText(kErrFileNotFound);
        return SigningResult::kCertificateRefused;
    }
    // Never on a command line, where every user of the machine could read it.
    const std::string passwordPath = JoinPath(request.workFolder, kPasswordFile);
    (void)RemoveFile(passwordPath);
    {
        File file;
        const ErrorCode e = file.Open(passwordPath, File::Mode::CreatePrivate);
        if (e != kOk || file.Write(request.password.data(), request.password.size()) != kOk) {
            *detail = ErrorText(e != kOk ? e : LastError());
            file.Close();
            (void)RemoveFile(passwordPath);
            return SigningResult::kFailed;
        }
    }
    (void)RemoveFile(request.signedProgram);
    ChildRequest run;
    run.command = {kTool, "sign", "-pkcs12", request.certificate, "-readpass", passwordPath};
    if (!request.timestampUrl.empty()) {
        run.command.push_back("-ts");
        run.command.push_back(request.timestampUrl);
    }
    run.command.insert(run.command.end(), {"-in", request.program, "-out", request.signedProgram});
    ChildResult result;
    const ErrorCode started = RunToEnd(run, &result);
    (void)RemoveFile(passwordPath);
    if (started == kErrFileNotFound) return SigningResult::kToolMissing;
    if (started != kOk) {
        *detail = ErrorText(started);
        return SigningResult::kFailed;
    }
    if (result.exitCode == 0 && Exists(request.signedProgram)) return SigningResult::kSigned;
    (void)RemoveFile(request.signedProgram);
    *detail = ReasonLine(result.output);
    if (Says(result.output, "PKCS#12") || Says(result.output, "Wrong password") ||
        Says(result.output, "Failed to read key or certificates"))
        return SigningResult::kCertificateRefused;
    return SigningResult::kFailed;
}

}  // namespace platform
