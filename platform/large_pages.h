// Asks the system to back a large table with large pages where it can: lookups
// scattered over tens of megabytes then miss the address cache far less often.
#pragma once

#include <cstddef>

namespace platform {

// A hint only, for memory not yet touched; nothing happens where the system has none.
void AdviseLargePages(void* data, std::size_t size);

}  // namespace platform
