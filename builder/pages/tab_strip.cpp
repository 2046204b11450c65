// The own tab strip's rules.
#include "builder/pages/tab_strip.h"

namespace pages {

std::uint8_t Lighten(std::uint8_t channel, int amount) {
    const int raised = channel + amount;
    return static_cast<std::uint8_t>(raised > 255 ? 255 : raised < 0 ? 0 : raised);
}

int TabRow::IndexAt(int x, int y) const {
    // Integer division rounds toward zero, so without the x < first test a point just left of the
    // row would hit tab 0.
    if (width <= 0 || y < 0 || y >= height || x < first) return -1;
    const int index = (x - first) / width;
    return index < count ? index : -1;
}

}  // namespace pages
