// The build pipeline, one method per step, driven by BuildPatch.
#include "builder/pipeline/build_pipeline.h"

#include <algorithm>
#include <cstring>

#include "builder/pipeline/file_tools.h"
#include "builder/pipeline/messages.h"
#include "package/script.h"
#include "package/trailer.h"
#include "platform/file.h"
#include "platform/resource.h"
#include "platform/system_text.h"  // Utf8ToSystemText
#include "platform/text.h"  // EqualsIgnoringAsciiCase

namespace pipeline {

namespace {

// Each compare buffer holds one block of the verification, plus two bytes of slack.
constexpr std::size_t kCompareBlock = std::size_t{1} << 20;
constexpr std::size_t kCompareBufferSize = kCompareBlock + 2;
// From this length on the bar counts thousands of bytes, so its range fits 32 bits.
constexpr std::uint64_t kThousandsModeLength = std::uint64_t{1} << 31;

// AppendFile: sources below this size are copied without moving the step bar.
constexpr std::int64_t kSmallSource = 200000;
constexpr std::int64_t kLargeChunk = std::int64_t{10} << 20;
constexpr std::int64_t kSmallChunk = std::int64_t{1} << 20;
// Physical memory left free beyond a chunk before the large chunk is used.
constexpr std::uint64_t kMemoryReserve = std::uint64_t{10} << 20;

constexpr unsigned kTrailerRetryPauseMs = 2000;

// UTZipAddFile's flags for every member the builder packs: bit 0, replace a member of the
// same name, stays clear, as the archive was deleted and made anew just before and holds
// none; the library gives the other bits no meaning. The builder has always passed 4.
constexpr std::int32_t kAddFileFlags = 4;

// The work files named by what they hold at each step; three files serve twice.
// "t2.tmp": the patch script's text, then a copy of the script archive (the piece appended).
constexpr const char* kScriptTextWork = "t2.tmp";
constexpr const char* kScriptArchiveCopyWork = "t2.tmp";
// "t0.tmp": the script archive, then the patcher image with the script archive behind it.
constexpr const char* kScriptArchiveWork = "t0.tmp";
constexpr const char* kImageAndScriptWork = "t0.tmp";
// "t1.tmp": the patcher image, then the whole patch program until it is named "Setup.exe".
constexpr const char* kImageWork = "t1.tmp";
constexpr const char* kProgramWork = "t1.tmp";
constexpr const char* kStaleWork = "t5.tmp";
// Room a work file's name leaves for what the steps add: an extension of 4 and a
// replacement's "." + name + ".qzpatch99" (11).
constexpr std::size_t kWorkNameRoom = 16;
constexpr const char* kPatchProgram = "Setup.exe";

bool WriteAll(platform::File& file, const void* data, std::size_t size) {
    return file.Write(data, size) == platform::kOk;
}

// Every occurrence of what, in any case (as "<DEFAULT>" is recognised), becomes with.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& what, const std::string& with) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.size() - at >= what.size() && platform::EqualsIgnoringAsciiCase(text.substr(at, what.size()), what)) {
            out += with;
            at += what.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// Doubled separators name the same place; so do the two spellings of a
// case-blind file system.
bool SameLocation(const std::string& a, const std::string& b) {
    return platform::SamePath(platform::CollapsedSeparators(a), platform::CollapsedSeparators(b));
}

}  // namespace

std::string SeparatorLine() {
    std::string line;
    for (int i = 0; i < 30; ++i) line += "------";
    return line;
}

BuildPipeline::BuildPipeline(FrontEnd& frontEnd, PipelineSettings settings)
    : frontEnd_(frontEnd), settings_(std::move(settings)) {
    compareFirst_.reset(new (std::nothrow) std::uint8_t[kCompareBufferSize]);
    compareSecond_.reset(new (std::nothrow) std::uint8_t[kCompareBufferSize]);
    const std::vector<std::string> candidates = settings_.libraryCandidates.empty()
                                                    ? UtilityLibraryCandidates(settings_.programFolder)
                                                    : settings_.libraryCandidates;
    library_.Bind(candidates, frontEnd_);
}

BuildPipeline::~BuildPipeline() {
    if (currentArchive_ != nullptr && library_.IsBound()) library_.closeArchive(currentArchive_);
}

std::string OldFileName(const project::Project& project) {
    return platform::FileNamePart(platform::NativeSeparators(project.oldFileName));
}

std::string BuildPipeline::PatchFolder() const {
    return platform::JoinPath(settings_.userWorkFolder.empty() ? settings_.programFolder : settings_.userWorkFolder,
                              "Patch");
}

std::string BuildPipeline::BuildFolderFor(const project::Project& project) const {
    const std::string patchFolder = PatchFolder();
    return platform::WithTrailingSeparator(platform::JoinPath(patchFolder, platform::BaseName(OldFileName(project))));
}

std::string BuildPipeline::SaveTargetFor(const project::Project& project) const {
    const std::string folder = BuildFolderFor(project);
    if (platform::EqualsIgnoringAsciiCase(project.patchSavePath, project::kDefaultPlaceholder) &&
        platform::SamePath(project.patchName, kPatchProgram))
        return folder + kPatchProgram;
    // The separator goes on even to an empty save path: the patch program never lands
    // in whatever folder the builder was started from.
    std::string savePath = project.patchSavePath;
    if (savePath.empty() || !platform::IsPathSeparator(savePath.back())) savePath += platform::PathSeparator();
    return ReplaceIgnoringCase(savePath + project.patchName, project::kDefaultPlaceholder, folder);
}

std::string BuildPipeline::Work(const std::string& name) const { return buildFolder_ + name; }

std::string BuildPipeline::ProgramWork() const { return Work(kProgramWork); }

void BuildPipeline::Abort(const std::string& line) {
    Log(line);
    Log("*** Abbruch!!!");
}

BuildResult BuildPipeline::BuildPatch(const project::ProjectDocument& document) {
    return BuildPatch(project::WithPathsResolved(document.Data(), document.Path()));
}

BuildResult BuildPipeline::BuildPatch(const project::Project& project) {
    if (running_) return BuildResult::kAlreadyRunning;
    running_ = true;
    stored_ = false;
    finishedProgram_ = platform::kErrFileNotFound;
    // A copy: the window stays live during the run and may change its project.
    project_ = project;
    frontEnd_.SetWaitCursor(true);
    cancelled_ = false;
    frontEnd_.ClearStatus();
    frontEnd_.StepBar().SetPosition(0);
    frontEnd_.SetOverallPosition(0);
    frontEnd_.SetOverallRange(0, 100);

    PrepareBuildFolder();
    if (CheckLibrary() && CheckInputFiles()) {
        frontEnd_.SetBusy(true);
        delta::SetCancelCheck(this);
        LogTitle();
        ComputeChecksums();
        bool built = !CancelRequested();
        if (built) {
            CreateDelta();
            built = !CancelRequested();
        }
        if (built) {
            ApplyDelta();
            built = !CancelRequested() && VerifyDelta() && PackDelta() && PackScript() && !CancelRequested() &&
                    WriteImage();
        }
        if (built) {
            MeasureSizes();
            // A program that did not come together goes on to the store step, which says so;
            // one that fails its signing or its self-test is never named, let alone stored.
            const bool assembled = Assemble();
            if (!assembled || (SignProgram() && SelfTestProgram())) {
                if (assembled) NameProgram();
                LogSummary();
                MoveToSaveLocation();
            }
        }
        CleanUp();
        delta::SetCancelCheck(nullptr);
        frontEnd_.SetBusy(false);
    }
    frontEnd_.SetWaitCursor(false);
    running_ = false;
    return stored_ ? BuildResult::kStored : BuildResult::kFailed;
}

void BuildPipeline::PrepareBuildFolder() {
    (void)platform::CreateFolder(PatchFolder());
    buildFolder_ = BuildFolderFor(project_);
    (void)platform::CreateFolder(buildFolder_);
    // The steps add to a work file's name (libzip's ".XXXXXX", a replacement's "." and
    // ".qzpatchNN"): a base name too long for that is cut for the work files.
    std::string base = platform::BaseName(OldFileName(project_));
    const std::size_t limit = platform::MaxFileNameLength(buildFolder_);
    if (limit > kWorkNameRoom && base.size() > limit - kWorkNameRoom)
        base = platform::Utf8PrefixOfBytes(base, limit - kWorkNameRoom);
    deltaPath_ = Work(base + ".pch");
    deltaArchivePath_ = Work(base + ".tmp");
    Log(" ");
    // An installed builder works in the user's folder: the log says which.
    if (!settings_.userWorkFolder.empty())
        Log("Programmverzeichnis schreibgeschützt, erstellt wird in: " + buildFolder_);
    DeleteMatching(buildFolder_, "*.tmp", false);
    DeleteMatching(buildFolder_, "*.pch", false);
    (void)DeleteWithRetry(frontEnd_, Work(kPatchProgram));
    frontEnd_.SetWaitCursor(true);
}

bool BuildPipeline::CheckLibrary() {
    if (library_.IsBound()) return true;
    Log("*** Nicht möglich, da QzUtil.dll fehlt!");
    return false;
}

bool BuildPipeline::CheckInputFiles() {
    (void)platform::RemoveFile(deltaPath_);
    (void)platform::RemoveFile(Work(kStaleWork));
    if (!platform::Exists(project_.oldFileName)) {
        Log("Alte Datei " + project_.oldFileName + " nicht gefunden!");
        return false;
    }
    if (!platform::Exists(project_.newFileName)) {
        Log("Neue Datei " + project_.newFileName + " nicht gefunden!");
        return false;
    }
    return true;
}

void BuildPipeline::LogTitle() {
    Log("Erstelle Patch von Version " + delta::VersionText(project_.oldFileName) + " auf Version " +
        delta::VersionText(project_.newFileName) + " für Datei: " + OldFileName(project_));
    Log(SeparatorLine());
    SetOverallProgress(10);
}

void BuildPipeline::ComputeChecksums() {
    Log("Erstelle Checksumme für alte Datei...");
    oldChecksum_ = 0;
    (void)delta::FileChecksum(project_.oldFileName, &frontEnd_.StepBar(), &oldChecksum_);
    SetOverallProgress(20);
    Log("Erstelle Checksumme für neue Datei...");
    newChecksum_ = 0;
    (void)delta::FileChecksum(project_.newFileName, &frontEnd_.StepBar(), &newChecksum_);
    SetOverallProgress(30);
}

void BuildPipeline::CreateDelta() {
    Log("Erstelle Patch (dieser Vorgang kann einige Zeit in Anspruch nehmen!)...");
    // A failed creation shows up in the proof that follows.
    (void)delta::RunDeltaJob(delta::kModeCreate, &frontEnd_.StepBar(), project_.oldFileName, project_.newFileName,
                             deltaPath_);
}

void BuildPipeline::ApplyDelta() {
    SetOverallProgress(40);
    Log("Prüfe Patch...");
    // The delta is applied to the old file and held against the new file as it is rebuilt,
    // on all cores and without writing the result; a delta that does not rebuild the new
    // file fails the check that follows.
    proven_ = delta::ProveDelta(&frontEnd_.StepBar(), project_.oldFileName, deltaPath_, project_.newFileName);
}

bool BuildPipeline::VerifyDelta() {
    SetOverallProgress(50);
    if (!proven_) {
        frontEnd_.SetWaitCursor(true);
        Abort("*** Dateien sind nicht gleich!!!!!");
        return false;
    }
    Log("OK: Gepatchte alte und neue Datei sind gleich");
    return true;
}

bool BuildPipeline::PackDelta() {
    SetOverallProgress(60);
    if (!(settings_.deltaPacking == DeltaPacking::kXz ? PackXz() : PackFile(deltaArchivePath_, deltaPath_, true))) {
        frontEnd_.SetWaitCursor(true);
        Abort("*** Packen schlug fehl!!!!!");
        return false;
    }
    return true;
}

bool BuildPipeline::PackScript() {
    SetOverallProgress(70);
    package::PatchScriptValues values;
    values.type = project_.installPathType;
    values.reg = project_.regPath;
    values.fixpath = project_.fixPath;
    values.installdir = project_.installDir;
    values.filename = project_.fileName;
    values.oldCrc = oldChecksum_;
    values.newCrc = newChecksum_;
    for (std::size_t n = 0; n < project_.texts.size(); ++n)
        values.messages.push_back(project_.IsTextSelected(static_cast<int>(n)) ? project_.texts[n]
                                                                                : std::string());
    // The writer puts every value on one line, so no text can start a key of its own.
    const std::string scriptPath = Work(kScriptTextWork);
    if (package::SavePatchScript(scriptPath, package::ComposePatchScript(values)) != platform::kOk)
        ShowBuilderMessage(frontEnd_, scriptPath + "\nDatei ließ sich nicht speichern!", platform::BoxIcon::Error);
    const bool packed = PackFile(Work(kScriptArchiveWork), scriptPath, false);
    frontEnd_.SetWaitCursor(true);
    if (!packed) {
        Abort("*** Packen schlug fehl!!!!!");
        return false;
    }
    (void)platform::CopyFileTo(Work(kScriptArchiveWork), Work(kScriptArchiveCopyWork), true);
    return true;
}

bool BuildPipeline::WriteImage() {
    WritePatcherImage();
    if (!platform::Exists(Work(kImageWork))) {
        Abort("*** Patch Erstellung schlug fehl!!!!!");
        return false;
    }
    return true;
}

void BuildPipeline::MeasureSizes() {
    scriptOffset_ = static_cast<std::uint32_t>(FileSize(Work(kImageWork)));
    scriptLength_ = static_cast<std::uint32_t>(FileSize(Work(kScriptArchiveCopyWork)));
    deltaSize_ = FileSize(deltaPath_);
    packedSize_ = FileSize(deltaArchivePath_);
    oldSize_ = FileSize(project_.oldFileName);
    newSize_ = FileSize(project_.newFileName);
}

bool BuildPipeline::Assemble() {
    (void)platform::RemoveFile(Work(kImageAndScriptWork));
    const bool scriptJoined = AppendFile(Work(kImageWork), Work(kScriptArchiveCopyWork), Work(kImageAndScriptWork));
    const bool deltaJoined = AppendFile(Work(kImageAndScriptWork), deltaArchivePath_, Work(kProgramWork));
    WriteTrailer(Work(kProgramWork));
    // A piece that did not go in leaves a file that only looks like a patch program:
    // it never becomes "Setup.exe" (the clean-up removes it), so the store step finds
    // no program and says so.
    return scriptJoined && deltaJoined;
}

void BuildPipeline::NameProgram() {
    // A failed rename is not reported here; but a "Setup.exe" that this build did not
    // make (one left standing at the start) is never taken for its patch program.
    finishedProgram_ = platform::MoveFileTo(Work(kProgramWork), Work(kPatchProgram));
}

void BuildPipeline::LogSummary() {
    Log(SeparatorLine());
    Log(GroupThousands(std::to_string(oldSize_)) + " alte Datei");
    Log(GroupThousands(std::to_string(newSize_)) + " neue Datei");
    if (deltaSize_ > packedSize_) Log(GroupThousands(std::to_string(deltaSize_)) + " Patch");
    Log(GroupThousands(std::to_string(packedSize_)) + " gepackt");
    Log("Ersparnis: " + std::to_string(SavingsPercent(newSize_, packedSize_)) + "%");
    Log(SeparatorLine());
}

void BuildPipeline::MoveToSaveLocation() {
    const std::string built = Work(kPatchProgram);
    const std::string target = SaveTargetFor(project_);
    // The build folder's "Setup.exe" is this build's only when the last rename made it
    // (the trailer step deletes what it could not finish). Without it the one at the
    // target is kept, nothing would replace it, and the store fails as a move that
    // found nothing to move, also where the program would have stayed.
    platform::ErrorCode moved = finishedProgram_;
    // The move that failed: the finished program to its name in the build folder, or
    // from there to the target.
    std::string from = Work(kProgramWork), to = built;
    if (moved == platform::kOk) {
        from = built;
        to = target;
        // A target that is the build folder's own "Setup.exe" (however spelled) stays;
        // deleting it first would lose the patch program.
        if (SameLocation(target, built)) {
            stored_ = true;
            return;
        }
        (void)DeleteWithRetry(frontEnd_, target);
        moved = platform::MoveFileTo(built, target);
        frontEnd_.SetWaitCursor(true);
        if (moved == platform::kOk) {
            stored_ = true;
            return;
        }
    }
    std::string reason;
    (void)SystemErrorText(moved, &reason);
    Log("*** Das Verschieben der Datei:'" + from + "'");
    Log("*** nach: '" + to + "' schlug fehl!");
    Log("*** Grund: " + reason);
    Log(SeparatorLine());
}

void BuildPipeline::CleanUp() {
    Log("Aufräumen...");
    DeleteMatching(buildFolder_, "*.tmp", false);
    DeleteMatching(buildFolder_, "*.pch", false);
    Log("Abgeschlossen");
    SetOverallProgress(100);
    frontEnd_.StepBar().SetRange(0, 1);
    frontEnd_.StepBar().SetPosition(1);
}

bool BuildPipeline::CancelRequested() {
    if (frontEnd_.CancelKeyPressed()) {
        const platform::BoxAnswer answer = ShowBuilderMessage(frontEnd_, "Wollen Sie den Vorgang abbrechen?",
                                                              platform::BoxIcon::Question,
                                                              platform::BoxButtons::YesNo);
        if (answer == platform::BoxAnswer::Yes) cancelled_ = true;
        frontEnd_.SetWaitCursor(true);
    }
    return cancelled_;
}

void BuildPipeline::SetOverallProgress(int percent) {
    frontEnd_.SetOverallPosition(percent);
    frontEnd_.DispatchEvents();
    if (settings_.overallPauseMs > 0) platform::SleepMs(settings_.overallPauseMs);
}

bool BuildPipeline::CompareFiles(const std::string& first, const std::string& second) {
    if (platform::SamePath(first, second)) return true;
    if (!compareFirst_ && !compareSecond_) {
        ShowBuilderMessage(frontEnd_, "Keinen Speicher bekommen!!!", platform::BoxIcon::None);
        return false;
    }
    if (!compareFirst_ || !compareSecond_) return false;
    delta::ProgressBar& bar = frontEnd_.StepBar();
    bar.SetPosition(0);
    bar.SetRange(0, 100);
    platform::File a, b;
    if (a.Open(first, platform::File::Mode::Read) != platform::kOk ||
        b.Open(second, platform::File::Mode::Read) != platform::kOk)
        return false;
    std::uint64_t lengthA = 0, lengthB = 0;
    if (a.Size(&lengthA) != platform::kOk || b.Size(&lengthB) != platform::kOk || lengthA != lengthB) return false;
    const std::uint64_t scale = lengthA >= kThousandsModeLength ? 1000 : 1;
    bar.SetRange(0, static_cast<std::int32_t>(lengthA / scale));

    std::uint8_t* const inA = compareFirst_.get();
    std::uint8_t* const inB = compareSecond_.get();
    std::uint64_t compared = 0;
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        if (a.Read(inA, kCompareBlock, &gotA) != platform::kOk || b.Read(inB, kCompareBlock, &gotB) != platform::kOk)
            return false;
        // The block of the first file is held against the second buffer as if both
        // had been cleared before the reads: a short second read compares as zeros.
        if (gotB < gotA) std::memset(inB + gotB, 0, gotA - gotB);
        const std::uint8_t* const endA = inA + gotA;
        const std::uint8_t* const diff =
            std::memcmp(inA, inB, gotA) == 0 ? endA
                                             : std::mismatch(static_cast<const std::uint8_t*>(inA), endA, inB).first;
        if (diff != endA) {
            bar.SetPosition(static_cast<std::int32_t>((compared + static_cast<std::uint64_t>(diff - inA)) / scale));
            frontEnd_.DispatchEvents();
            return false;
        }
        compared += gotA;
        bar.SetPosition(static_cast<std::int32_t>(compared / scale));
        frontEnd_.DispatchEvents();
        if (gotA == 0 || gotB == 0) break;
    }
    bar.SetPosition(static_cast<std::int32_t>(compared / scale));
    return true;
}

