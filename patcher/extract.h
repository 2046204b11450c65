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

// How an extraction ended. After a failure platform::LastError() holds the system's error
// code where the system reported one, and kOk where it did not (a damaged or oversized member).
enum class ExtractResult {
    kOk,
    kNoMember,          // the request names no member (offset 0)
    kSourceNotOpened,   // the patch program could not be opened
    kOutputNotCreated,  // the output file could not be created
    kSeekFailed,        // the member's offset could not be reached
    kMemberFailed,      // reading, unpacking or writing the member failed
};

// Extracts the member at offset into directory + name. The output is truncated first; a
// failed extraction leaves what was written in place. Failures show "Patch <message>"
// (caption "Error!") unless the system error is 5 or 32.
[[nodiscard]] ExtractResult ExtractMember(const ExtractRequest& request);

// The box of a failed reading of the payload, "Patch Error: Entpacken" (unless quiet), for a
// payload that cannot even be found: a patch program cut before its trailer.
void ShowPayloadFailure(bool quiet);

}  // namespace patcher
