// Balloon placement: the quadrant picks the stem's side, the window is kept inside the work area.
#include "viewer/ui/balloon_geometry.h"

#include <algorithm>

namespace viewer {

std::vector<BalloonLine> SplitBalloonContent(const std::string& content) {
    std::vector<BalloonLine> lines;
    std::string current;
    for (const char c : content + "\n") {
        if (c == '\x01') {
            current.clear();
            lines.push_back({true, {}});
        } else if (c == '\n') {
            lines.push_back({false, current});
            current.clear();
        } else {
            current += c;
        }
    }
    // The final "\n" added above closes the last line; an empty line after a trailing "\n" of the
    // content itself is kept, as the content asked for it.
    return lines;
}

BalloonShape PlaceBalloon(int w, int h, const BalloonPoint& anchor, const BalloonRect& work) {
    BalloonShape s;
    const bool upper = anchor.y - work.y < work.height / 2;
    const bool right = anchor.x - work.x >= work.width / 2;
    const int c = (w - kBalloonStem) / 4;
    auto clampX = [w](int x) { return std::clamp(x, 6, std::max(6, w - 6)); };
    const int b1 = clampX(right ? 3 * c : c + kBalloonStem);
    const int b2 = clampX(right ? 3 * c + kBalloonStem : c);
    int tipX = clampX(right ? 3 * c + kBalloonStem : c);
    s.stemAtTop = upper;
    if (upper) {
        s.base1 = {b1, kBalloonStem + 1};
        s.base2 = {b2, kBalloonStem + 1};
        s.tip = {tipX, 1};
        s.body = {0, kBalloonStem, w, h - kBalloonStem};
    } else {
        s.base1 = {b1, h - 22};
        s.base2 = {b2, h - 22};
        s.tip = {tipX, h - 2};
        s.body = {0, 0, w, h - kBalloonStem};
    }
    int x = anchor.x - s.tip.x;
    int y = anchor.y - s.tip.y;
    const int shiftFrom = x;
    if (x + w > work.x + work.width) x = work.x + work.width - w;
    if (y + h > work.y + work.height) y = work.y + work.height - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // A horizontal move keeps the tip on the anchor.
    if (x != shiftFrom) s.tip.x = std::clamp(s.tip.x - (x - shiftFrom), 6, std::max(6, w - 6));
    s.window = {x, y, w, h};
    return s;
}

}  // namespace viewer
