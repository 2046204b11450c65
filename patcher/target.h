// Finding the target folder: command-line switches, registry paths, placeholders and separators.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/startup.h"  // Switches

namespace patcher {

// The patcher's switches: every argument written as a switch names one, lower-cased;
// the next argument that is not a switch becomes its value.
using platform::Switches;

// Buffer for the value's text, with its terminating zero.
constexpr std::size_t kRegistryValueBuffer = 519;
// The folder text stored in the named value; empty on any failure (unknown hive
// included: the performance-data hive is not among the roots).
std::string ReadRegistryFolder(const std::string& registryPath);

struct PlaceholderValues {
    std::string installDir;  // the script's installdir, unchanged
    std::string tempDir;     // the working directory, with trailing separator
    std::string windowsDir;
    std::string systemDir;
};
// Replaces "<INSTALLDIR>", "<TEMPDIR>", "<WINDOWS>", "<SYSTEM>" in this order, every
// occurrence, case-sensitive. Then every '\' becomes the native separator (so a
// script written on Windows works on posix), runs of separators shrink to one,
// and the native separator is appended to a non-empty text that does not end in it
// (on Windows a text ending in '/' gets a '\' too).
std::string ResolveFolderText(const std::string& text, const PlaceholderValues& values);

// The script's file name as a relative path of this platform: on posix '\' becomes
// '/' and runs of separators shrink to one; on Windows it is used unchanged.
std::string NativeFileName(const std::string& name);

}  // namespace patcher
