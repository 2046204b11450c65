// The patcher's run: each method is one step; Run() drives them and ends with the exit code.
#include "patcher/patch_run.h"

#include <memory>
#include <new>

#include "patcher/extract.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "platform/startup.h"

namespace patcher {

namespace {

constexpr char kBackupSuffix[] = "~";
constexpr std::size_t kCopyBuffer = 64 * 1024;

}  // namespace

platform::ErrorCode ReplaceFileContent(const std::string& target, const std::string& source) {
    platform::File in;
    platform::ErrorCode e = in.Open(source, platform::File::Mode::Read);
    if (e != platform::kOk) return e;
    platform::ReplacementFile replacement;
    e = replacement.Begin(target);
    if (e != platform::kOk) return e;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBuffer]);
    e = buffer ? platform::kOk : platform::kErrNotEnoughMemory;
    for (std::size_t got = 1; e == platform::kOk && got > 0;) {
        e = in.Read(buffer.get(), kCopyBuffer, &got);
        if (e == platform::kOk && got > 0) e = replacement.Content().Write(buffer.get(), got);
    }
    if (e != platform::kOk) return e;  // the replacement is dropped, the target untouched
    return replacement.Commit();
}

PatchRun::PatchRun(PatchRunSettings settings)
    : settings_(std::move(settings)), switches_(Switches::Parse(settings_.arguments)), script_(std::string()) {
    quiet_ = switches_.Find("quiet") != nullptr;
}

int PatchRun::Run() {
    using Step = Next (PatchRun::*)();
    static constexpr Step kSteps[] = {
        &PatchRun::FindWorkFolder,        &PatchRun::ReadTrailer,      &PatchRun::ExtractScript,
        &PatchRun::ReadInstallDir,        &PatchRun::ResolveTarget,    &PatchRun::CheckOldChecksum,
        &PatchRun::CheckInstalledVersion, &PatchRun::CheckExclusiveAccess, &PatchRun::ExtractDelta,
        &PatchRun::MakeBackup,            &PatchRun::ApplyDelta,       &PatchRun::CheckRebuilt,
        &PatchRun::ReplaceTarget,         &PatchRun::ReportSuccess,
    };
    for (Step step : kSteps) {
        const Next next = (this->*step)();
        if (next == Next::Go) continue;
        if (next == Next::Stop) CleanUp();
        return static_cast<int>(outcome_);
    }
    CleanUp();
    return static_cast<int>(outcome_);
}

// The first free name of SetupTemp0 .. SetupTemp199 in the temporary folder. An empty
// folder left by an earlier run is removed and its name used again. The folder is
// made private; a name someone else takes meanwhile (a link included) counts as
// existing, so nobody can slip files into the folder between the checks.
//
// Another run of the same user may remove the new, still empty folder and make it
// anew for itself before this run has put anything in it. So a run claims its folder
// by creating the script file in it: whoever creates that file first owns the folder,
// and the other moves on to the next name, as does a run whose folder vanished before
// its claim.
PatchRun::Next PatchRun::FindWorkFolder() {
    for (int n = 0; n < kWorkFolderCount; ++n) {
        const std::string name = settings_.tempFolder + kWorkFolderPrefix + std::to_string(n);
        (void)platform::RemoveFolder(name);
        if (platform::Exists(name)) continue;
        const platform::ErrorCode e = platform::CreatePrivateFolder(name);
        if (e == platform::kErrAlreadyExists || e == platform::kErrFileExists) continue;
        // Any other failure to create shows up as a failed extraction.
        if (e == platform::kOk) {
            (void)platform::SetAttributesNormal(name);
            platform::File claim;
            const platform::ErrorCode claimed =
                claim.Open(platform::JoinPath(name, kScriptFileName), platform::File::Mode::CreateNew);
            // An existing script file: another run owns the folder. A missing folder: another
            // run removed it before the claim and may be making it anew for itself.
            if (claimed == platform::kErrFileExists || claimed == platform::kErrAlreadyExists ||
                claimed == platform::kErrPathNotFound || claimed == platform::kErrFileNotFound)
                continue;
        }
        workFolder_ = platform::WithTrailingSeparator(name);
        script_ = package::PatchScriptReader(workFolder_ + kScriptFileName);
        return Next::Go;
    }
    return Next::StopWithoutCleanUp;
}

