/*
 * Checks the arithmetic between timeline seconds and lane points, then the way the editor's height
 * is split between preview and timeline. The conversions depend only on a duration and the widths
 * passed in, so each case is a plain calculation. The split has two parts: editorSplitLayout
 * derives bounds and heights from the available height, and EditorSplitState carries a drag from
 * its first update to endSplitDrag, using those bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"

namespace vexelo {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A lane of 1000 has 56 points before the start and 6 after the end, leaving 938 usable. Time 50
// of 100 therefore lies at 56 + 469 = 525, and times outside the project stop at 56 or 994.
TEST(TimelineTimeConversions, MapsTimeAndXOnALaneBothWays) {
    const TimelineTimeConversions c{100};
    EXPECT_DOUBLE_EQ(c.timelineX(50, 1000), 525);
    EXPECT_DOUBLE_EQ(c.timelineTime(525, 1000), 50);
    // Left of the 56 point inset, so it reads as the start and not as a negative time.
    EXPECT_DOUBLE_EQ(c.timelineTime(10, 1000), 0);
    EXPECT_DOUBLE_EQ(c.timelineTime(2000, 1000), 100);
    EXPECT_DOUBLE_EQ(c.timelineX(-5, 1000), 56);
    EXPECT_DOUBLE_EQ(c.timelineX(500, 1000), 994);
    // Not clamped: drag offsets may point backwards or beyond the end.
    EXPECT_NEAR(c.timeSpan(-94, 1000), -94.0 / 938 * 100, 1e-12);
    EXPECT_NEAR(c.timeSpan(-94, 1000), -10.02, 0.01);
    EXPECT_DOUBLE_EQ(c.timeSpan(2 * 938, 1000), 200);
}

TEST(TimelineTimeConversions, NarrowLanesLoseTheirInsetFirst) {
    const TimelineTimeConversions c{100};
    // 20 pt: inset 14, usable 1.
    EXPECT_DOUBLE_EQ(c.timelineX(0, 20), 14);
    EXPECT_DOUBLE_EQ(c.timelineX(100, 20), 15);
    EXPECT_DOUBLE_EQ(c.timelineTime(14.5, 20), 50);
    // Narrower than 6 pt: no inset, 1 pt usable.
    EXPECT_DOUBLE_EQ(c.timelineX(0, 4), 0);
    EXPECT_DOUBLE_EQ(c.timelineX(100, 4), 1);
    EXPECT_DOUBLE_EQ(c.timeSpan(1, 4), 100);
}

TEST(TimelineTimeConversions, AnEmptyProjectMapsEverythingToZero) {
    // NaN is listed separately because it compares false with everything, so a plain "zero or
    // less" check would let it through.
    for (double duration : {0.0, -3.0, nan}) {
        const TimelineTimeConversions c{duration};
        EXPECT_EQ(c.timelineX(12, 1000), 0);
        EXPECT_EQ(c.timelineTime(400, 1000), 0);
        EXPECT_EQ(c.visibleTimelineDuration(500, 2000), 0);
    }
    EXPECT_EQ((TimelineTimeConversions{0}.timeSpan(40, 1000)), 0);
}

TEST(TimelineTimeConversions, VisibleDurationIsTheViewportsShare) {
    const TimelineTimeConversions c{100};
    // Both widths lose the same 62 points of inset: 500 - 62 = 438 out of 2000 - 62 = 1938.
    EXPECT_NEAR(c.visibleTimelineDuration(500, 2000), 438.0 / 1938 * 100, 1e-12);
    EXPECT_NEAR(c.visibleTimelineDuration(500, 2000), 22.6, 0.01);
    EXPECT_DOUBLE_EQ(c.visibleTimelineDuration(2000, 500), 100);
    // One usable point out of 999938 would be about 0.0001 seconds; the result is held at 0.05.
    EXPECT_DOUBLE_EQ(c.visibleTimelineDuration(63, 1'000'000), 0.05);
}

TEST(TimelineTimeConversions, TickIntervalsAreOneTwoOrFiveTimesAPowerOfTen) {
    // Rounding goes to a near step in either direction: 7 rises to 10 while 600 falls to 500.
    // Spans that are zero, negative or not finite give 1, and 0.01 is raised to 0.05.
    const std::pair<double, double> cases[] = {
        {0.9, 1}, {2.4, 2},  {4, 5},   {40, 50},  {0.01, 0.05}, {0, 1},     {-2, 1},
        {inf, 1}, {-inf, 1}, {nan, 1}, {1.49, 1}, {7, 10},      {600, 500},
    };
    for (const auto& [span, interval] : cases)
        EXPECT_NEAR(niceTimelineTickInterval(span), interval, 1e-9) << span;
}

TEST(TimelineTimeConversions, ScrollsToTheStartAtTheSmallestZoom) {
    EXPECT_EQ(timelineScrollTargetForPlayhead(0.25), TimelineScrollTarget::leadingAnchor);
    // The smallest zoom is matched with a small tolerance, which ends between 0.251 and 0.252.
    EXPECT_EQ(timelineScrollTargetForPlayhead(0.251), TimelineScrollTarget::leadingAnchor);
    EXPECT_EQ(timelineScrollTargetForPlayhead(0.252), TimelineScrollTarget::playheadAnchor);
    EXPECT_EQ(timelineScrollTargetForPlayhead(3), TimelineScrollTarget::playheadAnchor);
}

TEST(EditorSplitLayout, SharesTheHeightWithinBothMinimums) {
    struct Case {
        double available;
        double fraction;
        double lower, upper, preview, timeline;
    };
    // Ten points are taken off first, so 810 leaves 800: the lower bound is 200 / 800 and the
    // upper 1 - 160 / 800. With 300 usable both minimums no longer fit and the preview's 200 wins.
    // Bounds are capped at 0.95, and the usable height is at least 1.
    const Case cases[] = {
        {810, 0.67, 0.25, 0.8, 536, 264},       {310, 0.67, 2.0 / 3, 2.0 / 3, 200, 100},
        {310, 0.1, 2.0 / 3, 2.0 / 3, 200, 100}, {160, 0.67, 0.95, 0.95, 142.5, 7.5},
        {810, 0.95, 0.25, 0.8, 640, 160},       {810, 0.01, 0.25, 0.8, 200, 600},
        {5, 0.67, 0.95, 0.95, 0.95, 0.05},
    };
    for (const Case& c : cases) {
        const EditorSplitLayout l = editorSplitLayout(c.available, c.fraction);
        EXPECT_NEAR(l.lowerFraction, c.lower, 1e-9) << c.available;
        EXPECT_NEAR(l.upperFraction, c.upper, 1e-9) << c.available;
        EXPECT_NEAR(l.previewRowHeight, c.preview, 1e-9) << c.available << " " << c.fraction;
        EXPECT_NEAR(l.timelinePaneHeight, c.timeline, 1e-9) << c.available << " " << c.fraction;
    }
}

TEST(EditorSplitLayout, ADragFollowsThePointerFromWhereItBegan) {
    EditorSplitState s;
    // The first update of a drag only records the pointer and the fraction. Later ones add the
    // distance from there: 80 / 800 raises 0.67 to 0.77.
    s.updateSplitDrag(400, 800, 0.25, 0.8);
    EXPECT_DOUBLE_EQ(s.previewHeightFraction, 0.67);
    s.updateSplitDrag(480, 800, 0.25, 0.8);
    EXPECT_NEAR(s.previewHeightFraction, 0.77, 1e-12);
    // Past the upper bound it stops there, and coming back does not drift.
    s.updateSplitDrag(900, 800, 0.25, 0.8);
    EXPECT_DOUBLE_EQ(s.previewHeightFraction, 0.8);
    s.updateSplitDrag(400, 800, 0.25, 0.8);
    EXPECT_NEAR(s.previewHeightFraction, 0.67, 1e-12);
    s.updateSplitDrag(460, 800, 0.25, 0.8);
    s.endSplitDrag();
    EXPECT_FALSE(s.splitDragStartFraction);
    EXPECT_FALSE(s.splitDragStartY);
    EXPECT_NEAR(s.previewHeightFraction, 0.745, 1e-12);

    // A second drag starts from where the first left it.
    s.updateSplitDrag(100, 800, 0.25, 0.8);
    s.updateSplitDrag(60, 800, 0.25, 0.8);
    EXPECT_NEAR(s.previewHeightFraction, 0.695, 1e-12);
    s.endSplitDrag();

    // Crossed bounds: the upper one wins.
    s.updateSplitDrag(0, 800, 0.9, 0.5);
    EXPECT_DOUBLE_EQ(s.previewHeightFraction, 0.5);
    s.endSplitDrag();

    // A height below one point counts as one.
    s.previewHeightFraction = 0.5;
    s.updateSplitDrag(0, 0.2, 0, 1);
    // Divided by 1 instead of 0.2, the move adds 0.25; otherwise it would add 1.25 and stop at the
    // bound of 1.
    s.updateSplitDrag(0.25, 0.2, 0, 1);
    EXPECT_DOUBLE_EQ(s.previewHeightFraction, 0.75);
}

TEST(EditorSplitLayout, AStoredFractionOutsideTheBoundsIsShownClampedButKept) {
    EditorSplitState s;
    s.previewHeightFraction = 0.9;
    const EditorSplitLayout l = editorSplitLayout(810, s.previewHeightFraction);
    // The stored 0.9 would give 720 of 800 points; the upper bound of 0.8 gives 640.
    EXPECT_DOUBLE_EQ(l.previewRowHeight, 640);
    EXPECT_DOUBLE_EQ(s.previewHeightFraction, 0.9);
    s.updateSplitDrag(100, l.usableHeight, l.lowerFraction, l.upperFraction);
    // From the stored 0.9, not the 0.8 shown: 160 points up take a fifth off it.
    s.updateSplitDrag(-60, l.usableHeight, l.lowerFraction, l.upperFraction);
    EXPECT_NEAR(s.previewHeightFraction, 0.7, 1e-12);
}

}  // namespace
}  // namespace vexelo
