/*
 * Checks the arithmetic for moving, resizing and hit testing an item on the editor canvas,
 * together with the pointer gesture that supplies drag distances. Frames go in as fractions of the
 * canvas and translations as points, so the expected frames come from dividing by the canvas width
 * or height and then applying limits. Hit tests work in points instead, on a CanvasItemGeometry
 * whose animation can scale and shift the picture. The move and corner-resize cases are tables
 * whose names are printed on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Vexelo/Editor/Canvas/CanvasPointerGesture.h"
#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"

namespace vexelo {
namespace canvas_resize_geometry_tests {

using Handle = CanvasResizeHandle;

// Compares with a tolerance because sums such as 0.1 + 0.25 are not exact in binary. The four
// checks are non-fatal, so one wrong frame reports each differing field with its case name.
void expectRectNear(const TimelineNormalizedRect& actual, const TimelineNormalizedRect& expected,
                    const std::string& name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << name;
}

TEST(CanvasMovedFrameTest, FollowsThePointerAndKeepsTheBoxOnTheCanvas) {
    struct Case {
        std::string name;
        TimelineNormalizedRect seed;
        double tx, ty, W, H;
        TimelineNormalizedRect expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Translations are divided by the canvas size and added to the seed: 400 / 1600 = 0.25 moves x
    // from 0.1 to 0.35. The result is held between 0 and 1 - size; for the box 1.3 wide that upper
    // limit would be -0.3, so 0 takes over. Width and height come through unchanged. A canvas of
    // size 0 divides by 1, which turns 0.25 points into a quarter of the canvas.
    const std::vector<Case> cases = {
        {"quarter of the canvas right and down",
         {0.1, 0.1, 0.2, 0.2},
         400,
         225,
         1600,
         900,
         {0.35, 0.35, 0.2, 0.2}},
        {"past the left edge stops at 0",
         {0.1, 0.5, 0.2, 0.2},
         -800,
         0,
         1600,
         900,
         {0, 0.5, 0.2, 0.2}},
        {"past the right edge stops at 1 - width",
         {0.5, 0.5, 0.2, 0.2},
         1600,
         0,
         1600,
         900,
         {0.8, 0.5, 0.2, 0.2}},
        // Exactly W points adds 1.0 before the clamp: 0.1 + 1 is then cut to 0.8.
        {"W points to the right", {0.1, 0.1, 0.2, 0.2}, 1600, 0, 1600, 900, {0.8, 0.1, 0.2, 0.2}},
        {"past the bottom edge", {0.1, 0.1, 0.2, 0.3}, 0, 5000, 1600, 900, {0.1, 0.7, 0.2, 0.3}},
        {"a box wider than the canvas stays at 0",
         {0.2, 0.1, 1.3, 0.2},
         300,
         0,
         1600,
         900,
         {0, 0.1, 1.3, 0.2}},
        {"an unlaid canvas counts as one point",
         {0.1, 0.1, 0.2, 0.2},
         0.25,
         0.5,
         0,
         0,
         {0.35, 0.6, 0.2, 0.2}},
        {"a NaN translation moves nothing",
         {0.1, 0.1, 0.2, 0.2},
         nan,
         nan,
         1600,
         900,
         {0.1, 0.1, 0.2, 0.2}},
    };
    for (const Case& c : cases)
        expectRectNear(canvasMovedFrame(c.seed, c.tx, c.ty, c.W, c.H), c.expected, c.name);
}

// A 2:1 picture on a 1000 × 500 canvas is square in canvas fractions (ratio 1).
TEST(CanvasResizedFrameTest, KeepsTheAspectAndTheOppositeCorner) {
    struct Case {
        std::string name;
        Handle handle;
        double tx, ty;
        TimelineNormalizedRect expected;
    };
    const TimelineNormalizedRect seed{0.4, 0.4, 0.2, 0.2};
    // The handle decides which corner stays: (0.4, 0.4) for bottomRight, (0.6, 0.6) for topLeft.
    // Dragging 100 of 1000 points adds 0.1 to the width 0.2, and the height follows through the
    // ratio. From topLeft the origin has to move as well, so the smallest frame starts at 0.6 -
    // 0.04 = 0.56. Growing up from topRight has 0.6 of room above the fixed bottom edge.
    const std::vector<Case> cases = {
        {"bottomRight grows right", Handle::bottomRight, 100, 0, {0.4, 0.4, 0.3, 0.3}},
        {"bottomRight grows down", Handle::bottomRight, 0, 50, {0.4, 0.4, 0.3, 0.3}},
        {"topLeft grows left and up", Handle::topLeft, -100, 0, {0.3, 0.3, 0.3, 0.3}},
        {"topRight grows right, bottom-left fixed", Handle::topRight, 100, 0, {0.4, 0.3, 0.3, 0.3}},
        {"bottomLeft grows left, top-right fixed",
         Handle::bottomLeft,
         -100,
         0,
         {0.3, 0.4, 0.3, 0.3}},
        // Diagonal with a larger vertical part: the vertical 50 pt (0.1) wins over 10 pt.
        {"larger vertical part decides", Handle::bottomRight, 10, 50, {0.4, 0.4, 0.3, 0.3}},
        // Equal parts count as horizontal: +50 pt is 0.05 of the width.
        {"equal parts count as horizontal", Handle::bottomRight, 50, 50, {0.4, 0.4, 0.25, 0.25}},
        {"far inwards stops at 0.04 wide", Handle::bottomRight, -5000, 0, {0.4, 0.4, 0.04, 0.04}},
        {"topLeft far inwards keeps the bottom-right corner",
         Handle::topLeft,
         5000,
         0,
         {0.56, 0.56, 0.04, 0.04}},
        {"growth stops at the right edge", Handle::bottomRight, 5000, 0, {0.4, 0.4, 0.6, 0.6}},
        {"growth up stops at the top edge", Handle::topRight, 0, -5000, {0.4, 0, 0.6, 0.6}},
    };
    for (const Case& c : cases)
        expectRectNear(canvasResizedFrame(seed, c.handle, c.tx, c.ty, 2, 1000, 500), c.expected,
                       c.name);
}

TEST(CanvasResizedFrameTest, GrowingAgainstTheBottomStopsAtTheRoomBelowAndWidthFollows) {
    // A 4:1 picture on a square canvas: ratio 4; the room below the top edge is 0.1.
    const TimelineNormalizedRect seed{0.1, 0.85, 0.2, 0.05};
    const TimelineNormalizedRect grown =
        canvasResizedFrame(seed, Handle::bottomRight, 0, 300, 4, 1000, 1000);
    // The drag asks for a height of 0.05 + 300 / 1000 = 0.35, which is cut to 1 - 0.85 = 0.15; the
    // width is then 4 × 0.15 = 0.6.
    expectRectNear(grown, {0.1, 0.85, 0.6, 0.15}, "height bound");
    // The room between the fixed corner and the edge is narrower than 0.04 needs in height:
    // the picture ends narrower than the minimum width.
    const TimelineNormalizedRect tight{0.1, 0.995, 0.02, 0.005};
    // The drag asks for a width of 0.02 - 0.01 = 0.01. The minimum of 0.04 would need a height of
    // 0.04 / 4 = 0.01, twice the 0.005 available, so the canvas edge wins over the minimum.
    const TimelineNormalizedRect squeezed =
        canvasResizedFrame(tight, Handle::bottomRight, -10, 0, 4, 1000, 1000);
    EXPECT_NEAR(squeezed.height, 0.005, 1e-12);
    EXPECT_NEAR(squeezed.width, 0.02, 1e-12);
}

TEST(CanvasResizedFrameTest, SmallCanvasesAndBadAspectsUseTheFloors) {
    // Under one point the translation counts as a fraction already, and the canvas aspect is W.
    const TimelineNormalizedRect tiny =
        canvasResizedFrame({0, 0, 0.2, 0.2}, Handle::bottomRight, 0.1, 0, 1, 1, 1);
    expectRectNear(tiny, {0, 0, 0.3, 0.3}, "one-point canvas");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TimelineNormalizedRect r =
        canvasResizedFrame({0, 0, 0.2, 0.2}, Handle::bottomRight, 100, 0, nan, 1000, 1000);
    // The ratio takes its floor of 0.05, so the height bound (1) limits the width to 0.05.
    EXPECT_TRUE(std::isfinite(r.width) && std::isfinite(r.height));
    // At ratio 0.05 the wanted width 0.2 + 0.1 = 0.3 would need a height of 6, so the height is
    // cut to 1 and the width is derived from it again.
    EXPECT_NEAR(r.height, 1, 1e-12);
    EXPECT_NEAR(r.width, 0.05, 1e-12);
}

TEST(CanvasItemGeometryTest, HandlesSitOnTheCornersOfThePictureInTheBox) {
    const std::vector<std::pair<Handle, CanvasPoint>> expected = {{Handle::topLeft, {14, 14}},
                                                                  {Handle::topRight, {114, 14}},
                                                                  {Handle::bottomLeft, {14, 64}},
                                                                  {Handle::bottomRight, {114, 64}}};
    // Handle centres are in the box's own coordinates, where the picture starts 14 points in from
    // the box edge: 14 + 100 = 114 and 14 + 50 = 64.
    for (const auto& [handle, point] : expected)
        EXPECT_EQ(canvasHandleCentre(handle, 100, 50), point);

    CanvasItemGeometry g;
    g.rect = {200, 100, 100, 50};
    EXPECT_EQ(g.box(), (CanvasRect{186, 86, 128, 78}));
    // Each corner of the picture, and 13 pt out from it, is its handle's hit square.
    EXPECT_EQ(g.handleAt({200, 100}), Handle::topLeft);
    EXPECT_EQ(g.handleAt({313, 87}), Handle::topRight);
    EXPECT_EQ(g.handleAt({187, 163}), Handle::bottomLeft);
    EXPECT_EQ(g.handleAt({300, 150}), Handle::bottomRight);
    EXPECT_EQ(g.handleAt({250, 125}), std::nullopt);
    EXPECT_TRUE(g.pictureContains({250, 125}));
    // One point left of the picture but still inside the box: the margin around the picture does
    // not count as picture.
    EXPECT_FALSE(g.pictureContains({199, 125}));
}

TEST(CanvasItemGeometryTest, HitTestingFollowsTheAnimationsScaleAndOffset) {
    CanvasItemGeometry g;
    g.rect = {200, 100, 100, 50};
    g.animation.scale = 0.5;
    g.animation.offsetX = 40;
    // Centre at (290, 125); the picture spans 50 × 25 around it.
    EXPECT_TRUE(g.pictureContains({290, 125}));
    EXPECT_TRUE(g.pictureContains({266, 114}));
    // This point lies inside the resting rect, so a test that ignored the animation would wrongly
    // hit it.
    EXPECT_FALSE(g.pictureContains({210, 125}));
    // The handle moves with the scaled corner: 290 + 25 = 315 and 125 + 12.5 = 137.5.
    EXPECT_EQ(g.handleAt({315, 137.5}), Handle::bottomRight);
    g.animation.scale = 0;
    // At scale 0 the picture has no area, so even its centre is not a hit.
    EXPECT_FALSE(g.pictureContains({290, 125}));
}

TEST(CanvasItemGeometryTest, NonFiniteOrHugeGeometryIsNotDrawable) {
    const double inf = std::numeric_limits<double>::infinity();
    CanvasItemGeometry ok;
    ok.rect = {10, 10, 100, 100};
    ok.animation.blurRadius = 4;
    EXPECT_TRUE(ok.isDrawable());
    for (auto broken : {&CanvasRect::x, &CanvasRect::width}) {
        // 1e12 is finite, so checking for infinity and NaN alone would let it through; the size of
        // the value matters too.
        for (double value : {inf, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
            CanvasItemGeometry g = ok;
            g.rect.*broken = value;
            EXPECT_FALSE(g.isDrawable()) << value;
        }
    }
    CanvasItemGeometry slid = ok;
    slid.animation.offsetY = 1e300;
    EXPECT_FALSE(slid.isDrawable());
}

TEST(CanvasPointerGestureTest, StartsAfterTheMinimumDistanceOrOnThePress) {
    CanvasPointerGesture move({10, 10}, 1);
    // The distance is the square root of 0.5, about 0.71, which is below the minimum of 1.
    EXPECT_EQ(move.moved({10.5, 10.5}), std::nullopt);
    EXPECT_FALSE(move.isDragging());
    // A distance of exactly 1 starts the drag, and the translation counts from the press, without
    // subtracting the minimum.
    EXPECT_EQ(move.moved({11, 10}), (CanvasPointerTranslation{1, 0}));
    // Once running it reports every position, also back at the start.
    EXPECT_EQ(move.moved({10, 10}), (CanvasPointerTranslation{0, 0}));

    CanvasPointerGesture handle({10, 10}, 0);
    // With a minimum of 0 the drag runs from construction, so even a move of no distance is
    // reported.
    EXPECT_TRUE(handle.isDragging());
    EXPECT_EQ(handle.moved({10, 10}), (CanvasPointerTranslation{0, 0}));
}

}  // namespace canvas_resize_geometry_tests
}  // namespace vexelo
