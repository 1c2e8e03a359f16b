/*
 * Builds the lookup tables for green-screen keying, with one RGBA float entry for each colour of
 * an n x n x n grid. The clamped settings reduce the key colour to a hue, a saturation and a
 * dominant channel. Each grid colour is scored by its distance from the key, and a smooth ramp
 * turns the score into alpha, 0 near the key and 1 well away from it. Mask tables store that
 * alpha; despill tables store the colour with its dominant channel lowered where alpha is low.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {

namespace {

enum class DominantChannel { red, green, blue };

struct ColorMeasures {
    float hue = 0;
    float saturation = 0;
};

ColorMeasures colorMeasures(float r, float g, float b) {
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    const float chroma = maximum - minimum;
    ColorMeasures m;
    // Greys keep hue 0, the same as pure red, so only saturation tells the two apart.
    if (chroma > 0.0001f) {
        float h = 0;
        if (maximum == r)
            h = std::fmod((g - b) / chroma, 6.0f);
        else if (maximum == g)
            h = (b - r) / chroma + 2.0f;
        else
            h = (r - g) / chroma + 4.0f;
        h /= 6.0f;
        // fmod keeps the sign of its dividend, so hues between magenta and red come out negative:
        // (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps to 0.917.
        if (h < 0) h += 1.0f;
        m.hue = h;
    }
    m.saturation = maximum > 0.0001f ? chroma / maximum : 0.0f;
    return m;
}

// The dominant channel's value, and the larger of the other two.
inline float dominantValue(DominantChannel d, float r, float g, float b) {
    return d == DominantChannel::green ? g : d == DominantChannel::blue ? b : r;
}
inline float largestOther(DominantChannel d, float r, float g, float b) {
    return d == DominantChannel::green  ? std::max(r, b)
           : d == DominantChannel::blue ? std::max(r, g)
                                        : std::max(g, b);
}

float clampedFloat(double v, double lower, double upper) {
    return static_cast<float>(std::clamp(v, lower, upper));
}

}  // namespace

std::vector<float> WebcamSegmentationProcessor::makeChromaCubeData(
    const TimelineGreenScreenSettings& settings, std::int64_t dimension,
    ChromaCubeCacheKey::Kind kind) {
    if (dimension <= 0) return {};
    // NaN settings fall to the bottom of their range rather than poisoning every entry.
    const auto clampedOrLower = [](double v, double lower, double upper) {
        return std::isnan(v) ? static_cast<float>(lower) : clampedFloat(v, lower, upper);
    };
    const float kr = clampedOrLower(settings.keyColor.r, 0, 1);
    const float kg = clampedOrLower(settings.keyColor.g, 0, 1);
    const float kb = clampedOrLower(settings.keyColor.b, 0, 1);
    const float s = clampedOrLower(settings.strength, 0, 1);
    const float t = clampedOrLower(settings.tolerance, 0.02, 0.8);
    const float e = std::isnan(settings.edgeSoftness)
                        ? 0.005f
                        : static_cast<float>(std::max(settings.edgeSoftness, 0.005));
    const float p = clampedOrLower(settings.spillReduction, 0, 1);

    // On a tie green wins over blue and blue over red. A grey key thus counts as green with kd =
    // 0, which switches off the penalty and the bonus below.
    const DominantChannel dominant = (kg >= kr && kg >= kb)   ? DominantChannel::green
                                     : (kb >= kg && kb >= kr) ? DominantChannel::blue
                                                              : DominantChannel::red;
    const ColorMeasures key = colorMeasures(kr, kg, kb);
    const float kd = dominantValue(dominant, kr, kg, kb) - largestOther(dominant, kr, kg, kb);

    // With t = 0.4, s = 0.5 and e = 0.1, inner is 0.1 and soft 0.09, so alpha ramps up between
    // distances 0.01 and 0.19. The minimums keep upper above lower, so the division below never
    // meets zero.
    const float inner = std::clamp(t * (0.14f + 0.22f * s), 0.025f, 0.18f);
    const float soft = std::clamp(e * (0.55f + 0.70f * s), 0.012f, 0.14f);
    const float lower = std::max(0.0f, inner - soft);
    const float upper = inner + soft;
    const float dominanceScale = 0.95f - 0.55f * s;

    const std::int64_t n = dimension;
    std::vector<float> table(static_cast<std::size_t>(n * n * n * 4));
    const auto gridValue = [n](std::int64_t index) {
        return n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    };
    float* out = table.data();
    // Red varies fastest and blue slowest: entry (i, j, k) starts at float 4 * (i + n * (j + n *
    // k)).
    for (std::int64_t k = 0; k < n; ++k) {
        const float b = gridValue(k);
        for (std::int64_t j = 0; j < n; ++j) {
            const float g = gridValue(j);
            for (std::int64_t i = 0; i < n; ++i, out += 4) {
                const float r = gridValue(i);
                const ColorMeasures m = colorMeasures(r, g, b);
                const float pd = dominantValue(dominant, r, g, b) - largestOther(dominant, r, g, b);
                const float hueDifference = std::abs(m.hue - key.hue);
                // Hue is a circle: 0.95 and 0.05 differ by 0.9 but lie only 0.1 apart.
                const float hueDistance = std::min(hueDifference, 1.0f - hueDifference);
                const float saturationTerm = 0.22f * std::max(0.0f, key.saturation - m.saturation);
                // Hue says little about a nearly grey colour, so below a saturation of 0.16 up to
                // 0.144 is added to keep it out of the key.
                const float greyTerm = 0.9f * std::max(0.0f, 0.16f - m.saturation);
                const float penalty =
                    kd > 0 ? dominanceScale * std::max(0.0f, 0.28f * kd - std::max(0.0f, pd))
                           : 0.0f;
                const float bonus = kd > 0.05f ? 0.08f * std::max(0.0f, pd) : 0.0f;
                const float distance = hueDistance + saturationTerm + greyTerm + penalty - bonus;
                // The bonus can push the distance below zero, hence the inner maximum.
                const float x =
                    std::clamp((std::max(0.0f, distance) - lower) / (upper - lower), 0.0f, 1.0f);
                const float alpha = x * x * (3.0f - 2.0f * x);
                if (kind == ChromaCubeCacheKey::Kind::mask) {
                    out[0] = out[1] = out[2] = alpha;
                } else {
                    // The weight is full only for colours that are wholly keyed and at least as
                    // dominant as the key; at alpha 1 it is 0 and the colour stays as it is.
                    const float w =
                        std::pow(std::max(0.0f, 1.0f - alpha), 1.6f) * p *
                        std::clamp(std::max(0.0f, pd) / std::max(0.0001f, kd), 0.0f, 1.0f);
                    float rgb[3] = {r, g, b};
                    const int index = dominant == DominantChannel::red     ? 0
                                      : dominant == DominantChannel::green ? 1
                                                                           : 2;
                    const float cD = rgb[index];
                    // The minimum means despill can lower the dominant channel but never raise it.
                    const float target = std::min(cD, largestOther(dominant, r, g, b));
                    rgb[index] = cD + (target - cD) * w;
                    out[0] = rgb[0];
                    out[1] = rgb[1];
                    out[2] = rgb[2];
                }
                out[3] = 1.0f;
            }
        }
    }
    return table;
}

}  // namespace vexelo