PatchRun::Next PatchRun::ReadTrailer() {
    switch (package::ReadPackageTrailer(settings_.ownPath, &trailer_)) {
    case package::TrailerResult::kOk: return Next::Go;
    case package::TrailerResult::kCannotOpen: return Next::Stop;
    case package::TrailerResult::kNoMarker: break;
    case package::TrailerResult::kDamaged: break;  // changed after signing: as damaged as a wrong trailer
    }
    return Next::StopWithoutCleanUp;  // not a patch program
}

PatchRun::Next PatchRun::ExtractScript() {
    ExtractRequest request;
    request.ownPath = settings_.ownPath;
    request.directory = workFolder_;
    request.outputName = kScriptFileName;
    request.offset = trailer_.scriptOffset;
    request.quiet = quiet_;
    // A script the profile reader would not read is a damaged patch program, not an
    // empty script that ends the run as if nothing were to do.
    request.limit = platform::kMaxProfileSize;
    return ExtractMember(request) == ExtractResult::kOk ? Next::Go : Next::StopWithoutCleanUp;
}

PatchRun::Next PatchRun::ReadInstallDir() {
    installDir_ = ScriptText(package::kKeyInstallDir);
    return installDir_.empty() ? Next::Stop : Next::Go;  // a patch that does nothing, silently
}

PatchRun::Next PatchRun::ResolveTarget() {
    const std::int32_t type = static_cast<std::int32_t>(script_.Number(package::kKeyType, 0));
    fileName_ = NativeFileName(ScriptText(package::kKeyFileName));
    std::string folder;
    const std::string* pathSwitch = switches_.Find("path");
    switch (type) {
    case package::kPathFixed: folder = ScriptText(package::kKeyFixPath); break;
    case package::kPathRegistry: folder = ReadRegistryFolder(ScriptText(package::kKeyReg)); break;
    case package::kPathCommandLine:
        if (pathSwitch) folder = *pathSwitch;
        break;
    case package::kPathUserChoice:
        if (quiet_) {
            // Nobody to ask: the folder comes from the command line or not at all.
            if (pathSwitch) folder = *pathSwitch;
        } else if (!ChooseFolder(fileName_, &folder)) {
            return Next::Stop;
        }
        break;
    default: break;
    }
    if (folder.empty()) {
        const std::string none;
        ShowScriptMessage(Outcome::kNotFound, &none);
        return Next::Stop;
    }
    PlaceholderValues values;
    values.installDir = installDir_;
    values.tempDir = workFolder_;
    values.windowsDir = settings_.windowsFolder;
    values.systemDir = settings_.systemFolder;
    targetFolder_ = ResolveFolderText(folder, values);
    targetFile_ = targetFolder_ + fileName_;
    if (!platform::Exists(targetFile_)) {
        ShowScriptMessage(Outcome::kNotFound, &targetFile_);
        return Next::Stop;
    }
    return Next::Go;
}

// The folder browser until the file is found there or the user cancels (false).
bool PatchRun::ChooseFolder(const std::string& fileName, std::string* folder) {
    std::string current = platform::DefaultBrowseFolder();
    for (;;) {
        std::string chosen;
        if (!platform::BrowseForFolder(current, &chosen)) return false;
        if (chosen.empty()) chosen = settings_.tempFolder;  // an item without a file-system path
        chosen = platform::WithTrailingSeparator(chosen);
        const std::string candidate = chosen + fileName;
        if (platform::Exists(candidate)) {
            *folder = chosen;
            return true;
        }
        ShowScriptMessage(Outcome::kNotFound, &candidate);
        current = chosen;
    }
}

PatchRun::Next PatchRun::CheckOldChecksum() {
    oldCrc_ = script_.Number(package::kKeyOldCrc, 0);
    if (oldCrc_ != 0) return Next::Go;
    ShowScriptMessage(Outcome::kNoOldChecksum, &targetFile_);  // never patch without an old checksum
    return Next::Stop;
}

