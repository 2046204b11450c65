// Extracting one member of the patch program's payload into a file, with the patcher's boxes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace patcher {

// Caption of the extraction's failure boxes.
constexpr char kCaptionExtractError[] = "Error!";
// A failure's message is cut to this many characters before "Patch " goes in front.
constexpr std::size_t kFailureMessageLimit = 511;

struct ExtractRequest {
    std::string ownPath;     // the patch program
    std::string directory;   // output folder; a separator is added when missing
    std::string outputName;  // only its file name and extension are used
    std::uint32_t offset = 0;
    bool quiet = false;      // no boxes at all
    // A member that would grow beyond this many bytes fails the extraction as damaged.
    std::uint64_t limit = UINT64_MAX;
};

// Extracts the member at offset into directory + name. Returns 0 on success; else the
// system error code of the failure, or 1 when the system reports none. The output is
// truncated first; a failed extraction leaves what was written in place. Failures
// show "Patch <message>" (caption "Error!") unless the system error is 5 or 32.
[[nodiscard]] platform::ErrorCode ExtractMember(const ExtractRequest& request);

// The box of a failed reading of the payload, "Patch Error: Entpacken" (unless quiet), for a
// payload that cannot even be found: a patch program cut before its trailer.
void ShowPayloadFailure(bool quiet);

}  // namespace patcher
