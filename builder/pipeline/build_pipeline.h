// The build of a patch program from a project: checks, checksums, delta, proof, archives, assembly, move, clean-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder/pipeline/front_end.h"
#include "builder/pipeline/lzma_pack.h"
#include "builder/pipeline/signing.h"
#include "builder/pipeline/utility_library.h"
#include "builder/project/project.h"
#include "delta/delta.h"
#include "platform/error.h"

namespace pipeline {

// The patcher images the builder carries: the Windows program as the resource
// "Patcher1" 130 (the id every patch program's front has always come from), and
// the Linux program beside it as "Patcher1" 131.
inline constexpr const char* kPatcherResourceType = "Patcher1";
constexpr int kWindowsPatcherId = 130;
constexpr int kLinuxPatcherId = 131;

struct PipelineSettings {
    // The builder's program folder; "Patch" below it holds the build folders.
    std::string programFolder;
    // Set when the program folder cannot be written (ProgramPlaces): "Patch" lies below this
    // folder of the user's instead, and every build's log names the build folder it used.
    std::string userWorkFolder;
    // Where QzUtil is looked for, in order; empty: the program folder, then the system.
    std::vector<std::string> libraryCandidates;
    // Which patcher image goes to the front of the patch program.
    int patcherResourceId = kWindowsPatcherId;
    // The pause after each move of the overall bar, so the window repaints.
    unsigned overallPauseMs = 10;
    // How the delta member is compressed (the builder's setting; the script's is always Deflate).
    DeltaPacking deltaPacking = DeltaPacking::kDeflate;
    // Signs the (Windows) patch program before it is stored; off when no certificate is named.
    SigningSettings signing;
    // Runs the finished patch program on a copy of the old file before it is stored.
    bool selfTest = false;
    // What runs a Windows patch program where the system itself cannot (posix): Wine, from the search path.
    std::string wineProgram = "wine";
};

enum class BuildResult {
    kStored,          // the patch program was written and stands at its save location
    kFailed,          // the build ended early or the patch program could not be stored
    kAlreadyRunning,  // a build was running already; nothing was done
};

// One object per create page: it holds the library binding and the compare
// buffers for its whole life, and runs one build at a time.
class BuildPipeline : private delta::CancelCheck {
public:
    // Allocates the compare buffers and binds the utility library (messages go to the front end).
    BuildPipeline(FrontEnd& frontEnd, PipelineSettings settings);
    ~BuildPipeline() override;
    BuildPipeline(const BuildPipeline&) = delete;
    BuildPipeline& operator=(const BuildPipeline&) = delete;

    // The whole build of a project document: its paths as project::WithPathsResolved takes them.
    // A call while a build runs (the window keeps dispatching events) returns
    // kAlreadyRunning at once.
    BuildResult BuildPatch(const project::ProjectDocument& document);
    // The build of a project whose paths stand as they are meant.
    BuildResult BuildPatch(const project::Project& project);

    bool IsRunning() const { return running_; }
    bool IsLibraryBound() const { return library_.IsBound(); }
    void SetPatcherResourceId(int id) { settings_.patcherResourceId = id; }
    void SetDeltaPacking(DeltaPacking packing) { settings_.deltaPacking = packing; }
    void SetSigning(const SigningSettings& signing) { settings_.signing = signing; }
    void SetSelfTest(bool selfTest) { settings_.selfTest = selfTest; }

    // The build folder of a project: program folder (or the user's work folder), "Patch", the old file's base name.
    std::string BuildFolderFor(const project::Project& project) const;
    // Where the finished patch program goes (the build folder's "Setup.exe" when it stays).
    std::string SaveTargetFor(const project::Project& project) const;

    // The steps' tools, public for the create page and for tests.
    bool CancelRequested() override;
    void SetOverallProgress(int percent);
    bool CompareFiles(const std::string& first, const std::string& second);
    [[nodiscard]] bool PackFile(const std::string& archivePath, const std::string& filePath, bool withStatusLine);
    void WritePatcherImage();
    bool AppendFile(const std::string& destination, const std::string& source, const std::string& finalName);
    void WriteTrailer(const std::string& path);

private:
    // One method per step; false ends the run at that point. A step that cannot end the
    // run returns nothing: a failed creation or application shows up in the verification.
    void PrepareBuildFolder();
    bool CheckLibrary();
    bool CheckInputFiles();
    void LogTitle();
    void ComputeChecksums();
    void CreateDelta();
    void ApplyDelta();
    bool VerifyDelta();
    bool PackDelta();
    bool PackXz();
    bool PackScript();
    bool WriteImage();
    void MeasureSizes();
    bool Assemble();
    // Between assembly and naming, each only when asked for (sign_step.cpp, self_test_step.cpp).
    bool SignProgram();
    bool SelfTestProgram();
    void NameProgram();
    void LogSummary();
    void MoveToSaveLocation();
    void CleanUp();

    void Log(const std::string& line) { frontEnd_.AppendStatusLine(line); }
    void Abort(const std::string& line);
    std::string Work(const std::string& name) const;
    // "Patch" below the program folder or the user's work folder.
    std::string PatchFolder() const;
    // The whole patch program from assembly until it is named "Setup.exe".
    std::string ProgramWork() const;
    bool IsWindowsProgram() const { return settings_.patcherResourceId != kLinuxPatcherId; }

    FrontEnd& frontEnd_;
    PipelineSettings settings_;
    UtilityLibrary library_;
    std::unique_ptr<std::uint8_t[]> compareFirst_;
    std::unique_ptr<std::uint8_t[]> compareSecond_;
    UTArchive currentArchive_ = nullptr;
    bool running_ = false;
    bool cancelled_ = false;

    // State of the running build.
    project::Project project_;
    std::string buildFolder_;
    std::string deltaPath_;         // base + ".pch": the delta
    std::string deltaArchivePath_;  // base + ".tmp": the delta archive
    bool proven_ = false;           // the delta rebuilds the new file
    std::uint32_t oldChecksum_ = 0;
    std::uint32_t newChecksum_ = 0;
    std::uint32_t scriptOffset_ = 0;
    std::uint32_t scriptLength_ = 0;
    std::int64_t deltaSize_ = 0;
    std::int64_t packedSize_ = 0;
    std::int64_t oldSize_ = 0;
    std::int64_t newSize_ = 0;
    // How the work file became "Setup.exe" in the build folder (kOk: this build made it).
    platform::ErrorCode finishedProgram_ = platform::kErrFileNotFound;
    bool stored_ = false;
};

// The separator line of the log: "------" thirty times.
std::string SeparatorLine();

// The old file's name and extension, also when a project written on Windows names it
// with backslashes: the title's name, and the build folder's name without the extension.
std::string OldFileName(const project::Project& project);

}  // namespace pipeline
