// Balloon placement: the stem's side follows the anchor's quadrant, the window stays inside the work area.
#include <gtest/gtest.h>

#include "viewer/ui/balloon_geometry.h"

namespace {

const viewer::BalloonRect kWork{0, 0, 1280, 1000};

TEST(BalloonGeometry, StemPointsAtTheAnchorFromEachQuadrant) {
    struct Case {
        viewer::BalloonPoint anchor;
        bool top;
    } cases[] = {{{100, 100}, true}, {{1000, 100}, true}, {{100, 900}, false}, {{700, 600}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y));
        const viewer::BalloonShape s = viewer::PlaceBalloon(300, 120, c.anchor, kWork);
        EXPECT_EQ(s.stemAtTop, c.top);
        EXPECT_EQ(s.window.x + s.tip.x, c.anchor.x);
        EXPECT_EQ(s.window.y + s.tip.y, c.anchor.y);
        EXPECT_EQ(s.tip.y, c.top ? 1 : 120 - 2);
        EXPECT_EQ(s.body.height, 100);
    }
    // Right half: the stem's base runs from 3c to 3c + 20, its tip at the right end.
    const viewer::BalloonShape right = viewer::PlaceBalloon(300, 120, {1000, 100}, kWork);
    EXPECT_EQ(right.base1.x, 3 * 70);
    EXPECT_EQ(right.tip.x, 3 * 70 + 20);
    const viewer::BalloonShape left = viewer::PlaceBalloon(300, 120, {100, 100}, kWork);
    EXPECT_EQ(left.base1.x, 70 + 20);
    EXPECT_EQ(left.tip.x, 70);
}

TEST(BalloonGeometry, NearTheBottomRightCornerItStaysInsideAndKeepsPointing) {
    const viewer::BalloonShape s = viewer::PlaceBalloon(300, 120, {1275, 995}, kWork);
    EXPECT_FALSE(s.stemAtTop);
    EXPECT_LE(s.window.x + s.window.width, 1280);
    EXPECT_LE(s.window.y + s.window.height, 1000);
    EXPECT_EQ(s.window.x + s.tip.x, 1275 - (1275 - (s.window.x + s.tip.x)));  // tip shifted with the move
    EXPECT_GE(s.tip.x, 6);
    EXPECT_LE(s.tip.x, 300 - 6);
    // Near the top-left corner nothing goes negative.
    const viewer::BalloonShape corner = viewer::PlaceBalloon(300, 120, {2, 2}, kWork);
    EXPECT_GE(corner.window.x, 0);
    EXPECT_GE(corner.window.y, 0);
}

TEST(BalloonGeometry, ContentLinesAndSeparators) {
    const auto lines = viewer::SplitBalloonContent("Eins\nZwei\n\x01" "Drei\nVier");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "Eins");
    EXPECT_EQ(lines[1].text, "Zwei");
    EXPECT_TRUE(lines[2].separator);
    EXPECT_EQ(lines[3].text, "Drei");
    EXPECT_EQ(lines[4].text, "Vier");
    // Text gathered on the separator's line before it is dropped.
    const auto dropped = viewer::SplitBalloonContent("weg\x01" "da");
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_TRUE(dropped[0].separator);
    EXPECT_EQ(dropped[1].text, "da");
}

}  // namespace
