/*
 * Computes how a flat frame looks when tilted in perspective about the centre of its content. The
 * four frame corners are rotated and projected, squareToQuad fits a homography through them, and
 * inverted turns it round so that an output position leads back to the flat frame. The content's
 * corners then go through the forward matrix, so they agree with the frame's mapping. Work is done
 * in double and narrowed to float only for the result.
 */
#include "Vexelo/Rendering/States/Punch3DProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

namespace {

struct PunchPoint {
    double x = 0;
    double y = 0;
};

using PunchMatrix = std::array<std::array<double, 3>, 3>;

Punch3DProjection::Float2 punchFloat2(PunchPoint p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// Square-to-quadrilateral mapping: q0 top-left (0, 0), q1 top-right (1, 0), q2 bottom-right
// (1, 1), q3 bottom-left (0, 1). Rows of the result act on (u, v, 1).
PunchMatrix squareToQuad(PunchPoint q0, PunchPoint q1, PunchPoint q2, PunchPoint q3) {
    // Both sums are 0 when the corners form a parallelogram; the mapping is then affine and g and
    // h stay 0. Otherwise they carry the perspective.
    const double sx = q0.x - q1.x + q2.x - q3.x;
    const double sy = q0.y - q1.y + q2.y - q3.y;
    double g = 0;
    double h = 0;
    if (std::abs(sx) >= 1e-9 || std::abs(sy) >= 1e-9) {
        const double dx1 = q1.x - q2.x;
        const double dx2 = q3.x - q2.x;
        const double dy1 = q1.y - q2.y;
        const double dy2 = q3.y - q2.y;
        double den = dx1 * dy2 - dx2 * dy1;
        if (std::abs(den) < 1e-12) den = 1e-12;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
    }
    // Each column is fixed by a corner: at (1, 0) the first row gives q1.x × (1 + g) over a
    // divisor of 1 + g, which is q1.x.
    return {{{q1.x - q0.x + g * q1.x, q3.x - q0.x + h * q3.x, q0.x},
             {q1.y - q0.y + g * q1.y, q3.y - q0.y + h * q3.y, q0.y},
             {g, h, 1}}};
}

// Inverse by cofactors divided by the determinant, which is expanded along the first row.
PunchMatrix inverted(const PunchMatrix& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double c00 = e * i - f * h;
    const double c01 = f * g - d * i;
    const double c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    // A degenerate quadrilateral (every corner behind the eye) has no inverse; the identity
    // keeps the kernel's sampling finite.
    if (det == 0 || !std::isfinite(det)) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const double s = 1.0 / det;
    return {{{c00 * s, (c * h - b * i) * s, (b * f - c * e) * s},
             {c01 * s, (a * i - c * g) * s, (c * d - a * f) * s},
             {c02 * s, (b * g - a * h) * s, (a * e - b * d) * s}}};
}

PunchPoint mapped(const PunchMatrix& m, double u, double v) {
    const double x = m[0][0] * u + m[0][1] * v + m[0][2];
    const double y = m[1][0] * u + m[1][1] * v + m[1][2];
    double w = m[2][0] * u + m[2][1] * v + m[2][2];
    // Near the horizon the divisor vanishes; the floor keeps the quotient finite.
    if (std::abs(w) < 1e-9) w = 1e-9;
    return {x / w, y / w};
}

}  // namespace

Punch3DProjection punch3DProjection(const CanvasRect& contentRect, const CanvasSize& outputSize,
                                    double rotateXDeg, double rotateYDeg, double rotateZDeg,
                                    double scale, double perspective, double lateralOffset) {
    const double W = std::max(outputSize.width, 1.0);
    const double H = std::max(outputSize.height, 1.0);
    // The rectangle may arrive with a negative size; its extent is what counts.
    const double minX = std::min(contentRect.x, contentRect.x + contentRect.width);
    const double minY = std::min(contentRect.y, contentRect.y + contentRect.height);
    const double maxX = std::max(contentRect.x, contentRect.x + contentRect.width);
    const double maxY = std::max(contentRect.y, contentRect.y + contentRect.height);
    // The pivot in pixels: x 0.25 and width 0.5 on a 1920 pixel frame give 960.
    const double px = (minX + (maxX - minX) * 0.5) * W;
    const double py = (minY + (maxY - minY) * 0.5) * H;
    const double ox = lateralOffset * W;

    const double a = rotateXDeg * std::numbers::pi / 180;
    const double b = rotateYDeg * std::numbers::pi / 180;
    const double c = rotateZDeg * std::numbers::pi / 180;
    const double D = std::max(100.0, perspective);
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);

    // Takes a point relative to the pivot, turns it about x, then y, then z, and returns it in
    // normalised output coordinates. The order matters, since rotations do not commute. A positive
    // x angle brings the lower half nearer, a positive y angle the left half.
    auto project = [&](double x, double y) {
        const double z = 0;
        const double y1 = y * ca - z * sa;
        const double z1 = y * sa + z * ca;
        const double x2 = x * cb + z1 * sb;
        const double z2 = z1 * cb - x * sb;
        const double x3 = x2 * cc - y1 * sc;
        const double y3 = y1 * cc + x2 * sc;
        // Nearer points have a smaller distance and grow: with D 1500 and a scaled depth of 300
        // the factor is 1500 / 1200 = 1.25. The floor stops points at or behind the eye from
        // dividing by zero or flipping sign.
        const double d = std::max(D - z2 * scale, 0.0001);
        return PunchPoint{(x3 * scale * D / d + px + ox) / W, (y3 * scale * D / d + py) / H};
    };
    const PunchPoint tl = project(0 - px, 0 - py);
    const PunchPoint tr = project(W - px, 0 - py);
    const PunchPoint bl = project(0 - px, H - py);
    const PunchPoint br = project(W - px, H - py);

    // Corners go round the outline, so br comes before bl; swapping them would cross the
    // quadrilateral.
    const PunchMatrix m = squareToQuad(tl, tr, br, bl);
    const PunchMatrix inv = inverted(m);

    Punch3DProjection result;
    auto row = [](const std::array<double, 3>& r) {
        return Punch3DProjection::Float4{static_cast<float>(r[0]), static_cast<float>(r[1]),
                                         static_cast<float>(r[2]), 0.0f};
    };
    result.invHomographyRow0 = row(inv[0]);
    result.invHomographyRow1 = row(inv[1]);
    result.invHomographyRow2 = row(inv[2]);
    result.cornerTL = punchFloat2(tl);
    result.cornerTR = punchFloat2(tr);
    result.cornerBL = punchFloat2(bl);
    result.cornerBR = punchFloat2(br);
    result.srcCornerTL = punchFloat2(mapped(m, minX, minY));
    result.srcCornerTR = punchFloat2(mapped(m, maxX, minY));
    result.srcCornerBL = punchFloat2(mapped(m, minX, maxY));
    result.srcCornerBR = punchFloat2(mapped(m, maxX, maxY));
    // The cosine between the plane's normal and the view axis; roll does not affect it. A y angle
    // of 120° alone gives −0.5 and a dim of 0.3.
    const double k = ca * cb;
    result.backFaceDim = k < 0 ? static_cast<float>(std::min(-0.6 * k, 0.6)) : 0.0f;
    return result;
}

}  // namespace vexelo
