// The creation algorithm exactly as written down, slow and plain: the yardstick for the engine's fast one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "delta/delta.h"

namespace delta_test {

// The delta of target against source, byte for byte as the format's rules make it.
// With a bar, progress is reported at every target position and at the end, after
// the state was reset to the target's length.
std::vector<std::uint8_t> ReferenceCreateDelta(const std::vector<std::uint8_t>& source,
                                               const std::vector<std::uint8_t>& target, std::size_t blockSize = 16,
                                               delta::ProgressBar* bar = nullptr);

}  // namespace delta_test
