// The builder's start-up as far as it needs no window: program folder, settings file, update folder.
#pragma once

#include <string>

#include "builder/pipeline/lzma_pack.h"       // DeltaPacking
#include "builder/pipeline/program_places.h"  // ProgramPlaces

namespace app {

// Folder of the running program file, without a trailing separator.
std::string ProgramFolder();

// The builder's settings, kept in the settings file.
struct BuilderSettings {
    bool loadLastProject = false;
    // The compression of the delta member of every patch program built.
    pipeline::DeltaPacking deltaPacking = pipeline::DeltaPacking::kDeflate;
};

// The settings file "qzpatchstd.ini" of the program folder: little-endian 32-bit
// values, a format number (1), the load-last-project flag and the delta packing
// (0 Deflate, 1 XZ). Files of builders before the packing end after the flag.
std::string SettingsFilePath(const std::string& programFolder);
// The flag at offset 4 (off when the file is missing or short) and the packing at
// offset 8 (Deflate when the file ends before it or holds another number).
BuilderSettings ReadSettingsFile(const std::string& settingsPath);
// The flag alone.
bool ReadLoadLastProjectFlag(const std::string& settingsPath);
// Writes format number 1, the flag and the packing; false when the file cannot be written.
[[nodiscard]] bool WriteSettingsFile(const std::string& settingsPath, const BuilderSettings& settings);

// The update folder "UpdateDir" of the program folder, with a trailing separator.
std::string UpdateFolder(const std::string& programFolder);
// Deletes every file directly inside the folder whose name holds a dot, clearing
// read-only first; subfolders and the folder itself stay.
void EmptyUpdateFolder(const std::string& updateFolder);

// The start-up steps that need no window, done once per run before the window or the
// console takes over: the settings file read, the update folder emptied (both where the
// places say), the standard texts made. The settings read.
BuilderSettings StartUp(const pipeline::ProgramPlaces& places);

}  // namespace app
