/*
 * Builds a wavy band and the line along its upper edge. Both path methods take their points from
 * foldCrease, which works in fractions of the height, and then scale and shift them into the
 * rectangle. With equal seed, y and phase the line lies exactly on the band's edge; a change to
 * the wave belongs in foldCrease, or the two drift apart.
 */
#include "Vexelo/Rendering/Views/FoldedPlaneShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Vexelo/Rendering/States/ProceduralWallpaperHash.h"

namespace vexelo {

namespace {

constexpr int creasePointCount = 29;

struct FoldCrease {
    std::array<double, creasePointCount> x{};
    // Fraction of the position along the width, by which the lower edge waves too.
    std::array<double, creasePointCount> t{};
    // Fractions of the height.
    std::array<double, creasePointCount> y{};
    // Kept for the lower edge, whose wave shifts with the same drift as the crease.
    double driftA = 0;
};

// The crease falls by 0.34 of the height from left to right and overhangs both sides.
FoldCrease foldCrease(double seed, double y, double phase, double w) {
    constexpr double twoPi = 2 * std::numbers::pi;
    auto drift = [&](double a, double b) { return proceduralWallpaperDrift(a, b, phase); };
    FoldCrease crease;
    crease.driftA = 0.24 * drift(0.7 + 0.4 * y, 0.7 + 7 * y);
    const double dB = 0.15 * drift(1.18 + 0.32 * y, 1.6 + 5 * y);
    const double dC = 0.16 * drift(0.92 + 0.55 * y, 2.1 + 8 * y);
    for (int i = 0; i < creasePointCount; ++i) {
        // Runs from -0.14 to 1.14 of the width: for 1000 points, from -140 to 1140, so the band's
        // slanting ends stay outside the picture.
        const double x = w * (1.28 * i / (creasePointCount - 1) - 0.14);
        // A rectangle narrower than a point is measured as one point wide.
        const double t = x / std::max(1.0, w);
        crease.x[i] = x;
        crease.t[i] = t;
        // The tilt adds 0.17 at t = 0 and subtracts 0.17 at t = 1, before the drift and the two
        // small waves.
        crease.y[i] = y + dC - 0.34 * (t - 0.5) +
                      0.006 * std::sin(twoPi * (1.35 * t + 0.021 * seed + y + crease.driftA)) +
                      0.003 * std::sin(twoPi * (2.2 * t + 0.013 * seed + dB));
    }
    return crease;
}

}  // namespace

QPainterPath FoldedPlaneShape::path(const QRectF& rect) const {
    constexpr double twoPi = 2 * std::numbers::pi;
    const double h = rect.height();
    const FoldCrease crease = foldCrease(seed, y, animationPhase, rect.width());
    QPainterPath outline;
    outline.moveTo(rect.x() + crease.x[0], rect.y() + h * crease.y[0]);
    for (int i = 1; i < creasePointCount; ++i)
        outline.lineTo(rect.x() + crease.x[i], rect.y() + h * crease.y[i]);
    // Walking back from right to left makes the outline one loop; left to right would cross the
    // band diagonally.
    for (int i = creasePointCount - 1; i >= 0; --i) {
        // The band's depth varies by at most 0.004 around `height`.
        const double lower =
            crease.y[i] + height +
            0.004 * std::sin(twoPi * (1.5 * crease.t[i] + 0.018 * seed + 0.7 + crease.driftA));
        outline.lineTo(rect.x() + crease.x[i], rect.y() + h * lower);
    }
    outline.closeSubpath();
    return outline;
}

QPainterPath FoldedPlaneEdgeShape::path(const QRectF& rect) const {
    const double h = rect.height();
    const FoldCrease crease = foldCrease(seed, y, animationPhase, rect.width());
    QPainterPath line;
    line.moveTo(rect.x() + crease.x[0], rect.y() + h * crease.y[0]);
    for (int i = 1; i < creasePointCount; ++i)
        line.lineTo(rect.x() + crease.x[i], rect.y() + h * crease.y[i]);
    return line;
}

}  // namespace vexelo
