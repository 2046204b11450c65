// The patch script patch.ini: what the builder writes and how the patcher reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace package {

// The script is CP1252 text with CR LF line ends, no byte-order mark, no comments and
// no blank lines: the header "[main]", then the keys below, each exactly once, in
// this order. The order and the key names are part of the format.
//
//   type=%ld        path type (PathType)
//   reg=%s          registry path: hive name, key path and value name joined by '\'
//   fixpath=%s      fixed base folder, may hold placeholders
//   installdir=%s   text for "<INSTALLDIR>"; an empty value makes the patcher do nothing
//   filename=%s     name of the file to update, appended to the resolved folder
//   oldcrc=%lu      checksum of the old file, unsigned decimal
//   newcrc=%lu      checksum of the new file, unsigned decimal
//   msg%ld=%s       one line per message, N = 0, 1, 2, ... ascending
//
// Values stand verbatim after '=': no quoting, no trimming. A value must fit on one
// line, so the writer turns line feed into the two characters "\n" and carriage
// return into "\r"; the patcher shows message texts as they stand.
constexpr char kScriptSection[] = "main";
constexpr char kKeyType[] = "type";
constexpr char kKeyReg[] = "reg";
constexpr char kKeyFixPath[] = "fixpath";
constexpr char kKeyInstallDir[] = "installdir";
constexpr char kKeyFileName[] = "filename";
constexpr char kKeyOldCrc[] = "oldcrc";
constexpr char kKeyNewCrc[] = "newcrc";
// The patcher reads every key into a buffer of 260 bytes: 259 characters of a value are seen.
constexpr std::size_t kScriptValueBuffer = 260;
// The eleven outcomes 0..10 of a patch run, each with its message.
constexpr int kMessageCount = 11;

enum PathType : std::int32_t {
    kPathFixed = 0,        // the fixpath value
    kPathRegistry = 1,     // the string in the registry value named by reg
    kPathCommandLine = 2,  // the value of the patcher's switch "path"
    kPathUserChoice = 3,   // a folder the user picks
};

// What the builder puts into a script. Texts are UTF-8; the writer converts them to
// CP1252. messages holds one entry per message line, index = N; an unselected
// text is passed as an empty string.
struct PatchScriptValues {
    std::int32_t type = kPathRegistry;
    std::string reg;
    std::string fixpath;
    std::string installdir;
    std::string filename;
    std::uint32_t oldCrc = 0;
    std::uint32_t newCrc = 0;
    std::vector<std::string> messages;
};

// Writing: the builder's half (qz_package).

// A value as it goes onto its line: LF -> "\n", CR -> "\r"; nothing else changes.
std::string EscapeScriptValue(const std::string& text);

// The whole script as its CP1252 bytes.
std::string ComposePatchScript(const PatchScriptValues& values);

// Saves the bytes in one write: an existing file is deleted first, then created anew.
[[nodiscard]] platform::ErrorCode SavePatchScript(const std::string& path, const std::string& bytes);

// Reading: the patcher's half (qz_package_read), which the writing half builds on.

// The key of message N: "msg" and N in decimal.
std::string MessageKey(int n);

// Reads keys of section main one at a time, the way the patcher does: names without
// regard to case, a default for a missing key, at most 259 characters of a value.
class PatchScriptReader {
public:
    explicit PatchScriptReader(std::string path) : path_(std::move(path)) {}

    // The value's CP1252 bytes, cut at 259.
    std::string Text(const char* key, const char* defaultValue = "") const;
    // The value as a decimal number with 32-bit wrap-around, so "%lu" text compares bit
    // for bit with a computed checksum; defaultValue when the key is missing or empty.
    std::uint32_t Number(const char* key, std::uint32_t defaultValue = 0) const;
    // The text of message N (empty when missing).
    std::string Message(int n) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace package
