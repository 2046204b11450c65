// Progress scaling to the bar's 0..65535 range, and the cancel poll.
#include <cstdint>

#include "delta/engine.h"

namespace delta {

namespace {

constexpr std::uint64_t kScale = 65535;
// From this total on, value and total are divided by 1000 first.
constexpr std::uint64_t kLargeTotal = 0x80000000u;
// The bar moves when the scaled value grows by more than this since the last call...
constexpr std::uint32_t kBarStep = 14;
// ...and waiting window events are handled on jumps larger than this.
constexpr std::uint32_t kDispatchStep = 400;

struct ProgressState {
    std::uint64_t total = 0;
    std::int32_t last = 0;
    // Raw values whose scaled value equals `last`: a call with one of them changes
    // nothing, so it returns before the division. Empty when not known.
    std::uint64_t sameLow = 0;
    std::uint64_t sameHigh = 0;
};

ProgressState gProgress;

// Recomputes the range of raw values that scale to gProgress.last.
void UpdateSameRange() {
    ProgressState& p = gProgress;
    const bool large = p.total >= kLargeTotal;
    const std::uint64_t t = large ? p.total / 1000 : p.total;
    if (t == 0) {
        p.sameLow = 0;
        p.sameHigh = p.last == -1 ? UINT64_MAX : 0;
        return;
    }
    if (p.last < 0) {
        p.sameLow = p.sameHigh = 0;
        return;
    }
    // scaled(v) = (v * 65535 + t / 2) / t equals s exactly for
    // ceil((s * t - t / 2) / 65535) <= v < ceil(((s + 1) * t - t / 2) / 65535).
    const auto s = static_cast<std::uint64_t>(p.last);
    const std::uint64_t h = t / 2;
    const std::uint64_t lowNumerator = s * t;
    const std::uint64_t low = lowNumerator <= h ? 0 : (lowNumerator - h + kScale - 1) / kScale;
    const std::uint64_t high = ((s + 1) * t - h + kScale - 1) / kScale;
    const std::uint64_t factor = large ? 1000 : 1;
    p.sameLow = low * factor;
    p.sameHigh = high * factor;
}

}  // namespace

void ResetProgress(std::uint64_t total) {
    gProgress.total = total;
    gProgress.last = 0;
    UpdateSameRange();
}

std::int32_t LastScaledProgress() { return gProgress.last; }

std::uint64_t ProgressQuietUntil() {
    // Large totals return at once for position 0, which lies below any range anyway.
    return gProgress.sameHigh;
}

void ReportProgress(ProgressBar* bar, std::uint64_t position, bool final) {
    ProgressState& p = gProgress;
    std::uint64_t value = final ? p.total : position;
    if (value >= p.sameLow && value < p.sameHigh) return;
    std::uint64_t total = p.total;
    if (total >= kLargeTotal) {
        if (value == 0) return;
        value /= 1000;
        total /= 1000;
    }
    const std::int32_t scaled =
        total == 0 ? -1 : static_cast<std::int32_t>((value * kScale + total / 2) / total);
    if (scaled == p.last) return;
    if (bar) {
        const std::uint32_t step = static_cast<std::uint32_t>(scaled) - static_cast<std::uint32_t>(p.last);
        if (step > kBarStep || final) bar->SetPosition(scaled);
        if (step > kDispatchStep) bar->DispatchEvents();
    }
    p.last = scaled;
    UpdateSameRange();
}

CancelCheck* gCancelCheck = nullptr;

void SetCancelCheck(CancelCheck* check) { gCancelCheck = check; }

}  // namespace delta