bool BuildPipeline::PackFile(const std::string& archivePath, const std::string& filePath, bool withStatusLine) {
    if (withStatusLine) Log("Komprimiere Patch...");
    (void)platform::RemoveFile(Work(kScriptArchiveWork));
    (void)platform::SetAttributesNormal(archivePath);
    (void)platform::RemoveFile(archivePath);
    if (!library_.IsBound()) return false;
    // The library takes its texts in the system's 8-bit encoding.
    currentArchive_ = library_.openArchive(platform::Utf8ToSystemText(archivePath).c_str(), nullptr);
    if (currentArchive_ == nullptr) return false;
    (void)library_.addFile(currentArchive_, platform::Utf8ToSystemText(filePath).c_str(), nullptr, kAddFileFlags);
    library_.closeArchive(currentArchive_);
    currentArchive_ = nullptr;
    return true;
}

// PackFile's steps, with the XZ archive written here instead of by the utility library.
bool BuildPipeline::PackXz() {
    Log("Komprimiere Patch...");
    (void)platform::RemoveFile(Work(kScriptArchiveWork));
    (void)platform::SetAttributesNormal(deltaArchivePath_);
    (void)platform::RemoveFile(deltaArchivePath_);
    return WriteXzArchive(deltaArchivePath_, deltaPath_, frontEnd_.StepBar());
}

