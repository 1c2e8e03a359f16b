/*
 * Pins how timed, weighted points are grouped into fixations. Points outside an inclusive time
 * range are dropped and the rest are taken in time order. Each joins the current group if it is
 * near enough to the group's weighted centre and soon enough after its last point. Fixations that
 * turn out too brief are folded into the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Vexelo/Model/TimelineActivityFixation.h"

namespace vexelo {
namespace {

using Fixations = std::vector<TimelineActivityFixation>;

TimelineActivityPoint point(double t, double x, double y, double weight = 1) {
    return TimelineActivityPoint{Uuid(), t, x, y, weight, "click"};
}

// An unset bound leaves that end of the range open. The range comes last here, though
// TimelineActivityFixation::cluster takes it before the gap.
Fixations cluster(const std::vector<TimelineActivityPoint>& points, double maxGap = 0.5,
                  bool ignoresTimeGaps = false, std::optional<double> from = std::nullopt,
                  std::optional<double> to = std::nullopt) {
    return TimelineActivityFixation::cluster(points, from, to, maxGap, ignoresTimeGaps);
}

TEST(TimelineActivityFixation, RangeBoundsAreInclusive) {
    EXPECT_TRUE(cluster({}).empty());
    const std::vector<TimelineActivityPoint> points = {point(1, 0.5, 0.5), point(3, 0.5, 0.5)};
    EXPECT_TRUE(cluster(points, 0.5, false, 1.5, 2.5).empty());
    // A lone point lasts no time but is kept, as there is no earlier fixation to fold it into.
    EXPECT_EQ(cluster(points, 5, false, 1, 1), (Fixations{{1, 1, 0.5, 0.5, 1}}));
    EXPECT_EQ(cluster(points, 5, false, 3, 3), (Fixations{{3, 3, 0.5, 0.5, 1}}));
}

TEST(TimelineActivityFixation, WeightsAreFlooredInTheCentreAndTheSum) {
    // Weight 0 is raised to 0.001, which keeps the weighted centre from becoming 0 / 0.
    EXPECT_EQ(cluster({point(2, 0.25, 0.75, 0)}), (Fixations{{2, 2, 0.25, 0.75, 0.001}}));
    const Fixations f = cluster({point(0, 0, 0, 1), point(0.5, 0.1, 0, -3)});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].weight, 1.001);
    EXPECT_DOUBLE_EQ(f[0].x, 0.1 * 0.001 / 1.001);
}

TEST(TimelineActivityFixation, JoinsWithinTheRadiusAndTheGapInclusive) {
    // Exactly 0.22 away and exactly maxGap later: joins.
    Fixations f = cluster({point(0, 0.5, 0.5), point(0.5, 0.72, 0.5)});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].tEnd, 0.5);
    EXPECT_DOUBLE_EQ(f[0].x, 0.61);
    // Measured from the running centre, not the previous sample.
    f = cluster(
        {point(0, 0.5, 0.5), point(0.25, 0.7, 0.5), point(0.5, 0.9, 0.5), point(1.25, 0.9, 0.5)},
        1);
    // After two points the centre is 0.6, so 0.9 is 0.3 away and starts a new fixation, although
    // it is only 0.2 from the previous point.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].tStart, 0.5);
    // Same spot, too far apart in time: two fixations, unless gaps are ignored.
    const std::vector<TimelineActivityPoint> apart = {point(0, 0.5, 0.5),   point(0.5, 0.5, 0.5),
                                                      point(1, 0.5, 0.5),   point(2, 0.5, 0.5),
                                                      point(2.5, 0.5, 0.5), point(3, 0.5, 0.5)};
    // The step from 1 to 2 exceeds the gap of 0.5 and splits the six points into three and three;
    // ignoring gaps joins them all, even with a limit of 0.
    EXPECT_EQ(cluster(apart), (Fixations{{0, 1, 0.5, 0.5, 3}, {2, 3, 0.5, 0.5, 3}}));
    EXPECT_EQ(cluster(apart, 0, true), (Fixations{{0, 3, 0.5, 0.5, 6}}));
}

TEST(TimelineActivityFixation, ShortFixationsFoldIntoThePreviousOne) {
    // A long stay at (0.2, 0.2), then a brief glance far away: folded, whatever the distance.
    const Fixations f = cluster(
        {point(0, 0.2, 0.2), point(0.5, 0.2, 0.2), point(1, 0.2, 0.2), point(1.25, 0.8, 0.8)});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].tStart, 0);
    EXPECT_EQ(f[0].tEnd, 1.25);
    // The glance still counts in the centre: (0.2 * 3 + 0.8) / 4 = 0.35.
    EXPECT_DOUBLE_EQ(f[0].x, (0.2 * 3 + 0.8) / 4);
    EXPECT_DOUBLE_EQ(f[0].weight, 4);
    // A short first fixation stays; a long later one is kept on its own.
    const Fixations g =
        cluster({point(0, 0.1, 0.1), point(0.5, 0.9, 0.9), point(1.25, 0.9, 0.9)}, 1);
    // The gap limit of 1 lets the two points 0.75 apart stay together, which makes the second
    // fixation long enough to survive.
    EXPECT_EQ(g, (Fixations{{0, 0, 0.1, 0.1, 1}, {0.5, 1.25, 0.9, 0.9, 2}}));
}

TEST(TimelineActivityFixation, InputOrderDoesNotMatter) {
    std::vector<TimelineActivityPoint> points = {point(0, 0.2, 0.2), point(0.5, 0.25, 0.2),
                                                 point(1, 0.6, 0.6), point(1.5, 0.6, 0.65),
                                                 point(2.5, 0.1, 0.9)};
    const Fixations sorted = cluster(points);
    // The points now run backwards in time, so an equal result needs cluster to put them in order
    // itself.
    std::reverse(points.begin(), points.end());
    EXPECT_EQ(cluster(points), sorted);
}

}  // namespace
}  // namespace vexelo
