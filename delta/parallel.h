// Work shared out over threads, for creation only (the patcher's half stays single-threaded).
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace delta {

// The number of slots RunParts deals its parts into: one per thread it may use.
inline std::size_t PartSlots(unsigned threads, std::size_t parts) {
    return std::max<std::size_t>(1, std::min<std::size_t>(threads, parts));
}

// Runs part(k, slot) for k from 0 to parts - 1 on up to `threads` threads, the
// calling thread among them, and returns when all are done. Part k goes to slot
// k % PartSlots(threads, parts), and the parts of one slot run one after another, so
// a part may use what belongs to its slot without locking. Parts must not throw.
// When a thread cannot be started, its slot's parts run on the calling thread.
template <typename Part>
void RunParts(unsigned threads, std::size_t parts, const Part& part) {
    const std::size_t slots = PartSlots(threads, parts);
    auto runSlot = [&part, slots, parts](std::size_t slot) {
        for (std::size_t k = slot; k < parts; k += slots) part(k, slot);
    };
    std::vector<std::thread> started;
    try {
        for (std::size_t slot = 1; slot < slots; ++slot) started.emplace_back(runSlot, slot);
    } catch (const std::system_error&) {
    }
    runSlot(0);
    for (std::size_t slot = started.size() + 1; slot < slots; ++slot) runSlot(slot);
    for (std::thread& t : started) t.join();
}

}  // namespace delta
