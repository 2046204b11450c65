// Large blocks on Windows: the heap. Large pages there need a privilege that normal
// users lack, and the heap commits big blocks on first touch cheaply enough.
#include "platform/memory.h"

#include <cstdlib>

namespace platform {

void* AllocateLarge(std::size_t n) { return std::malloc(n); }

void ReleaseLarge(void* p) { std::free(p); }

void* ResizeLarge(void* p, std::size_t n) { return std::realloc(p, n); }

}  // namespace platform
