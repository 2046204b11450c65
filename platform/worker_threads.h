// How many threads long work may share out: the machine's core count, or fewer
// when QZ_THREADS says so (a bench or a busy build machine limits it that way).
#pragma once

#include <cstdlib>
#include <thread>

namespace platform {

inline unsigned WorkerThreads() {
    constexpr unsigned long kMost = 256;
    if (const char* text = std::getenv("QZ_THREADS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(text, &end, 10);
        if (end != text && *end == '\0' && n > 0) return static_cast<unsigned>(n < kMost ? n : kMost);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1u : cores < kMost ? cores : static_cast<unsigned>(kMost);
}

}  // namespace platform
