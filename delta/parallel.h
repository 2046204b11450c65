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

// Sorts [first, last) by less, a strict total order (so the result is the same for
// any number of threads): runs sorted side by side, then merged pairwise, round by
// round, through scratch, which must hold last - first elements.
template <typename T, typename Less>
void ParallelSort(unsigned threads, T* first, T* last, T* scratch, const Less& less) {
    const std::size_t n = static_cast<std::size_t>(last - first);
    constexpr std::size_t kSmallest = 1 << 14;  // shorter runs are not worth a thread
    std::size_t runs = std::min<std::size_t>(threads, n / kSmallest);
    if (runs <= 1) {
        std::sort(first, last, less);
        return;
    }
    const std::size_t length = (n + runs - 1) / runs;
    runs = (n + length - 1) / length;
    RunParts(threads, runs, [&](std::size_t k, std::size_t) {
        std::sort(first + k * length, first + std::min(n, (k + 1) * length), less);
    });
    T* from = first;
    T* to = scratch;
    for (std::size_t width = length; width < n; width *= 2) {
        const std::size_t pairs = (n + 2 * width - 1) / (2 * width);
        RunParts(threads, pairs, [&](std::size_t k, std::size_t) {
            const std::size_t a = k * 2 * width;
            const std::size_t b = std::min(n, a + width);
            const std::size_t c = std::min(n, a + 2 * width);
            std::merge(from + a, from + b, from + b, from + c, to + a, less);
        });
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}

}  // namespace delta
