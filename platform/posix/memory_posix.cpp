// Large blocks on posix: aligned to the huge page size and marked for huge pages.
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the alignment's waste outweighs the fewer faults.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

}  // namespace

void* AllocateLarge(std::size_t n) {
    if (n < kLargeBlock) return std::malloc(n);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, n) != 0) return nullptr;
    // Only a hint: where huge pages are off or unsupported the block stays as it is.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    (void)madvise(p, (n + page - 1) / page * page, MADV_HUGEPAGE);
    return p;
}

void ReleaseLarge(void* p) { std::free(p); }

void* ResizeLarge(void* p, std::size_t n) { return std::realloc(p, n); }

}  // namespace platform
