/*
 * Checks how a cursor state, with its position in fractions of the picture, becomes lengths and
 * points in the caller's coordinates. The first test runs place() as a whole; the others fill a
 * placement by hand and check only the geometry derived from it.
 */
#include <gtest/gtest.h>

#include "Vexelo/Rendering/States/CursorCompositeState.h"
#include "Vexelo/Rendering/States/TimelineCursorPlacement.h"

namespace vexelo {
namespace cursor_placement_tests {

TEST(TimelineCursorPlacement, PlacesThePointerInTheCallersCoordinates) {
    CursorCompositeState state;
    state.isVisible = true;
    state.x = 0.25;
    state.y = 0.5;
    state.cursorScale = 1;
    state.ringEnabled = true;
    state.ringRadius = 24;
    state.ringWidth = 3;
    state.clickPulseEnabled = true;
    state.clickPulseMaxRadius = 60;
    state.clickProgress = 0.4;
    // A 1920 × 1080 output: lengths grow by 1080 / 720.
    const TimelineCursorPlacement p =
        TimelineCursorPlacement::place(state, nullptr, {32, 32}, {4, 2}, {100, 50, 1600, 900}, 1.5);
    // The position is the rectangle's origin plus a fraction of its size: 100 + 0.25 · 1600 and 50
    // + 0.5 · 900 are both 500. Lengths take the factor 1.5 instead, so the 32 wide image becomes
    // 48.
    EXPECT_EQ(p.outputPosition, (CanvasPoint{500, 500}));
    EXPECT_EQ(p.imageSize, (CanvasSize{48, 48}));
    EXPECT_EQ(p.hotSpot, (CanvasPoint{6, 3}));
    EXPECT_EQ(p.ringRadius, 36);
    EXPECT_EQ(p.ringWidth, 4.5);
    EXPECT_EQ(p.clickMaxRadius, 90);
    EXPECT_EQ(p.clickProgress, 0.4);

    // The state still holds its radii and width; the switches alone must bring them to 0.
    state.ringEnabled = false;
    state.clickPulseEnabled = false;
    state.cursorScale = 0.01;
    const TimelineCursorPlacement off =
        TimelineCursorPlacement::place(state, nullptr, {32, 32}, {4, 2}, {0, 0, 100, 100}, 1);
    EXPECT_EQ(off.ringRadius, 0);
    EXPECT_EQ(off.ringWidth, 0);
    EXPECT_EQ(off.clickMaxRadius, 0);
    // The scale never drops below 0.1.
    EXPECT_NEAR(off.imageSize.width, 3.2, 1e-12);
}

TEST(TimelineCursorPlacement, HotSpotFallsOnThePosition) {
    TimelineCursorPlacement p;
    p.outputPosition = {100, 100};
    p.imageSize = {24, 24};
    p.hotSpot = {4, 2};
    // The origin is (100 − 4, 100 − 2) = (96, 98), so the centre of the 24 wide image is at (108,
    // 110).
    const CanvasPoint origin = p.imageOrigin();
    EXPECT_EQ(origin.x + p.imageSize.width / 2, 108);
    EXPECT_EQ(origin.y + p.imageSize.height / 2, 110);
}

TEST(TimelineCursorPlacement, PulseGrowsFromAnEighthAsItFades) {
    TimelineCursorPlacement p;
    p.clickMaxRadius = 50;
    const struct {
        double progress;
        // Progress runs down from 1 to 0 while the radius grows as 50 · (1 − progress). In these
        // rows it is held to at least 6: 0.9 would give 5, and 1.5 a negative radius.
        double radius;
    } rows[] = {{1, 6}, {1.5, 6}, {0.5, 25}, {0.9, 6}, {0.1, 45}, {0, 50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.progress);
        p.clickProgress = row.progress;
        EXPECT_NEAR(p.clickPulseRadius(), row.radius, 1e-9);
    }
}

}  // namespace cursor_placement_tests
}  // namespace vexelo