void BuildPipeline::WritePatcherImage() {
    platform::ResourceBytes image;
    if (!platform::FindProgramResource(kPatcherResourceType, settings_.patcherResourceId, &image)) return;
    platform::File out;
    if (out.Open(Work(kImageWork), platform::File::Mode::CreateAlways) != platform::kOk) return;
    if (!WriteAll(out, image.data, image.size)) {
        // A cut image must not pass for a patcher.
        out.Close();
        (void)platform::RemoveFile(Work(kImageWork));
        return;
    }
    out.Close();
    // The Linux patcher is run as it stands; the Windows one does not care.
    (void)platform::MakeExecutable(Work(kImageWork));
}

bool BuildPipeline::AppendFile(const std::string& destination, const std::string& source,
                               const std::string& finalName) {
    frontEnd_.SetWaitCursor(true);
    const std::int64_t destinationSize = FileSize(destination);
    const std::int64_t sourceSize = FileSize(source);
    if (destinationSize == 0) {
        (void)platform::MoveFileTo(source, finalName);
        return false;
    }
    if (sourceSize == 0) return false;

    const bool small = sourceSize < kSmallSource;
    std::int64_t chunk = std::min(sourceSize, kLargeChunk);
    if (platform::FreePhysicalMemory() < static_cast<std::uint64_t>(chunk) + kMemoryReserve) chunk = kSmallChunk;
    delta::ProgressBar& bar = frontEnd_.StepBar();
    bool appended = false;
    {
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(chunk) + 10]);
        platform::File out, in;
        if (!buffer) {
            Log("] Speicheranforderung schlug fehl!");
        } else if (out.Open(destination, platform::File::Mode::Write) == platform::kOk &&
                   out.SeekToEnd() == platform::kOk && in.Open(source, platform::File::Mode::Read) == platform::kOk) {
            if (!small) {
                bar.SetRange(0, static_cast<std::int32_t>((destinationSize + sourceSize) / chunk));
                bar.SetPosition(0);
            }
            appended = true;
            for (std::int32_t chunksDone = 0;; ++chunksDone) {
                std::size_t got = 0;
                if (in.Read(buffer.get(), static_cast<std::size_t>(chunk), &got) != platform::kOk) {
                    appended = false;
                    break;
                }
                if (got > 0 && (!WriteAll(out, buffer.get(), got) || out.Flush() != platform::kOk)) {
                    appended = false;
                    break;
                }
                if (!small) {
                    bar.SetPosition(chunksDone);
                    frontEnd_.DispatchEvents();
                    frontEnd_.SetWaitCursor(true);
                }
                if (got == 0) break;
            }
        }
    }
    bar.SetPosition(small ? 1 : static_cast<std::int32_t>((destinationSize + sourceSize) / chunk));
    (void)platform::RemoveFile(source);
    if (!platform::SamePath(destination, finalName)) (void)platform::MoveFileTo(destination, finalName);
    return appended;
}

