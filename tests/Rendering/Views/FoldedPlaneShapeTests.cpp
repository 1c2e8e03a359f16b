/*
 * Takes the drawn paths apart into points and compares them with a formula for the crease.
 * restingCrease() is the reference for the edge at phase 0, and the edge shape in turn is the
 * reference for the upper side of the closed band. The last test compares phases with each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vexelo/Rendering/Views/FoldedPlaneShape.h"

namespace vexelo {
namespace folded_plane_shape_tests {

// Each element counts as one point. A curve would add its control points too, so the expected 29
// and 58 hold for straight lines only.
std::vector<QPointF> pathPoints(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) points.push_back(path.elementAt(i));
    return points;
}

// The resting crease at t, as a fraction of the height.
double restingCrease(double t, double seed, double y) {
    // t may lie outside 0 to 1, as the crease starts before the left edge and ends after the right
    // one.
    const double twoPi = 2 * std::numbers::pi;
    return y - 0.34 * (t - 0.5) + 0.006 * std::sin(twoPi * (1.35 * t + 0.021 * seed + y)) +
           0.003 * std::sin(twoPi * (2.2 * t + 0.013 * seed));
}

TEST(FoldedPlaneShape, EdgeIsAnOpenCreaseOf29PointsRisingLeftToRight) {
    const QRectF rect(0, 0, 500, 300);
    const auto points = pathPoints(FoldedPlaneEdgeShape{53, 0.42, 0}.path(rect));
    // 29 points make 28 steps over 1.28 of the width, with 0.14 of it beyond each side.
    ASSERT_EQ(points.size(), 29u);
    EXPECT_NE(points.front(), points.back());
    EXPECT_NEAR(points.front().x(), -0.14 * 500, 1e-9);
    EXPECT_NEAR(points.back().x(), 1.14 * 500, 1e-9);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Goes back from x to the position along the width, which is what the formula takes.
        const double t = points[i].x() / 500;
        EXPECT_NEAR(points[i].y(), 300 * restingCrease(t, 53, 0.42), 1e-9) << i;
    }
    // y falls by 0.34 of the height per width: the crease climbs towards the right.
    EXPECT_NEAR(points.front().y() - points.back().y(), 300 * 0.34 * 1.28, 300 * 0.02);
}

TEST(FoldedPlaneShape, PlaneIsAClosedBandOf58PointsBelowTheCrease) {
    const QRectF rect(0, 0, 500, 300);
    const FoldedPlaneShape plane{53, 0.42, 0.23, 0};
    const QPainterPath path = plane.path(rect);
    auto points = pathPoints(path);
    ASSERT_EQ(points.back(), points.front());  // closed
    // Closing the path repeats its first point; without the repeat two rows of 29 remain.
    points.pop_back();
    ASSERT_EQ(points.size(), 58u);
    const auto crease = pathPoints(FoldedPlaneEdgeShape{53, 0.42, 0}.path(rect));
    // The lower row is stored backwards, so 57 − i is the point under i: 57 is below the leftmost
    // crease point and 29 below the rightmost.
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(points[i], crease[i]);
        // Lower points run back right to left, 0.23 of the height below, give or take 0.004.
        const QPointF lower = points[57 - i];
        EXPECT_EQ(lower.x(), crease[i].x());
        EXPECT_NEAR(lower.y() - crease[i].y(), 0.23 * 300, 0.004 * 300 + 1e-9);
    }
}

TEST(FoldedPlaneShape, NarrowRectanglesMeasureAlongAtLeastOnePoint) {
    const QRectF rect(0, 0, 0.5, 100);
    const auto points = pathPoints(FoldedPlaneEdgeShape{11, 0.04, 0}.path(rect));
    ASSERT_EQ(points.size(), 29u);
    // x runs from −0.07 to 0.57 and is divided by 1, not by the width.
    EXPECT_NEAR(points.front().y(), 100 * restingCrease(-0.07, 11, 0.04), 1e-9);
    // Divided by the width, t would be 1.14 here and the crease would end roughly 0.34 · 0.57 ·
    // 100 ≈ 19 units higher.
    EXPECT_NEAR(points.back().y(), 100 * restingCrease(0.57, 11, 0.04), 1e-9);
}

TEST(FoldedPlaneShape, WholePhasesGiveTheSamePathAndOthersMoveIt) {
    const QRectF rect(0, 0, 320, 180);
    const auto rest = pathPoints(FoldedPlaneShape{131, 0.76, 0.2, 0}.path(rect));
    EXPECT_EQ(rest, pathPoints(FoldedPlaneShape{131, 0.76, 0.2, 0}.path(rect)));
    const auto looped = pathPoints(FoldedPlaneShape{131, 0.76, 0.2, 2}.path(rect));
    ASSERT_EQ(rest.size(), looped.size());
    // A whole number of turns shifts the sines by multiples of 2π, which rounding keeps from being
    // exactly equal, hence the tolerance.
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(rest[i].y(), looped[i].y(), 1e-6);
    const auto moved = pathPoints(FoldedPlaneShape{131, 0.76, 0.2, 0.3}.path(rect));
    EXPECT_GT(std::abs(moved[0].y() - rest[0].y()), 0.5);
}

}  // namespace folded_plane_shape_tests
}  // namespace vexelo
