/*
 * Paints the backdrop of one output row into columns [x0, x1) of the scratch planes r, g, b and a,
 * replacing what they held. backgroundRow is the way in: it hands the row to one painter, or fills
 * it with the solid colour. The animated gradient has a per-frame half, animatedGradientLayers,
 * whose result the row painter reads from s.animated. The static gradient and the wallpaper also
 * use the row's coverage plane as working memory, so content coverage for the same columns has to
 * be computed after the background, not before.
 */
#include "Vexelo/Rendering/Compositor/CPUFrameCompositorRows.h"

// The background rows of a composed frame: the gradient or solid colour, the procedural
// wallpaper or the background picture.

namespace vexelo::compositor_kernels {

namespace {

// Works in two passes: the first stores each pixel's position t along the gradient, the second
// turns t into colour. Linear and radial gradients differ only in the first. t may fall outside
// 0…1 here, since the second pass clamps it per segment.
VEXELO_ROW_LOOPS void gradientRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                  KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    float* __restrict t = row.coverage.data();
    const float W = static_cast<float>(s.width);
    const float H = static_cast<float>(s.height);
    if (s.radial) {
        const float dy = py - s.radialCY * H;
        // Distance is measured in units of radialReach, which must not be zero: with a reach of
        // 400, a pixel 100 away from the centre gets t = 0.25, or 0.75 when inverted.
        const float inv = 1.0f / s.radialReach;
        const float cx = s.radialCX * W;
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            t[x] = std::sqrt(dx * dx + dy * dy) * inv;
        }
        if (s.radialInverted) {
            for (int x = x0; x < x1; ++x) t[x] = 1.0f - t[x];
        }
    } else {
        const float ky = (py / H - 0.5f) * s.gradientVY;
        const float kx = s.gradientVX / W;
        const float inv = 1.0f / s.gradientSpan;
        for (int x = x0; x < x1; ++x) {
            // The pixel's offset from the frame's centre projected on the gradient vector. With W
            // = 100, a vector of (1, 0) and a span of 1, column 0 gives 0.005 − 0.5 = −0.495 and
            // so t = 0.005; column 99 gives t = 0.995.
            const float along = (static_cast<float>(x) + 0.5f) * kx - 0.5f * s.gradientVX + ky;
            t[x] = 0.5f + along * inv;
        }
    }
    // The row starts as the first stop's colour because the segments below only add differences to
    // it.
    const KernelColor c0 = s.stops[0];
    for (int x = x0; x < x1; ++x) {
        r[x] = c0.r;
        g[x] = c0.g;
        b[x] = c0.b;
        a[x] = c0.a;
    }
    // Sorted stops: each segment adds its share of the colour step, so the loop needs no branch.
    for (int i = 0; i < 4; ++i) {
        const float p0 = s.stopPositions[i];
        // Two stops at the same position would divide by zero; the floor turns them into a
        // practically hard edge instead.
        const float span = std::max(s.stopPositions[i + 1] - p0, 1e-6f);
        const float invSpan = 1.0f / span;
        const KernelColor d{s.stops[i + 1].r - s.stops[i].r, s.stops[i + 1].g - s.stops[i].g,
                            s.stops[i + 1].b - s.stops[i].b, s.stops[i + 1].a - s.stops[i].a};
        // The stops past the last one in use repeat it: their segments add nothing.
        if (d.r == 0 && d.g == 0 && d.b == 0 && d.a == 0) continue;
        for (int x = x0; x < x1; ++x) {
            // A segment already passed counts in full and one not yet reached counts nothing. With
            // stops at 0, 0.4 and 1, t = 0.7 takes all of the first step and (0.7 − 0.4) / 0.6 =
            // half of the second.
            const float w = laneClamp((t[x] - p0) * invSpan, 0.0f, 1.0f);
            r[x] += d.r * w;
            g[x] += d.g * w;
            b[x] += d.b * w;
            a[x] += d.a * w;
        }
    }
}