void BuildPipeline::WriteTrailer(const std::string& path) {
    frontEnd_.DispatchEvents();
    {
        platform::File file;
        if (file.Open(path, platform::File::Mode::Write) != platform::kOk) {
            Log("]Fehler beim schreiben der Checksumme!");
            (void)DeleteWithRetry(frontEnd_, path);
            return;
        }
        const auto values = package::EncodeTrailerValues(scriptOffset_, scriptLength_);
        bool ok = file.SeekToEnd() == platform::kOk && WriteAll(file, values.data(), values.size());
        ok = file.Flush() == platform::kOk && ok;
        if (!ok) {
            // Half a trailer is no patch program; say so rather than ship it.
            file.Close();
            Log("]Fehler beim schreiben der Checksumme!");
            (void)DeleteWithRetry(frontEnd_, path);
            return;
        }
    }
    frontEnd_.DispatchEvents();
    platform::File file;
    if (file.Open(path, platform::File::Mode::Write) != platform::kOk) {
        platform::SleepMs(kTrailerRetryPauseMs);
        Log(">>>2.Versuch...");
        if (file.Open(path, platform::File::Mode::Write) != platform::kOk) {
            Log("]Auch gescheitert!!!!");
            (void)DeleteWithRetry(frontEnd_, path);
            return;
        }
    }
    const auto end = package::EncodeTrailerEnd(0);
    if (file.SeekToEnd() != platform::kOk || !WriteAll(file, end.data(), end.size()) ||
        file.Flush() != platform::kOk) {
        file.Close();
        Log("]Auch gescheitert!!!!");
        (void)DeleteWithRetry(frontEnd_, path);
    }
}

}  // namespace pipeline
