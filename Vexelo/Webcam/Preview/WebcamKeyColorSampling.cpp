/*
 * Turns camera pixels into a key colour in two ways, and computes the visible rectangle of a
 * cropped picture. Both colour paths read pixels through straightColorAt, which undoes the alpha
 * premultiplication. The automatic one then filters border pixels for green, sorts them by hue
 * into buckets and averages the fullest. The functions keep no state, and those that pick a colour
 * return none when the input gives no usable answer.
 */
#include "Vexelo/Webcam/Preview/WebcamKeyColorSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

namespace {

struct SampledColor {
    double r = 0;
    double g = 0;
    double b = 0;
};

// Straight colour of one premultiplied BGRA pixel, components 0 … 1.
SampledColor straightColorAt(const PixelBuffer& image, int x, int y) {
    const std::uint8_t* pixel = image.row(y) + static_cast<std::size_t>(x) * 4;
    const double alpha = pixel[3];
    // A fully transparent pixel has no colour to recover and would divide by zero, so it reads as
    // black.
    if (alpha <= 0) return {};
    // Premultiplied 64 under alpha 128 gives 0.5. The cap holds a component that is larger than
    // its alpha.
    const auto component = [alpha](std::uint8_t value) { return std::min(1.0, value / alpha); };
    return {component(pixel[2]), component(pixel[1]), component(pixel[0])};
}

// Hue (0 … 1) and saturation of the hue-saturation-brightness model.
void hueAndSaturation(const SampledColor& c, double& hue, double& saturation) {
    const double maximum = std::max({c.r, c.g, c.b});
    const double minimum = std::min({c.r, c.g, c.b});
    const double chroma = maximum - minimum;
    saturation = maximum > 0 ? chroma / maximum : 0;
    if (chroma <= 0) {
        hue = 0;
        return;
    }
    // Hue counted in sixths of the colour circle, starting from the strongest component. Adding 6
    // before fmod keeps reds that lean to blue positive: (1, 0, 0.5) gives 5.5, not -0.5.
    double sixths = 0;
    if (maximum == c.r)
        sixths = std::fmod((c.g - c.b) / chroma + 6, 6);
    else if (maximum == c.g)
        sixths = (c.b - c.r) / chroma + 2;
    else
        sixths = (c.r - c.g) / chroma + 4;
    hue = sixths / 6;
}

}  // namespace

std::optional<TimelineRGBAColor> sampleKeyColor(const PixelBuffer& image, CanvasPoint point,
                                                CanvasSize bounds) {
    // Written as a negated comparison so that NaN bounds are turned away too.
    if (image.isEmpty() || !(bounds.width > 0) || !(bounds.height > 0)) return std::nullopt;
    const double nx = std::clamp(point.x / bounds.width, 0.0, 1.0);
    const double ny = std::clamp(point.y / bounds.height, 0.0, 1.0);
    // std::clamp lets NaN through, and converting NaN to int is undefined, so the check has to
    // come before the pixel index is computed.
    if (std::isnan(nx) || std::isnan(ny)) return std::nullopt;
    // The far edge maps to the width itself and is pulled back to the last column: in a 1920 pixel
    // picture, 0.5 gives column 960 and 1.0 gives 1919.
    const int x =
        std::clamp(static_cast<int>(std::floor(nx * image.width())), 0, image.width() - 1);
    const int y =
        std::clamp(static_cast<int>(std::floor(ny * image.height())), 0, image.height() - 1);
    const SampledColor color = straightColorAt(image, x, y);
    return TimelineRGBAColor{color.r, color.g, color.b, 1};
}

std::optional<TimelineRGBAColor> autoDetectKeyColor(const PixelBuffer& image) {
    if (image.isEmpty()) return std::nullopt;
    const int width = image.width();
    const int height = image.height();
    if (width < 9 || height < 9) return std::nullopt;
    const int shorter = std::min(width, height);
    // Keeps about 80 samples or more along the shorter side of larger pictures: 1080 gives a step
    // of 13. Small ones use 2, as the division could reach 0.
    const int step = shorter <= 239 ? 2 : shorter / 80;
    const int marginX = width / 5;
    const int marginY = height / 5;

    std::array<std::vector<SampledColor>, 24> buckets;
    for (int y = 0; y < height; y += step) {
        for (int x = 0; x < width; x += step) {
            const bool border =
                x < marginX || x >= width - marginX || y < marginY || y >= height - marginY;
            if (!border) continue;
            const SampledColor c = straightColorAt(image, x, y);
            double hue = 0;
            double saturation = 0;
            hueAndSaturation(c, hue, saturation);
            // Dark and greyish pixels have an unreliable hue. (0.5, 0.6, 0.5) fails with a
            // saturation of 0.17, while (0.2, 0.8, 0.4) passes.
            const bool clearlyGreen = std::max({c.r, c.g, c.b}) > 0.12 && saturation > 0.22 &&
                                      c.g - std::max(c.r, c.b) > 0.06 && c.r < c.g && c.g > c.b;
            if (!clearlyGreen) continue;
            // Each bucket spans 15 degrees of hue; (0.2, 0.8, 0.4) has hue 0.389 and lands in
            // bucket 9.
            buckets[std::clamp(static_cast<int>(hue * 24), 0, 23)].push_back(c);
        }
    }
    // The fullest bucket; the lowest index wins a tie.
    const auto best =
        std::max_element(buckets.begin(), buckets.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
    // Also covers a picture without any green, where the fullest bucket is empty, so the division
    // below never sees a count of 0.
    if (best->size() < 8) return std::nullopt;
    SampledColor sum;
    for (const SampledColor& c : *best) {
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
    }
    const double count = static_cast<double>(best->size());
    return TimelineRGBAColor{sum.r / count, sum.g / count, sum.b / count, 1};
}

CanvasRect webcamCropMask(CanvasSize size, const TimelineWebcamCropInsets& crop) {
    const double width = std::max(1.0, size.width);
    const double height = std::max(1.0, size.height);
    // A NaN inset counts as no crop.
    const auto held = [](double inset) { return clampedNaNTo(inset, 0.0, 0.45, 0.0); };
    const double left = held(crop.left);
    const double top = held(crop.top);
    const double right = held(crop.right);
    const double bottom = held(crop.bottom);
    // With both insets at 0.45 a tenth remains, and the maximum absorbs rounding just below it.
    // For a width of 1000, left 0.2 and right 0.1 give x 200 and width 700.
    return {width * left, height * top, width * std::max(0.1, 1 - left - right),
            height * std::max(0.1, 1 - top - bottom)};
}

}  // namespace vexelo
