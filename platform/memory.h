// Memory for large buffers: whole files loaded at once and the tables built over them.
#pragma once

#include <cstddef>

namespace platform {

// Like malloc, for blocks that are filled right after allocation. Where the system
// can, a large block is backed by huge pages, so that touching it the first time
// costs one fault per 2 MiB instead of one per 4 KiB. nullptr when out of memory.
void* AllocateLarge(std::size_t n);
// Frees a block from AllocateLarge or ResizeLarge; null does nothing.
void ReleaseLarge(void* p);
// Like realloc for such a block (the result is not backed by huge pages).
void* ResizeLarge(void* p, std::size_t n);

}  // namespace platform
