/*
 * Drives punch3DProjection with chosen tilts and checks what comes back: the frame's corners after
 * the tilt, the content's corners, the inverse homography rows and the dimming of the back face.
 * The tests call it through one helper that fills in neutral values for whatever a test leaves
 * out. Corners and inverse rows are also checked against each other, by sending tilted corners
 * back through the rows to the flat frame. Positions are fractions of the frame, from 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {
namespace punch3d_projection_tests {

// The defaults describe a frame with no turn, shift or scaling, so a test names only the values it
// is about.
struct Tilt {
    double x = 0, y = 0, z = 0, scale = 1, perspective = 1200, offset = 0;
};

// The default content rectangle runs from 0.1 to 0.1 + 0.8 = 0.9 on both axes, which is where the
// expected content corners come from.
Punch3DProjection project(Tilt t, CanvasRect content = {0.1, 0.1, 0.8, 0.8},
                          CanvasSize size = {1920, 1080}) {
    return punch3DProjection(content, size, t.x, t.y, t.z, t.scale, t.perspective, t.offset);
}

// The flat-frame position of an output position through the inverse rows.
std::array<double, 2> unproject(const Punch3DProjection& p, std::array<float, 2> q) {
    // The point is taken as (x, y, 1), so the third number of a row is its constant term and the
    // fourth plays no part.
    auto dot = [&](const std::array<float, 4>& r) { return r[0] * q[0] + r[1] * q[1] + r[2]; };
    const double w = dot(p.invHomographyRow2);
    return {dot(p.invHomographyRow0) / w, dot(p.invHomographyRow1) / w};
}

void expectPoint(std::array<float, 2> actual, double x, double y, double tolerance = 1e-5) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
}

TEST(Punch3DProjection, NoTiltIsTheIdentityForAnyPerspective) {
    for (double perspective : {20.0, 100.0, 1200.0}) {
        const Punch3DProjection p = project({.perspective = perspective});
        expectPoint(p.cornerTL, 0, 0);
        expectPoint(p.cornerTR, 1, 0);
        expectPoint(p.cornerBL, 0, 1);
        expectPoint(p.cornerBR, 1, 1);
        EXPECT_EQ(p.invHomographyRow0, (std::array<float, 4>{1, 0, 0, 0}));
        EXPECT_EQ(p.invHomographyRow1, (std::array<float, 4>{0, 1, 0, 0}));
        EXPECT_EQ(p.invHomographyRow2, (std::array<float, 4>{0, 0, 1, 0}));
        expectPoint(p.srcCornerTL, 0.1, 0.1);
        expectPoint(p.srcCornerBR, 0.9, 0.9);
        EXPECT_EQ(p.backFaceDim, 0);
    }
}

TEST(Punch3DProjection, LateralOffsetMovesEveryCornerAndStaysAffine) {
    const Punch3DProjection p = project({.offset = 0.1});
    expectPoint(p.cornerTL, 0.1, 0);
    expectPoint(p.cornerBR, 1.1, 1);
    EXPECT_EQ(p.invHomographyRow2, (std::array<float, 4>{0, 0, 1, 0}));
    // The rows undo the shift: output x is flat x + 0.1, so flat x is output x - 0.1.
    EXPECT_NEAR(p.invHomographyRow0[2], -0.1, 1e-6);
}

TEST(Punch3DProjection, BackFaceDimFollowsTheTurn) {
    // The values fit 0.6 times the negated cosine of the turn: 0.6 at 180°, 0.3 at 120°, and
    // nothing while the front still shows.
    EXPECT_NEAR(project({.y = 180}).backFaceDim, 0.6, 1e-6);
    EXPECT_NEAR(project({.y = 120}).backFaceDim, 0.3, 1e-6);
    EXPECT_EQ(project({.y = 60}).backFaceDim, 0);
    // Two half turns bring the front round again, so the dimming cancels.
    EXPECT_NEAR(project({.x = 180, .y = 180}).backFaceDim, 0, 1e-6);
}

TEST(Punch3DProjection, PerspectiveBelowAHundredActsAsAHundred) {
    // The frame has to be tilted here, because without a tilt the perspective changes nothing.
    EXPECT_EQ(project({.x = 12, .y = -20, .perspective = 20}),
              project({.x = 12, .y = -20, .perspective = 100}));
}

TEST(Punch3DProjection, InverseRowsMapTheTiltedCornersBackToTheFrame) {
    const Punch3DProjection p = project({.x = 10, .y = -25, .z = 5, .scale = 0.9, .offset = 0.05});
    // A real tilt is perspective: the mapping is no longer affine.
    EXPECT_NE(p.invHomographyRow2[0], 0);
    const std::array<std::pair<std::array<float, 2>, std::array<double, 2>>, 4> corners{
        {{p.cornerTL, {0, 0}}, {p.cornerTR, {1, 0}}, {p.cornerBL, {0, 1}}, {p.cornerBR, {1, 1}}}};
    for (const auto& [tilted, flat] : corners) {
        const auto back = unproject(p, tilted);
        EXPECT_NEAR(back[0], flat[0], 1e-4);
        EXPECT_NEAR(back[1], flat[1], 1e-4);
    }
    // The content's corner must go back through the same rows as the frame's corners, to its flat
    // place at 0.9.
    const auto content = unproject(p, p.srcCornerBR);
    EXPECT_NEAR(content[0], 0.9, 1e-4);
    EXPECT_NEAR(content[1], 0.9, 1e-4);
}

TEST(Punch3DProjection, CornerAtOrBehindTheEyeStaysFinite) {
    // Turned 80° about Y with a short eye distance and a large scale: one side of the frame
    // reaches past the eye.
    const Punch3DProjection p = project({.y = 80, .scale = 3, .perspective = 100});
    for (auto c : {p.cornerTL, p.cornerTR, p.cornerBL, p.cornerBR, p.srcCornerTL, p.srcCornerBR}) {
        EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]));
    }
    for (auto r : {p.invHomographyRow0, p.invHomographyRow1, p.invHomographyRow2}) {
        EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]));
    }
}

TEST(Punch3DProjection, EmptyOutputCountsAsOnePixel) {
    const Tilt t{.x = 15, .y = 30, .perspective = 400};
    EXPECT_EQ(project(t, {0, 0, 1, 1}, {0, 0}), project(t, {0, 0, 1, 1}, {1, 1}));
}

}  // namespace punch3d_projection_tests
}  // namespace vexelo
