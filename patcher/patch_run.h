// One run of the patcher: start-up, target resolution and the patch application flow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "delta/delta.h"  // DeltaResult
#include "package/script.h"
#include "package/trailer.h"
#include "patcher/target.h"
#include "platform/error.h"
#include "platform/file.h"

namespace patcher {

// The captions of the script messages.
constexpr char kCaptionInformation[] = "Patch-Information";
constexpr char kCaptionError[] = "Patch-Error!";
// Names inside the working directory.
constexpr char kScriptFileName[] = "patch.ini";
constexpr char kDeltaFileName[] = "patch.tmp";
constexpr char kWorkFolderPrefix[] = "SetupTemp";
// Working directory candidates SetupTemp0 .. SetupTemp199.
constexpr int kWorkFolderCount = 200;

// The outcomes of a run. Each is the number of the script message that reports it and
// the program's exit code; the first failure is kNotFound, and every outcome from there
// on counts as an error.
enum class Outcome : int {
    kAlreadyNew = 0,         // the installed file has the new checksum already
    kUpdated = 1,            // patched (reported only when no error came before)
    kNotFound = 2,           // no target folder, no target file, or a wrong chosen folder
    kNoOldChecksum = 3,      // the script has no old checksum
    kWrongVersion = 4,       // the installed file has neither checksum (or cannot be read)
    kNotExclusive = 5,       // the installed file cannot be opened for exclusive writing
    kDeltaNotExtracted = 6,  // the delta cannot be extracted
    kNoBackup = 7,           // the backup copy cannot be made
    kPatchFailed = 8,        // applying the delta fails
    kRebuiltWrong = 9,       // the rebuilt file does not have the new checksum
    kReplaceFailed = 10,     // the rebuilt file cannot be put in place of the installed file
};
static_assert(static_cast<int>(Outcome::kReplaceFailed) + 1 == package::kMessageCount,
              "one script message for each outcome");
constexpr bool IsError(Outcome outcome) { return outcome >= Outcome::kNotFound; }

// The engine's services the flow needs; the program wires in the delta engine,
// tests may wire in their own.
struct PatchServices {
    // Rebuilds output from old and delta.
    delta::DeltaResult (*applyDelta)(const std::string& oldPath, const std::string& deltaPath,
                                     const std::string& output) = nullptr;
    // CRC-32 of a whole file; false when it cannot be read.
    bool (*fileChecksum)(const std::string& path, std::uint32_t* crc) = nullptr;
    // Puts the rebuilt file's content in place of the target; kOk on success.
    platform::ErrorCode (*replaceTarget)(const std::string& target, const std::string& rebuilt) = nullptr;
};

// Puts source's content in place of target through platform::ReplacementFile: the
// target holds either its old or its new content at every moment and stays the same
// file (mode, owner, attributes; a link stays a link), or, where only that can keep it
// the same file, the content is copied into it in place. On failure the target is
// untouched (unless the in-place copy itself fails). Source stays.
[[nodiscard]] platform::ErrorCode ReplaceFileContent(const std::string& target, const std::string& source);

struct PatchRunSettings {
    std::string ownPath;                // the patch program
    std::vector<std::string> arguments;  // after the program name
    std::string tempFolder;             // with trailing separator, or empty
    std::string windowsFolder;
    std::string systemFolder;
    PatchServices services;
};

// The run, step by step as the outcome numbers tell. Run() returns the exit code.
class PatchRun {
public:
    explicit PatchRun(PatchRunSettings settings);
    int Run();

private:
    enum class Next { Go, Stop, StopWithoutCleanUp };

    // Start-up.
    Next FindWorkFolder();
    bool ReclaimEndedRunsFolder(const std::string& folder);
    Next ReadTrailer();
    Next ExtractScript();
    Next StopDamaged();
    // Target resolution.
    Next ReadInstallDir();
    Next ResolveTarget();
    bool ChooseFolder(const std::string& fileName, std::string* folder);
    // Application.
    Next CheckOldChecksum();
    Next FinishInterruptedReplace();
    Next CheckInstalledVersion();
    Next CheckExclusiveAccess();
    Next ExtractDelta();
    Next MakeBackup();
    Next ApplyDelta();
    Next CheckRebuilt();
    Next ReplaceTarget();
    Next ReportSuccess();

    void ShowScriptMessage(Outcome outcome, const std::string* path);
    void CleanUp();
    std::string ScriptText(const char* key) const;
    std::uint32_t Checksum(const std::string& path) const;
    std::uint32_t NewChecksum() const;
    static std::string TargetIdentity(const std::string& path);
    static std::string BackupPath(const std::string& folder, const std::string& fileName);

    PatchRunSettings settings_;
    Switches switches_;
    bool quiet_ = false;
    std::string workFolder_;  // with trailing separator
    platform::File claim_;    // the script file, held while the run goes on
    package::PackageTrailer trailer_;
    package::PatchScriptReader script_;
    std::string installDir_;
    std::string fileName_;    // the script's file name as a native relative path
    std::string targetFile_;
    std::string targetFolder_;
    std::uint32_t oldCrc_ = 0;
    bool errorFlag_ = false;
    Outcome outcome_ = Outcome::kAlreadyNew;
};

}  // namespace patcher
