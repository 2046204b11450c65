// The patcher's run: each method is one step; Run() drives them and ends with the exit code.
#include "patcher/patch_run.h"

#include <memory>
#include <new>

#include "patcher/extract.h"
#include "patcher/pending_replace.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/executable_image.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "platform/startup.h"
#include "platform/text.h"  // Utf8PrefixOfBytes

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
        &PatchRun::FinishInterruptedReplace,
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
// folder left by an earlier run is removed and its name used again, and so is the folder
// of a run that was killed (see ReclaimEndedRunsFolder). The folder is made private; a
// name someone else takes meanwhile (a link included) counts as existing, so nobody can
// slip files into the folder between the checks.
//
// Another run of the same user may remove the new, still empty folder and make it
// anew for itself before this run has put anything in it. So a run claims its folder
// by creating the script file in it and holding it for the whole run: whoever creates
// that file first owns the folder, and the other moves on to the next name, as does a
// run whose folder vanished before its claim.
PatchRun::Next PatchRun::FindWorkFolder() {
    for (int n = 0; n < kWorkFolderCount; ++n) {
        const std::string name = settings_.tempFolder + kWorkFolderPrefix + std::to_string(n);
        (void)platform::RemoveFolder(name);
        if (platform::Exists(name) && !ReclaimEndedRunsFolder(platform::WithTrailingSeparator(name))) continue;
        const platform::ErrorCode e = platform::CreatePrivateFolder(name);
        if (e == platform::kErrAlreadyExists || e == platform::kErrFileExists) continue;
        // Any other failure to create shows up as a failed extraction.
        if (e == platform::kOk) {
            (void)platform::SetAttributesNormal(name);
            const std::string claimPath = platform::JoinPath(name, kScriptFileName);
            platform::ErrorCode claimed = claim_.Open(claimPath, platform::File::Mode::CreateNew);
            // Taken for an ended run's file before it was held: the folder is no longer this run's.
            if (claimed == platform::kOk && claim_.HoldExclusively(claimPath) != platform::kOk) {
                claim_.Close();
                claimed = platform::kErrFileNotFound;
            }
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

// A folder whose script file nobody holds any more belongs to a run that was killed: its
// work files go (the script, the delta, the backup and the rebuilt file it names) and so
// does the folder, when nothing else is in it. Left alone: a folder that is not the
// user's own, one whose run still goes on, one that a failed run left for inspection
// (it holds no script file), and one with a note of an unfinished replacement, which the
// next run of that patch finishes (see FinishInterruptedReplace).
bool PatchRun::ReclaimEndedRunsFolder(const std::string& folder) {
    const std::string scriptPath = folder + kScriptFileName;
    if (!platform::IsPrivateFolder(folder) || platform::Exists(folder + kPendingReplaceName) ||
        !platform::Exists(scriptPath))
        return false;
    const std::string named =
        NativeFileName(platform::Cp1252ToUtf8(package::PatchScriptReader(scriptPath).Text(package::kKeyFileName)));
    if (platform::RemoveIfUnheld(scriptPath) != platform::kOk) return false;
    (void)platform::RemoveFile(folder + kDeltaFileName);
    (void)platform::RemoveFile(folder + kPendingReplacePiece);
    if (!named.empty() && platform::FileNamePart(named) == named) {
        (void)platform::RemoveFile(folder + named);
        (void)platform::RemoveFile(BackupPath(folder, named));
    }
    return platform::RemoveFolder(folder) == platform::kOk;
}

// A file without the marker is no patch program, unless bytes stand behind the patcher's
// own image: then it is one that was cut (a copy or a build that ended half-way), and it
// ends as damaged, never as if there were nothing to do.
PatchRun::Next PatchRun::ReadTrailer() {
    switch (package::ReadPackageTrailer(settings_.ownPath, &trailer_)) {
    case package::TrailerResult::kOk: return Next::Go;
    case package::TrailerResult::kCannotOpen: return Next::Stop;
    case package::TrailerResult::kNoMarker: break;
    case package::TrailerResult::kDamaged: break;  // changed after signing: as damaged as a wrong trailer
    }
    std::uint64_t image = 0, size = 0;
    if (platform::ReadExecutableImageLength(settings_.ownPath, &image) && platform::FileSize(settings_.ownPath, &size) &&
        size > image) {
        ShowPayloadFailure(quiet_);
        return StopDamaged();
    }
    return Next::Stop;  // not a patch program: the claimed folder goes again
}

// A payload that cannot be read is a damaged patch program: its folder goes, as nothing
// of it can be used, and the run ends with the outcome of a payload that does not unpack.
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
    return ExtractMember(request) == ExtractResult::kOk ? Next::Go : StopDamaged();
}

PatchRun::Next PatchRun::StopDamaged() {
    // No script to take a text from: the outcome alone tells.
    errorFlag_ = true;
    outcome_ = Outcome::kDeltaNotExtracted;
    return Next::Stop;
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
    ShowScriptMessage(crc == NewChecksum() ? Outcome::kAlreadyNew : Outcome::kWrongVersion,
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
    if (platform::CopyFileTo(targetFile_, BackupPath(workFolder_, fileName_), true) == platform::kOk)
        return Next::Go;
    ShowScriptMessage(Outcome::kNoBackup, nullptr);
    return Next::Stop;
}

PatchRun::Next PatchRun::ApplyDelta() {
    const std::string backup = BackupPath(workFolder_, fileName_);
    if (settings_.services.applyDelta(backup, workFolder_ + kDeltaFileName, workFolder_ + fileName_) != delta::kDeltaOk) {
        ShowScriptMessage(Outcome::kPatchFailed, nullptr);  // backup and partial result stay for inspection
        return Next::Stop;
    }
    (void)platform::RemoveFile(backup);
    return Next::Go;
}

PatchRun::Next PatchRun::CheckRebuilt() {
    if (Checksum(workFolder_ + fileName_) == NewChecksum()) return Next::Go;
    ShowScriptMessage(Outcome::kRebuiltWrong, nullptr);
    return Next::Stop;
}

// The only step that changes the installed file: in one swap, or where only that keeps
// the file what it is, by one in-place copy (see platform::ReplacementFile). The copy is
// not atomic, so a note beside the rebuilt file tells a later run what this one was
// doing (see FinishInterruptedReplace) until the new content is in place.
PatchRun::Next PatchRun::ReplaceTarget() {
    const std::string rebuilt = workFolder_ + fileName_;
    const std::string note = workFolder_ + kPendingReplaceName;
    PendingReplace pending;
    pending.target = TargetIdentity(targetFile_);
    pending.contentName = fileName_;
    pending.oldCrc = oldCrc_;
    pending.newCrc = NewChecksum();
    const bool noted = WritePendingReplace(workFolder_, pending);
    if (settings_.services.replaceTarget(targetFile_, rebuilt) != platform::kOk) {
        ShowScriptMessage(Outcome::kReplaceFailed, &targetFile_);
        // Untouched: nothing to finish. Partly written (an in-place copy that failed half
        // way): the rebuilt file and the note stay, and the next run finishes the copy.
        if (noted && Checksum(targetFile_) != oldCrc_) return Next::Go;
    }
    (void)platform::RemoveFile(rebuilt);
    (void)platform::RemoveFile(note);
    return Next::Go;
}

// A run killed while it replaced this file (its working folder still holds its note) may
// have left it partly written. Before anything else looks at the file, the same patch
// finishes that run's work with the rebuilt content it left, checked once more, and then
// clears that run's folder. Notes of other patches or other files are left alone, and so
// are a folder that is not the user's own and the note of a run that still goes on.
PatchRun::Next PatchRun::FinishInterruptedReplace() {
    const std::string target = TargetIdentity(targetFile_);
    const std::uint32_t newCrc = NewChecksum();
    for (int n = 0; n < kWorkFolderCount; ++n) {
        const std::string folder =
            platform::WithTrailingSeparator(settings_.tempFolder + kWorkFolderPrefix + std::to_string(n));
        if (folder == workFolder_ || !platform::Exists(folder + kPendingReplaceName) ||
            !platform::IsPrivateFolder(folder))
            continue;
        PendingReplace pending;
        if (!ReadPendingReplace(folder, &pending) || pending.target != target || pending.oldCrc != oldCrc_ ||
            pending.newCrc != newCrc || platform::FileNamePart(pending.contentName) != pending.contentName)
            continue;
        // A run that still goes on holds its script file; one that ended does not.
        if (platform::RemoveIfUnheld(folder + kScriptFileName) != platform::kOk) continue;
        const std::string content = folder + pending.contentName;
        if (Checksum(targetFile_) != newCrc && Checksum(content) == newCrc &&
            settings_.services.replaceTarget(targetFile_, content) != platform::kOk) {
            ShowScriptMessage(Outcome::kReplaceFailed, &targetFile_);  // the note stays for the next run
            return Next::Stop;
        }
        // In place now, or nothing left to put there: that run's folder goes.
        for (const char* name : {pending.contentName.c_str(), kPendingReplaceName, kPendingReplacePiece, kDeltaFileName})
            (void)platform::RemoveFile(folder + name);
        (void)platform::RemoveFolder(folder);
    }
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
    claim_.Close();  // on Windows an open file cannot be deleted
    if (workFolder_.empty()) return;
    (void)platform::RemoveFile(workFolder_ + kScriptFileName);
    (void)platform::RemoveFile(workFolder_ + kDeltaFileName);
    (void)platform::RemoveFolder(workFolder_);  // only when nothing else is left
}

std::string PatchRun::ScriptText(const char* key) const { return platform::Cp1252ToUtf8(script_.Text(key)); }

// The file name and "~"; a name as long as the system allows gives up its last
// characters for the "~".
std::string PatchRun::BackupPath(const std::string& folder, const std::string& fileName) {
    const std::size_t limit = platform::MaxFileNameLength(folder);
    const std::string name = fileName.size() < limit ? fileName : platform::Utf8PrefixOfBytes(fileName, limit - 1);
    return folder + name + kBackupSuffix;
}

std::uint32_t PatchRun::NewChecksum() const { return script_.Number(package::kKeyNewCrc, 0); }

// The file itself, a link resolved, as the replacement writes it.
std::string PatchRun::TargetIdentity(const std::string& path) { return platform::FinalPath(path); }

std::uint32_t PatchRun::Checksum(const std::string& path) const {
    std::uint32_t crc = 0;
    return settings_.services.fileChecksum(path, &crc) ? crc : 0;
}

}  // namespace patcher
