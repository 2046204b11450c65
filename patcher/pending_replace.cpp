// The note of an unfinished replacement, an INI text of one section.
#include "patcher/pending_replace.h"

#include <cstdlib>  // strtoul

#include "package/script.h"  // the checksums' keys
#include "platform/file.h"
#include "platform/profile.h"

namespace patcher {

namespace {

constexpr char kSection[] = "replace";
constexpr char kKeyTarget[] = "target";
constexpr char kKeyContent[] = "content";
// The checksums under the names the patch script gives them.
using package::kKeyNewCrc;
using package::kKeyOldCrc;
// A path of the longest kind the system takes, with room.
constexpr std::size_t kValueBuffer = 8192;

bool OneLine(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

}  // namespace

bool WritePendingReplace(const std::string& folder, const PendingReplace& note) {
    const std::string lines[][2] = {
        {kKeyTarget, note.target},
        {kKeyContent, note.contentName},
        {kKeyOldCrc, std::to_string(note.oldCrc)},
        {kKeyNewCrc, std::to_string(note.newCrc)},
    };
    std::string text = std::string("[") + kSection + "]\r\n";
    for (const auto& line : lines) {
        if (line[1].empty() || !OneLine(line[1])) return false;
        text += line[0] + "=" + line[1] + "\r\n";
    }
    // Written under a name of its own and then given the note's name: whole or missing.
    const std::string piece = folder + kPendingReplacePiece;
    platform::File file;
    platform::ErrorCode e = file.Open(piece, platform::File::Mode::CreateAlways);
    if (e == platform::kOk) e = file.Write(text.data(), text.size());
    if (e == platform::kOk) e = file.Flush();
    file.Close();
    if (e == platform::kOk) e = platform::MoveFileTo(piece, folder + kPendingReplaceName);
    if (e != platform::kOk) (void)platform::RemoveFile(piece);
    return e == platform::kOk;
}

bool ReadPendingReplace(const std::string& folder, PendingReplace* note) {
    const std::string path = folder + kPendingReplaceName;
    std::string values[4];
    const char* const keys[] = {kKeyTarget, kKeyContent, kKeyOldCrc, kKeyNewCrc};
    for (int i = 0; i < 4; ++i) {
        values[i] = platform::ReadProfileString(path, kSection, keys[i], "", kValueBuffer);
        if (values[i].empty()) return false;
    }
    note->target = values[0];
    note->contentName = values[1];
    note->oldCrc = static_cast<std::uint32_t>(std::strtoul(values[2].c_str(), nullptr, 10));
    note->newCrc = static_cast<std::uint32_t>(std::strtoul(values[3].c_str(), nullptr, 10));
    return true;
}

}  // namespace patcher