// Each layer is a gradient: the phase's sines are taken once per frame, the rows only
// interpolate.
VEXELO_ROW_LOOPS void animatedGradientRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                          KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const AnimatedGradientLayers& L = s.animated;
    // The floor covers an axis of no length: the products below are then 0, so the row takes the
    // start colour.
    const float invLength2 = 1.0f / std::max(L.dx * L.dx + L.dy * L.dy, 1e-6f);
    const float along = (py - L.y0) * L.dy;
    const KernelColor d{L.end.r - L.start.r, L.end.g - L.start.g, L.end.b - L.start.b,
                        L.end.a - L.start.a};
    for (int x = x0; x < x1; ++x) {
        // Projection on the axis divided by its squared length, giving 0 at its start and 1 at its
        // end. For x0 = 0, dx = 200 and dy = 0, column 50 gives 50.5 × 200 / 40000 = 0.2525.
        const float t = laneClamp(
            ((static_cast<float>(x) + 0.5f - L.x0) * L.dx + along) * invLength2, 0.0f, 1.0f);
        r[x] = L.start.r + d.r * t;
        g[x] = L.start.g + d.g * t;
        b[x] = L.start.b + d.b * t;
        a[x] = L.start.a + d.a * t;
    }
    for (const AnimatedGradientGlow& glow : L.glows) {
        const float dy = py - glow.cy;
        // Skipping changes no pixel: the distance is at least |dy|, so each weight would be 0.
        if (std::fabs(dy) >= glow.radius) continue;  // the glow does not reach this row
        const float dy2 = dy * dy;
        const float inv = 1.0f / glow.radius;
        const KernelColor c = glow.color;
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - glow.cx;
            // Linear falloff: with a radius of 100, a pixel 25 away from the centre gets 0.75, and
            // one at the radius or beyond gets 0.
            const float w = std::max(1.0f - std::sqrt(dx * dx + dy2) * inv, 0.0f);
            // Screen over premultiplied colours: s + d − s·d, alpha alike.
            const float sr = c.r * w, sg = c.g * w, sb = c.b * w, sa = c.a * w;
            // Equals 1 − (1 − r)(1 − sr), so values within 0…1 stay there however many glows
            // overlap: 0.5 over 0.5 gives 0.75.
            r[x] += sr - r[x] * sr;
            g[x] += sg - g[x] * sg;
            b[x] += sb - b[x] * sb;
            a[x] += sa - a[x] * sa;
        }
    }
}

// The procedural wallpaper as exported frames show it (ProceduralWallpaperLayer.h says why the
// preview draws its own).
VEXELO_ROW_LOOPS void wallpaperRow(const ZoomCompositeSetup& s, float py, int x0, int x1,
                                   KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    float* __restrict total = row.coverage.data();
    const float scale = static_cast<float>(std::min(s.width, s.height));
    // Larger soft fields for the mesh and ripple styles, tighter ones for shapes and bands.
    const float softness = (s.wallpaperStyle == 1 || s.wallpaperStyle == 6) ? 0.35f : 0.22f;
    // Scaled so that w is one half at softness × the shorter side: for a side of 1000 and softness
    // 0.22, a pixel 220 away has w = 0.5 and adds w2 = 0.25.
    const float k = 1.0f / (softness * softness * scale * scale);
    for (int x = x0; x < x1; ++x) {
        r[x] = g[x] = b[x] = a[x] = 0;
        // Starting just above zero keeps the final division finite where all four weights are
        // tiny.
        total[x] = 1e-4f;
    }
    for (int i = 0; i < 4; ++i) {
        const float cx = s.wallpaperCentres[i * 2];
        const float dy = py - s.wallpaperCentres[i * 2 + 1];
        const KernelColor c = s.wallpaperColors[i];
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float w = 1.0f / (1.0f + (dx * dx + dy * dy) * k);
            const float w2 = w * w;
            r[x] += c.r * w2;
            g[x] += c.g * w2;
            b[x] += c.b * w2;
            a[x] += c.a * w2;
            total[x] += w2;
        }
    }
    for (int x = x0; x < x1; ++x) {
        // Dividing by the summed weights makes the pixel a weighted average of the four colours.
        // Alpha is divided by the same sum, so colour and alpha keep their proportion.
        const float inv = 1.0f / total[x];
        r[x] *= inv;
        g[x] *= inv;
        b[x] *= inv;
        a[x] *= inv;
    }
}

// Takes the cheapest of three routes: scaled bytes when the picture has the frame's size, one
// bilinear sample per pixel when it does not, and seventeen samples per pixel when blurred. A blur
// under half a pixel counts as none.
VEXELO_ROW_LOOPS void imageRow(const ZoomCompositeSetup& s, int y, int x0, int x1,
                               KernelRowScratch& row) {
    float* __restrict r = row.r.data();
    float* __restrict g = row.g.data();
    float* __restrict b = row.b.data();
    float* __restrict a = row.a.data();
    const TextureView& t = s.background;
    if (t.width == s.width && t.height == s.height && s.backgroundBlurPx < 0.5f) {
        const std::uint8_t* p = t.data + static_cast<std::size_t>(y) * t.stride;
        for (int x = x0; x < x1; ++x) {
            // Texels are stored as b, g, r, a, so blue is byte 0 and red byte 2.
            b[x] = p[x * 4 + 0] * inv255;
            g[x] = p[x * 4 + 1] * inv255;
            r[x] = p[x * 4 + 2] * inv255;
            a[x] = p[x * 4 + 3] * inv255;
        }
        return;
    }
    // Texels per output pixel, separately for each axis: the picture is stretched to the frame
    // without keeping its proportions. A 4000 × 2000 picture in a 1000 × 1000 frame gives 4 and 2.
    const float kx = static_cast<float>(t.width) / static_cast<float>(s.width);
    const float ky = static_cast<float>(t.height) / static_cast<float>(s.height);
    const float sy = (static_cast<float>(y) + 0.5f) * ky;
    if (s.backgroundBlurPx < 0.5f) {
        for (int x = x0; x < x1; ++x) {
            const KernelColor c = bilinearAt(t, (static_cast<float>(x) + 0.5f) * kx, sy);
            r[x] = c.r;
            g[x] = c.g;
            b[x] = c.b;
            a[x] = c.a;
        }
        return;
    }
    // A blurred image: a ring of bilinear taps around the centre sample, cheap and smooth enough
    // for a backdrop that is meant to be out of focus.
    const float radius = s.backgroundBlurPx;
    constexpr int taps = 8;
    for (int x = x0; x < x1; ++x) {
        const float cx = (static_cast<float>(x) + 0.5f) * kx;
        KernelColor sum = bilinearAt(t, cx, sy);
        for (int i = 0; i < taps; ++i) {
            const float angle = static_cast<float>(i) * (2.0f * std::numbers::pi_v<float> / taps);
            for (float ring : {0.5f, 1.0f}) {
                // The radius is in output pixels, so kx and ky convert it to texels: a radius of
                // 10 with kx = 2 puts the first taps 10 and 20 texels to the side.
                const KernelColor c = bilinearAt(t, cx + std::cos(angle) * radius * ring * kx,
                                                 sy + std::sin(angle) * radius * ring * ky);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                sum.a += c.a;
            }
        }
        // The centre plus eight angles on two rings, all of equal weight. A change to the number
        // of rings must change this count too.
        const float inv = 1.0f / (1 + 2 * taps);
        r[x] = sum.r * inv;
        g[x] = sum.g * inv;
        b[x] = sum.b * inv;
        a[x] = sum.a * inv;
    }
}

}  // namespace

