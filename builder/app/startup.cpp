// The builder's start-up without a window.
#include "builder/app/startup.h"

#include <cstdint>
#include <vector>

#include "platform/file.h"
#include "platform/little_endian.h"

namespace app {

namespace {

constexpr std::uint32_t kSettingsFormat = 1;
constexpr std::size_t kSettingsSize = 8;  // format number, flag

}  // namespace

std::string ProgramFolder() {
    std::string folder = platform::FolderPart(platform::ModulePath());
    // "/" alone stays: it is a folder only with its separator.
    if (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
    return folder;
}

std::string SettingsFilePath(const std::string& programFolder) {
    return platform::JoinPath(programFolder, "qzpatchstd.ini");
}

bool ReadLoadLastProjectFlag(const std::string& settingsPath) {
    platform::File file;
    if (file.Open(settingsPath, platform::File::Mode::Read) != platform::kOk) return false;
    unsigned char bytes[kSettingsSize] = {};
    if (file.ReadExact(bytes, sizeof bytes) != platform::kOk) return false;
    return platform::LoadLe32(bytes + 4) != 0;
}

bool WriteSettingsFile(const std::string& settingsPath, bool loadLastProject) {
    const std::uint32_t values[2] = {kSettingsFormat, loadLastProject ? 1u : 0u};
    unsigned char bytes[kSettingsSize];
    for (std::size_t i = 0; i < 2; ++i) platform::StoreLe32(bytes + i * 4, values[i]);
    platform::File file;
    return file.Open(settingsPath, platform::File::Mode::CreateAlways) == platform::kOk &&
           file.Write(bytes, sizeof bytes) == platform::kOk;
}

std::string UpdateFolder(const std::string& programFolder) {
    return platform::WithTrailingSeparator(platform::JoinPath(programFolder, "UpdateDir"));
}

void EmptyUpdateFolder(const std::string& updateFolder) {
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(updateFolder, &entries) != platform::kOk) return;
    for (const platform::DirEntry& entry : entries) {
        if (entry.isFolder || entry.name.find('.') == std::string::npos) continue;
        const std::string path = platform::JoinPath(updateFolder, entry.name);
        (void)platform::SetAttributesNormal(path);
        (void)platform::RemoveFile(path);
    }
}

}  // namespace app
