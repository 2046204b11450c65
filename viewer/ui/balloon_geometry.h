// Where the balloon tip stands and how its stem points: plain geometry, shared by the window and its tests.
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct BalloonRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct BalloonPoint {
    int x = 0, y = 0;
};

// The options word of the balloon.
enum BalloonOption : unsigned {
    kBalloonCloseOnLeftUp = 0x001,
    kBalloonCloseOnRightUp = 0x002,
    kBalloonCloseOnMouseMove = 0x004,
    kBalloonCloseOnKey = 0x008,
    kBalloonDeleteOnDestroy = 0x010,
    kBalloonCloseButton = 0x020,
    kBalloonInnerShadow = 0x040,
    kBalloonTopmost = 0x080,
    kBalloonNoFadeIn = 0x100,
    kBalloonNoFadeOut = 0x200,
};
// The start-up hint: both mouse buttons, mouse moves, keys, topmost, no fading (911).
constexpr unsigned kStartupBalloonOptions = 0x38F;
constexpr unsigned kStartupBalloonTimeoutMs = 10000;
constexpr int kStartupBalloonTolerance = 80;

constexpr int kBalloonStem = 20;   // height of the stem
constexpr int kBalloonFrame = 6;   // frame around the body on every side
constexpr int kBalloonCorner = 18; // rounded corners of the body

// One line of the content: text, or a dotted separator (0x01 in the content).
struct BalloonLine {
    bool separator = false;
    std::string text;
};
// Cuts content + "\n" at each "\n"; a 0x01 makes a separator line of its own and drops the text
// gathered on its line before it.
std::vector<BalloonLine> SplitBalloonContent(const std::string& content);

struct BalloonShape {
    BalloonRect window;     // screen position and size
    bool stemAtTop = true;  // anchor in the upper half of the work area
    BalloonPoint base1, base2, tip;  // the stem triangle, in window coordinates
    BalloonRect body;       // the rounded body, in window coordinates
};

// Places a window of the given size so that the stem's tip points at the anchor, inside the work area.
BalloonShape PlaceBalloon(int width, int height, const BalloonPoint& anchor, const BalloonRect& workArea);

}  // namespace viewer
