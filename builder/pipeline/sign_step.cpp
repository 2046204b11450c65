// The build's signing step: the assembled Windows patch program gets its Authenticode signature.
#include "builder/pipeline/build_pipeline.h"

#include "builder/pipeline/file_tools.h"  // SystemErrorText
#include "platform/code_signing.h"
#include "platform/file.h"

namespace pipeline {

namespace {

// The signed copy, until it takes the unsigned program's place.
constexpr const char* kSignedWork = "t6.tmp";

}  // namespace

// The signature goes behind the trailer as the certificate table, which the patcher
// steps over (package/pe_image.h). The unsigned program never gets the final name: on
// any failure the build ends here and the clean-up removes it.
bool BuildPipeline::SignProgram() {
    const SigningSettings& signing = settings_.signing;
    if (!signing.Requested() || !platform::Exists(ProgramWork())) return true;
    frontEnd_.SetWaitCursor(true);
    Log("Signiere Patch-Programm mit " + signing.certificate + "...");
    if (!IsWindowsProgram()) {
        Abort("*** Ein Linux-Patch-Programm lässt sich nicht signieren (nur Windows-Programme tragen eine "
              "Authenticode-Signatur)!");
        return false;
    }
    platform::SigningRequest request;
    std::string reason;
    if (!ReadSigningPassword(signing.passwordSource, &request.password, &reason)) {
        Abort("*** Kennwort des Zertifikats nicht lesbar: " + reason);
        return false;
    }
    request.program = ProgramWork();
    request.signedProgram = Work(kSignedWork);
    request.certificate = signing.certificate;
    request.timestampUrl = signing.timestampUrl;
    request.workFolder = buildFolder_;
    std::string detail;
    const platform::SigningResult result = platform::SignProgram(request, &detail);
    request.password.assign(request.password.size(), '\0');
    // The system's wording may end in a line break; the log takes one line.
    for (char& c : detail)
        if (c == '\r' || c == '\n') c = ' ';
    while (!detail.empty() && detail.back() == ' ') detail.pop_back();
    const std::string because = detail.empty() ? std::string() : " (" + detail + ")";
    switch (result) {
    case platform::SigningResult::kSigned: break;
    case platform::SigningResult::kToolMissing:
        Abort(std::string("*** Signieren nicht möglich: ") + platform::SigningToolName() + " nicht gefunden!");
        return false;
    case platform::SigningResult::kCertificateRefused:
        Abort("*** Zertifikat " + signing.certificate + " lässt sich nicht öffnen (falsches Kennwort?)" + because);
        return false;
    case platform::SigningResult::kFailed:
        Abort("*** Signieren schlug fehl!" + because);
        return false;
    }
    const platform::ErrorCode removed = platform::RemoveFile(ProgramWork());
    const platform::ErrorCode moved =
        removed == platform::kOk ? platform::MoveFileTo(Work(kSignedWork), ProgramWork()) : removed;
    if (moved != platform::kOk) {
        std::string text;
        (void)SystemErrorText(moved, &text);
        Abort("*** Signiertes Patch-Programm ließ sich nicht übernehmen: " + text);
        return false;
    }
    Log("OK: Patch-Programm signiert");
    return true;
}

}  // namespace pipeline
