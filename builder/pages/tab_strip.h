// The own tab strip's rules that need no window: where the tabs lie, which one a point hits, the lightened colours.
#pragma once

#include <cstdint>

namespace pages {

// Each colour channel raised by amount, capped at 255.
std::uint8_t Lighten(std::uint8_t channel, int amount);
// Unselected tabs are the button face lightened by 12, the band behind the tabs by 16.
constexpr int kTabLighten = 12;
constexpr int kBandLighten = 16;

// Tabs of one fixed width side by side from left, starting at x = first.
struct TabRow {
    int first = 0;
    int width = 0;
    int height = 0;
    int count = 0;

    // The index of the tab under (x, y) of the strip, or -1.
    int IndexAt(int x, int y) const;
    int Left(int index) const { return first + index * width; }
};

}  // namespace pages
