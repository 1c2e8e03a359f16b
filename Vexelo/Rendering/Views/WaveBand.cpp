/*
 * Builds the outline of one rippling band as a polygon, sampling the upper edge left to right and
 * the lower edge back. The animation phase enters only through the drift terms, so equal fields
 * and an equal rectangle retrace the same curve.
 */
#include "Vexelo/Rendering/Views/WaveBand.h"

#include <cmath>
#include <numbers>

#include "Vexelo/Rendering/States/ProceduralWallpaperHash.h"

namespace vexelo {

QPainterPath WaveBand::path(const QRectF& rect) const {
    constexpr double pi = std::numbers::pi;
    constexpr int segments = 24;
    const double w = rect.width();
    const double h = rect.height();
    auto drift = [&](double a, double b) { return proceduralWallpaperDrift(a, b, animationPhase); };
    const double amp = h * amplitude;
    const double half = h * thickness;
    // d1 and d2 shift the two sines separately, so the ripple changes shape as it drifts instead
    // of merely sliding.
    const double d1 = 0.28 * drift(0.76 + 0.13 * frequency, 0.55 + phase);
    const double d2 = 0.18 * drift(1.28 + 0.09 * frequency, 1.85 + phase);
    const double base = h * y + 0.18 * h * drift(1.02 + 0.17 * frequency, 2.4 + phase);
    const double top = base - half;
    const double bottom = base + half;
    const double s1 = 0.07 * seed;
    const double s2 = 0.03 * seed;
    // t from 0 to 1 runs from -0.1 to 1.1 of the width, which keeps the straight ends outside the
    // rectangle.
    auto x = [&](double t) { return rect.x() + w * (1.2 * t - 0.1); };

    QPainterPath outline;
    outline.moveTo(x(0), rect.y() + top);
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments;
        const double wave = std::sin(pi * (s1 + frequency * t + phase + d1)) +
                            0.35 * std::sin(pi * (2.3 * frequency * t + s2 + phase + d2));
        outline.lineTo(x(t), rect.y() + top + amp * wave);
    }
    for (int i = segments; i >= 0; --i) {
        const double t = static_cast<double>(i) / segments;
        // The extra phase and other weights keep this edge from running parallel to the upper one,
        // so the band swells and narrows.
        const double wave = std::sin(pi * (s1 + frequency * t + phase + 0.35 + d1)) +
                            0.3 * std::sin(pi * (2.1 * frequency * t + s2 + phase + 0.2 + d2));
        outline.lineTo(x(t), rect.y() + bottom + amp * wave);
    }
    outline.closeSubpath();
    return outline;
}

}  // namespace vexelo
