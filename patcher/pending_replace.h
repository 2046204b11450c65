// The note a run keeps while it puts the new content in place of the installed file, so that a
// run killed in the middle is finished by the next one.
#pragma once

#include <cstdint>
#include <string>

namespace patcher {

// Beside the rebuilt file in the run's working folder. It names the installed file, the
// rebuilt file that holds its checked new content, and the checksums of the patch; it
// exists from just before the installed file is touched until the new content is in
// place. A working folder that still holds it belongs to a run that ended in the middle
// of the replacement, which may have left the installed file partly written (the
// in-place copy is not atomic).
constexpr char kPendingReplaceName[] = "replace.ini";
// The note while it is written.
constexpr char kPendingReplacePiece[] = "replace.tmp";

struct PendingReplace {
    std::string target;       // the installed file, links resolved
    std::string contentName;  // the rebuilt file's name in the same working folder
    std::uint32_t oldCrc = 0;
    std::uint32_t newCrc = 0;
};

// Writes the note into folder (with its trailing separator) so that it is either whole or
// missing; false when it cannot be written.
[[nodiscard]] bool WritePendingReplace(const std::string& folder, const PendingReplace& note);
// Reads the note of folder; false when there is none or it is not whole.
[[nodiscard]] bool ReadPendingReplace(const std::string& folder, PendingReplace* note);

}  // namespace patcher
