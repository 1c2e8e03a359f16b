/*
 * Paints a liquid ripple as a pure function of position, seed and phase. liquidRippleEffect bends
 * the point, sums three fading rings around seeded centres and turns the sum into a blend of the
 * first three colours, with the fourth added as a highlight. liquidRippleImage calls it once for
 * each grid cell and packs the results into opaque pixels.
 */
#include "Vexelo/Rendering/Views/LiquidRippleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vexelo {

namespace {

// Rounding down also folds negatives into the range from 0: -0.25 becomes 0.75.
float rippleFract(float x) {
    return x - std::floor(x);
}

float rippleSmoothstep(float lo, float hi, float x) {
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

LiquidRippleColor rippleMix(const LiquidRippleColor& a, const LiquidRippleColor& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

LiquidRippleColor liquidRippleEffect(double x, double y, std::array<float, 2> size, float seed,
                                     float phase, const std::array<LiquidRippleColor, 4>& colors) {
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    // At least one point each way, so the divisions below never meet zero.
    const float w = std::max(size[0], 1.0f);
    const float h = std::max(size[1], 1.0f);
    const float aspect = w / h;
    const float v = static_cast<float>(y) / h;
    // Height-normalised, centred, so rings stay round at any aspect.
    float px = (static_cast<float>(x) / w - 0.5f) * aspect;
    float py = v - 0.5f;
    const float time = twoPi * phase;
    // A slow flow bends the rings like a liquid surface.
    const float bentX = px + 0.06f * std::sin(3.1f * py + time + 0.37f * seed);
    const float bentY = py + 0.06f * std::cos(2.7f * px - time + 0.23f * seed);
    // Replaced only now, because both bends read the unbent px and py.
    px = bentX;
    py = bentY;

    float wave = 0;
    float crest = 0;
    constexpr float frequencies[3] = {23, 17, 29};
    // Whole multiples keep the motion periodic: a phase step of 1 moves the rings by full turns,
    // so phases 0 and 1 match up to rounding.
    constexpr float speeds[3] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        // Where each ring starts follows the seed.
        const float cx =
            (rippleFract(std::sin((k * 17.3f + seed) * 12.9898f) * 43758.5453f) - 0.5f) * 0.9f *
            aspect;
        const float cy =
            (rippleFract(std::sin((k * 31.7f + seed) * 78.233f) * 43758.5453f) - 0.5f) * 0.9f;
        const float d = std::hypot(px - cx, py - cy);
        // Each ring fades with distance, to about a fifth at one height from its centre.
        const float ring = std::sin(d * frequencies[k] - time * speeds[k]) * std::exp(-1.6f * d);
        wave += ring;
        crest = std::max(crest, ring);
    }
    // Still liquid, wave = 0, sits at 0.5; a sum of about 1.56 reaches the upper limit.
    const float s = std::clamp(0.5f + 0.32f * wave, 0.0f, 1.0f);
    LiquidRippleColor color =
        rippleMix(colors[0], colors[1], rippleSmoothstep(0, 1, 0.25f + 0.45f * s + 0.3f * (1 - v)));
    // The third colour enters once the wave passes 0.25 and covers at most 55 percent.
    color = rippleMix(color, colors[2], 0.55f * rippleSmoothstep(0.58f, 0.92f, s));
    // The eighth power keeps the highlight to sharp crests: 1 gives 0.4, while 0.5 gives under
    // 0.002.
    const float highlight = 0.4f * std::pow(std::max(0.0f, crest), 8.0f);
    color.r = std::clamp(color.r + colors[3].r * highlight, 0.0f, 1.0f);
    color.g = std::clamp(color.g + colors[3].g * highlight, 0.0f, 1.0f);
    color.b = std::clamp(color.b + colors[3].b * highlight, 0.0f, 1.0f);
    color.a = 1;
    return color;
}

QImage liquidRippleImage(const QSize& gridSize, const QSizeF& size, float seed, float phase,
                         const std::array<LiquidRippleColor, 4>& colors) {
    QImage image(gridSize, QImage::Format_ARGB32_Premultiplied);
    // An empty grid yields a null image, so this must come before the divisions by the grid size.
    if (image.isNull()) return image;
    const std::array<float, 2> layerSize{static_cast<float>(size.width()),
                                         static_cast<float>(size.height())};
    const double stepX = size.width() / gridSize.width();
    const double stepY = size.height() / gridSize.height();
    auto channel = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 255)); };
    for (int j = 0; j < gridSize.height(); ++j) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(j));
        for (int i = 0; i < gridSize.width(); ++i) {
            // Cells are sampled at their centres: 100 columns over a width of 400 step by 4,
            // starting at 2.
            const LiquidRippleColor c = liquidRippleEffect((i + 0.5) * stepX, (j + 0.5) * stepY,
                                                           layerSize, seed, phase, colors);
            // Full alpha makes premultiplied and plain values equal. The channels must lie in 0…1,
            // or a value would spill into its neighbour's bits; the clamps in liquidRippleEffect
            // ensure that for finite colours.
            line[i] = 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
        }
    }
    return image;
}

}  // namespace vexelo
