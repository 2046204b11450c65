#include "platform/large_pages.h"

namespace platform {

// Large pages on Windows need a privilege an ordinary user lacks: none are asked for.
void AdviseLargePages(void*, std::size_t) {}

}  // namespace platform
