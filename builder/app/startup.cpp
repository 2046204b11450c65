// The builder's start-up without a window.
#include "builder/app/startup.h"

#include <cstdint>
#include <vector>

#include "builder/project/project.h"  // StandardTexts
#include "platform/file.h"
#include "platform/little_endian.h"

namespace app {

namespace {

// Stored at offset 0. ReadSettingsFile does not look at it; it tells the two layouts apart by the
// length of the file.
constexpr std::uint32_t kSettingsFormat = 1;
constexpr std::size_t kSettingsSize = 12;     // format number, flag, packing
constexpr std::size_t kOldSettingsSize = 8;  // format number, flag

}  // namespace

// Strips the separator behind the folder, so "/opt/tool/" becomes "/opt/tool".
std::string ProgramFolder() {
    std::string folder = platform::FolderPart(platform::ModulePath());
    // "/" alone stays: it is a folder only with its separator.
    if (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
    return folder;
}

std::string SettingsFilePath(const std::string& programFolder) {
    return platform::JoinPath(programFolder, "qzpatchstd.ini");
}

BuilderSettings ReadSettingsFile(const std::string& settingsPath) {
    // Starts with the defaults, no project loaded and Deflate, which are returned as they are when
    // the file cannot be opened or is too short.
    BuilderSettings settings;
    platform::File file;
    if (file.Open(settingsPath, platform::File::Mode::Read) != platform::kOk) return settings;
    unsigned char bytes[kSettingsSize] = {};
    std::size_t got = 0;
    // One read may come back short of the whole file only at its end.
    while (got < sizeof bytes) {
        // Each pass appends behind the bytes already read. An error or a read of zero bytes ends
        // the loop, and anything after byte 12 is ignored.
        std::size_t n = 0;
        if (file.Read(bytes + got, sizeof bytes - got, &n) != platform::kOk || n == 0) break;
        got += n;
    }
    // A file of 8 to 11 bytes still supplies the flag, while the packing keeps its default.
    if (got < kOldSettingsSize) return settings;
    // A value other than zero counts as set, not just the 1 that WriteSettingsFile stores.
    settings.loadLastProject = platform::LoadLe32(bytes + 4) != 0;
    // Only the number of kXz changes the packing, so an unknown number is never cast into the
    // enum.
    if (got == kSettingsSize && platform::LoadLe32(bytes + 8) == static_cast<std::uint32_t>(pipeline::DeltaPacking::kXz))
        settings.deltaPacking = pipeline::DeltaPacking::kXz;
    return settings;
}

bool ReadLoadLastProjectFlag(const std::string& settingsPath) { return ReadSettingsFile(settingsPath).loadLastProject; }

bool WriteSettingsFile(const std::string& settingsPath, const BuilderSettings& settings) {
    const std::uint32_t values[3] = {kSettingsFormat, settings.loadLastProject ? 1u : 0u,
                                     static_cast<std::uint32_t>(settings.deltaPacking)};
    unsigned char bytes[kSettingsSize];
    // The values land at offsets 0, 4 and 8, where ReadSettingsFile expects the flag and the
    // packing; a new value needs a change in both functions and in kSettingsSize.
    for (std::size_t i = 0; i < 3; ++i) platform::StoreLe32(bytes + i * 4, values[i]);
    platform::File file;
    return file.Open(settingsPath, platform::File::Mode::CreateAlways) == platform::kOk &&
           file.Write(bytes, sizeof bytes) == platform::kOk;
}

// PrepareUpdate appends file names with a plain "+", which relies on the trailing separator.
std::string UpdateFolder(const std::string& programFolder) {
    return platform::WithTrailingSeparator(platform::JoinPath(programFolder, "UpdateDir"));
}

void EmptyUpdateFolder(const std::string& updateFolder) {
    std::vector<platform::DirEntry> entries;
    // A folder that is missing or cannot be listed is left alone without a report.
    if (platform::ListFolder(updateFolder, &entries) != platform::kOk) return;
    // The results of the two calls below are dropped, so a file that cannot be deleted does not
    // stop the others from being removed.
    for (const platform::DirEntry& entry : entries) {
        // The dot decides: "udt_scr.ini" and "Neuzug.exe" are deleted, while a file named "Neuzug"
        // stays.
        if (entry.isFolder || entry.name.find('.') == std::string::npos) continue;
        const std::string path = platform::JoinPath(updateFolder, entry.name);
        (void)platform::SetAttributesNormal(path);
        (void)platform::RemoveFile(path);
    }
}

BuilderSettings StartUp(const pipeline::ProgramPlaces& places) {
    const BuilderSettings settings = ReadSettingsFile(SettingsFilePath(places.settingsFolder));
    EmptyUpdateFolder(UpdateFolder(places.updateBase));
    (void)project::StandardTexts();
    return settings;
}

}  // namespace app
