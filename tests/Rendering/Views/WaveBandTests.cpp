/*
 * Checks the outline of a wave band against positions worked out by hand from the same fields. The
 * path is reduced to its distinct points, which are then compared by index, so the cases depend on
 * the order in which the band adds them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vexelo/Rendering/Views/WaveBand.h"

namespace vexelo {
namespace wave_band_tests {

// The points of a closed path: the closing line back to the start is not a point of its own.
std::vector<QPointF> outlinePoints(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) points.push_back(path.elementAt(i));
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

// As fractions of the height, 0.56 is the centre line, 0.16 half the thickness and 0.12 the wave's
// amplitude. With a height of 200 the edges lie around y 80 and 144 and the amplitude is 24.
const WaveBand band{37, 0.56, 0.12, 0.16, 1.9, 0.45, 0};

TEST(WaveBand, RestingOutlineHas51PointsOverhangingBothSides) {
    const QRectF rect(0, 0, 400, 200);
    const QPainterPath path = band.path(rect);
    const auto points = outlinePoints(path);
    ASSERT_EQ(points.size(), 51u);
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)),
              QPointF(path.elementAt(0)));  // closed
    EXPECT_EQ(points[0], QPointF(-40, 200 * (0.56 - 0.16)));
    // Point 0 is the starting corner, points 1 to 25 follow the upper edge rightwards and 26 to 50
    // return along the lower one: 1 + 25 + 25 = 51. Both ends overhang by 40, a tenth of the
    // width.
    EXPECT_NEAR(points[25].x(), 440, 1e-9);
    EXPECT_NEAR(points[26].x(), 440, 1e-9);
    EXPECT_NEAR(points[50].x(), -40, 1e-9);
    for (int i = 1; i < 25; ++i) EXPECT_LT(points[i].x(), points[i + 1].x());

    // At rest no drift: the upper edge starts from the plain centre line.
    const double pi = std::numbers::pi;
    const double top = 200 * (0.56 - 0.16);
    const double amp = 200 * 0.12;
    EXPECT_NEAR(
        points[1].y(),
        top + amp * (std::sin(pi * (0.07 * 37 + 0.45)) + 0.35 * std::sin(pi * (0.03 * 37 + 0.45))),
        1e-9);
    const double bottom = 200 * (0.56 + 0.16);
    EXPECT_NEAR(points[50].y(),
                bottom + amp * (std::sin(pi * (0.07 * 37 + 0.45 + 0.35)) +
                                0.3 * std::sin(pi * (0.03 * 37 + 0.45 + 0.2))),
                1e-9);
}

TEST(WaveBand, SameFieldsSamePathAndWholePhasesLoop) {
    const QRectF rect(0, 0, 300, 120);
    EXPECT_EQ(band.path(rect), band.path(rect));
    auto moved = band;
    moved.animationPhase = 3;
    const auto rest = outlinePoints(band.path(rect));
    const auto looped = outlinePoints(moved.path(rect));
    ASSERT_EQ(rest.size(), looped.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_NEAR(rest[i].x(), looped[i].x(), 1e-6);
        EXPECT_NEAR(rest[i].y(), looped[i].y(), 1e-6);
    }
    moved.animationPhase = 0.4;
    // Point 1 lies on the wave; point 0 sits on the flat line and carries no wave term.
    EXPECT_NE(outlinePoints(moved.path(rect))[1], rest[1]);
}

}  // namespace wave_band_tests
}  // namespace vexelo