PatchRun::Next PatchRun::CheckInstalledVersion() {
    const std::uint32_t crc = Checksum(targetFile_);
    if (crc == oldCrc_) return Next::Go;
    ShowScriptMessage(crc == script_.Number(package::kKeyNewCrc, 0) ? Outcome::kAlreadyNew : Outcome::kWrongVersion,
                      &targetFile_);
    return Next::Stop;
}

PatchRun::Next PatchRun::CheckExclusiveAccess() {
    if (platform::IsExclusivelyWritable(targetFile_)) return Next::Go;
    ShowScriptMessage(Outcome::kNotExclusive, &targetFile_);
    return Next::Stop;
}

PatchRun::Next PatchRun::ExtractDelta() {
    ExtractRequest request;
    request.ownPath = settings_.ownPath;
    request.directory = workFolder_;
    request.outputName = kDeltaFileName;
    request.offset = trailer_.DeltaOffset();
    request.quiet = quiet_;
    if (ExtractMember(request) == ExtractResult::kOk) return Next::Go;
    ShowScriptMessage(Outcome::kDeltaNotExtracted, nullptr);
    return Next::Stop;
}

PatchRun::Next PatchRun::MakeBackup() {
    if (platform::CopyFileTo(targetFile_, workFolder_ + fileName_ + kBackupSuffix, true) == platform::kOk)
        return Next::Go;
    ShowScriptMessage(Outcome::kNoBackup, nullptr);
    return Next::Stop;
}

PatchRun::Next PatchRun::ApplyDelta() {
    const std::string backup = workFolder_ + fileName_ + kBackupSuffix;
    if (settings_.services.applyDelta(backup, workFolder_ + kDeltaFileName, workFolder_ + fileName_) != delta::kDeltaOk) {
        ShowScriptMessage(Outcome::kPatchFailed, nullptr);  // backup and partial result stay for inspection
        return Next::Stop;
    }
    (void)platform::RemoveFile(backup);
    return Next::Go;
}

PatchRun::Next PatchRun::CheckRebuilt() {
    if (Checksum(workFolder_ + fileName_) == script_.Number(package::kKeyNewCrc, 0)) return Next::Go;
    ShowScriptMessage(Outcome::kRebuiltWrong, nullptr);
    return Next::Stop;
}

// The only step that changes the installed file: in one swap, or where only that keeps
// the file what it is, by one in-place copy (see platform::ReplacementFile).
PatchRun::Next PatchRun::ReplaceTarget() {
    const std::string rebuilt = workFolder_ + fileName_;
    if (settings_.services.replaceTarget(targetFile_, rebuilt) != platform::kOk)
        ShowScriptMessage(Outcome::kReplaceFailed, &targetFile_);
    (void)platform::RemoveFile(rebuilt);
    return Next::Go;
}

PatchRun::Next PatchRun::ReportSuccess() {
    if (!errorFlag_) ShowScriptMessage(Outcome::kUpdated, &targetFile_);
    return Next::Stop;
}

void PatchRun::ShowScriptMessage(Outcome outcome, const std::string* path) {
    const std::string raw = script_.Message(static_cast<int>(outcome));
    if (IsError(outcome)) errorFlag_ = true;
    outcome_ = outcome;
    // One character or none shows nothing (counted in the script's single-byte text).
    if (raw.size() <= 1 || quiet_) return;
    const std::string text = platform::Cp1252ToUtf8(raw);
    platform::BoxRequest box;
    box.caption = IsError(outcome) ? kCaptionError : kCaptionInformation;
    box.icon = IsError(outcome) ? platform::BoxIcon::Error : platform::BoxIcon::Information;
    box.text = path ? *path + "\n" + text : text;
    platform::ShowMessageBox(box);
}

void PatchRun::CleanUp() {
    if (workFolder_.empty()) return;
    (void)platform::RemoveFile(workFolder_ + kScriptFileName);
    (void)platform::RemoveFile(workFolder_ + kDeltaFileName);
    (void)platform::RemoveFolder(workFolder_);  // only when nothing else is left
}

std::string PatchRun::ScriptText(const char* key) const { return platform::Cp1252ToUtf8(script_.Text(key)); }

std::uint32_t PatchRun::Checksum(const std::string& path) const {
    std::uint32_t crc = 0;
    return settings_.services.fileChecksum(path, &crc) ? crc : 0;
}

}  // namespace patcher
