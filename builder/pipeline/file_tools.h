// File-level helpers of the build: wildcard deletion, deletion with retries, sizes, number grouping, error texts.
#pragma once

#include <cstdint>
#include <string>

#include "builder/pipeline/front_end.h"
#include "platform/error.h"

namespace pipeline {

// "?" is any one character, "*" any run (several act as one), everything else
// matches itself, byte for byte with case. The whole name must be consumed.
bool WildcardMatch(const std::string& name, const std::string& pattern);

// Deletes every file of folder whose name matches pattern, clearing read-only
// first. With subfolders: the same inside them, then the emptied subfolders, and
// the folder itself when the pattern is "*.*". Failures are not reported.
void DeleteMatching(const std::string& folder, const std::string& pattern, bool withSubfolders);

// Deletes a file that may be read-only or held by another program: five attempts
// 30 ms apart, asking to clear read-only, then asking whether to go on. True when
// the file is gone (also when it was never there).
bool DeleteWithRetry(FrontEnd& frontEnd, const std::string& path);

// "1234567" -> "1.234.567", "-1000" -> "-1.000"; other texts (fewer than 4 or more
// than 128 digits, or not a number) stay as they are.
std::string GroupThousands(const std::string& text);

// What the packed delta saves against shipping the new file, in whole percent
// truncated toward zero: negative when the packed delta is the larger. 0 for an
// empty new file, which leaves nothing to save.
std::int64_t SavingsPercent(std::int64_t newSize, std::int64_t packedSize);

// The file's length, 0 when it cannot be examined.
std::int64_t FileSize(const std::string& path);

// The system's wording of the error, line breaks removed, with a '"' in front;
// false and an empty text for 0.
bool SystemErrorText(platform::ErrorCode code, std::string* text);

}  // namespace pipeline