AnimatedGradientLayers animatedGradientLayers(int width, int height, float phase, KernelColor start,
                                              KernelColor end) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float R = std::max(W, H);
    // Only the fraction of the phase counts, so 1.25 and −0.75 both act as 0.25. Every sine and
    // cosine below takes p plus a constant, which makes the motion repeat without a jump when the
    // phase passes a whole number.
    const float p = 2.0f * std::numbers::pi_v<float> * (phase - std::floor(phase));
    const float w1 = 0.5f + 0.5f * std::sin(p + 0.35f);
    const float w2 = 0.5f + 0.5f * std::sin(p + std::numbers::pi_v<float>);
    const float w3 = 0.5f + 0.5f * std::sin(p + 1.85f);
    auto faded = [](KernelColor c, float opacity) {
        // Alpha is scaled with the colours, which keeps them premultiplied as the screen blend
        // expects.
        return KernelColor{c.r * opacity, c.g * opacity, c.b * opacity, c.a * opacity};
    };
    AnimatedGradientLayers L;
    L.x0 = (0.06f + 0.08f * std::sin(p)) * W;
    L.y0 = 0.02f * H;
    // The axis is stored as start and extent, so x0 must be set first. For W = 1000 and p = 0, x0
    // is 60 and dx is 960 − 60 = 900.
    L.dx = 0.96f * W - L.x0;
    L.dy = (0.98f - 0.08f * std::cos(p)) * H - L.y0;
    L.start = start;
    L.end = end;
    // The opacity swings between 0.4 and 0.7 as w1 goes from 0 to 1. Radii follow the longer side,
    // centres each their own axis.
    L.glows[0] = {(0.22f + 0.14f * std::sin(p)) * W, (0.3f + 0.11f * std::cos(p)) * H, 0.58f * R,
                  faded(start, 0.4f + 0.3f * w1)};
    L.glows[1] = {(0.78f + 0.12f * std::sin(p + 1.7f)) * W, (0.7f + 0.13f * std::cos(p + 1.1f)) * H,
                  0.62f * R, faded(end, 0.36f + 0.28f * w2)};
    L.glows[2] = {(0.5f + 0.1f * std::sin(p + 3.2f)) * W, (0.52f + 0.1f * std::cos(p + 2.4f)) * H,
                  0.48f * R, faded({1, 1, 1, 1}, 0.08f + 0.1f * w3)};
    // animatedGradientRow divides by the radius, so it must not reach zero, even for an empty
    // frame.
    for (AnimatedGradientGlow& glow : L.glows) glow.radius = std::max(glow.radius, 1.0f);
    return L;
}

void backgroundRow(const ZoomCompositeSetup& s, int y, int x0, int x1, KernelRowScratch& row) {
    const float py = static_cast<float>(y) + 0.5f;
    // A wallpaper style takes precedence over whatever backgroundMode says.
    if (s.wallpaperStyle != 0) {
        wallpaperRow(s, py, x0, x1, row);
        return;
    }
    switch (s.backgroundMode) {
        case 1:
            gradientRow(s, py, x0, x1, row);
            return;
        case 3:
            animatedGradientRow(s, py, x0, x1, row);
            return;
        case 2:
            // Without a picture this mode ends in the solid fill below, as unlisted modes do, so
            // the row is always painted.
            if (s.backgroundImage) {
                imageRow(s, y, x0, x1, row);
                return;
            }
            break;
        default:
            break;
    }
    std::fill(row.r.data() + x0, row.r.data() + x1, s.solid.r);
    std::fill(row.g.data() + x0, row.g.data() + x1, s.solid.g);
    std::fill(row.b.data() + x0, row.b.data() + x1, s.solid.b);
    std::fill(row.a.data() + x0, row.a.data() + x1, s.solid.a);
}

}  // namespace vexelo::compositor_kernels
