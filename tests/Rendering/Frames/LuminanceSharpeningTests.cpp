/*
 * Paints small synthetic pictures, sharpens them into a second buffer of the same size and
 * compares single pixels with the source. The pictures vary only from column to column, so the
 * expected change follows from a one-dimensional kernel. Together the tests pin down the
 * sharpening's reach, its strength, its limits at black and at alpha, and its refusal of a
 * mismatched destination.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "Vexelo/Rendering/Frames/LuminanceSharpening.h"

namespace vexelo {
namespace luminance_sharpening_tests {

// Channels are held as int, so subtracting two pixels gives a signed change.
struct Bgra {
    int b, g, r, a;
};

// Calls colour once for each pixel. Its channels must lie in 0 to 255, because the casts to bytes
// would wrap anything else.
PixelBuffer paint(int width, int height, const std::function<Bgra(int x, int y)>& colour) {
    PixelBuffer buffer(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgra c = colour(x, y);
            // Pixels are four bytes in the order blue, green, red, alpha. Each row is looked up
            // afresh because padding may follow its last pixel.
            std::uint8_t* p = buffer.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(c.b);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r);
            p[3] = static_cast<std::uint8_t>(c.a);
        }
    return buffer;
}

Bgra at(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

constexpr LuminanceSharpening textClarity{0.22, 0.55};

TEST(LuminanceSharpeningTests, FlatAreasStayAndEdgesGainContrastWithoutChangingColour) {
    // A dark bluish left half and a light orange right half, tall enough to run in bands.
    const PixelBuffer source = paint(16, 200, [](int x, int) {
        return x < 8 ? Bgra{90, 40, 30, 255} : Bgra{60, 170, 230, 255};
    });
    PixelBuffer sharpened(16, 200);
    sharpenLuminance(source, sharpened, textClarity);

    for (int y : {0, 100, 199}) {
        SCOPED_TRACE(y);
        // These columns lie at least five pixels from the nearest one of the other colour, beyond
        // the kernel's reach. Columns 0 and 15 also show that the picture's border does not count
        // as an edge.
        for (int x : {0, 3, 12, 15}) {
            const Bgra s = at(source, x, y), o = at(sharpened, x, y);
            EXPECT_EQ(o.b, s.b);
            EXPECT_EQ(o.g, s.g);
            EXPECT_EQ(o.r, s.r);
        }
        const Bgra darkSource = at(source, 7, y), dark = at(sharpened, 7, y);
        const Bgra lightSource = at(source, 8, y), light = at(sharpened, 8, y);
        // Every channel moves by the same luminance detail, away from the other side.
        const int darkDelta = dark.g - darkSource.g;
        const int lightDelta = light.g - lightSource.g;
        EXPECT_LT(darkDelta, -2);
        EXPECT_GT(lightDelta, 2);
        // One shared delta keeps the differences between channels, and so the tint. The tolerance
        // of 1 allows for rounding in each channel.
        EXPECT_NEAR(dark.b - darkSource.b, darkDelta, 1);
        EXPECT_NEAR(dark.r - darkSource.r, darkDelta, 1);
        EXPECT_NEAR(light.b - lightSource.b, lightDelta, 1);
        EXPECT_NEAR(light.r - lightSource.r, lightDelta, 1);
        EXPECT_EQ(light.a, 255);
    }
}

TEST(LuminanceSharpeningTests, TheDetailFollowsTheGaussianOfTheRadius) {
    // One bright column on black: the column keeps its value plus amount × (1 − centre tap)
    // of its luminance, and its neighbours lose amount × side tap of it.
    const PixelBuffer source = paint(9, 3, [](int x, int) {
        return x == 4 ? Bgra{100, 100, 100, 255} : Bgra{0, 0, 0, 255};
    });
    PixelBuffer sharpened(9, 3);
    sharpenLuminance(source, sharpened, {0.5, 0.55});
    // Taps for σ 0.55 over ±2: e^(-k²/(2σ²)) normalised.
    const double w1 = std::exp(-1 / (2 * 0.55 * 0.55));
    const double w2 = std::exp(-4 / (2 * 0.55 * 0.55));
    const double centre = 1 / (1 + 2 * w1 + 2 * w2);
    // With these taps centre is about 0.722, so the column rises from 100 to about 113.9.
    EXPECT_NEAR(at(sharpened, 4, 1).g, 100 + 0.5 * 100 * (1 - centre), 1);
    // The side tap is about 0.138, so the unclamped result would be near -6.9.
    EXPECT_EQ(at(sharpened, 3, 1).g, 0);  // clamped at black
}

TEST(LuminanceSharpeningTests, PremultipliedColourStaysWithinAlphaAndNoSharpnessCopies) {
    const PixelBuffer source = paint(8, 4, [](int x, int) {
        return x < 4 ? Bgra{10, 10, 10, 128} : Bgra{120, 120, 120, 128};
    });
    PixelBuffer sharpened(8, 4);
    // An amount of 2 at σ 1 is strong enough to overshoot: the detail at column 4 is about 33,
    // which would lift 120 to about 186.
    sharpenLuminance(source, sharpened, {2.0, 1.0});
    for (int x = 0; x < 8; ++x) {
        const Bgra o = at(sharpened, x, 2);
        // In premultiplied pixels a colour channel may not exceed alpha, so the ceiling here is
        // 128 and not 255.
        EXPECT_LE(o.g, 128) << x;
        EXPECT_EQ(o.a, 128);
    }
    EXPECT_EQ(at(sharpened, 4, 2).g, 128);

    PixelBuffer copied(8, 4);
    // With an amount of 0 the destination must still be filled, not left as it was.
    sharpenLuminance(source, copied, {0, 0.55});
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(copied, x, 1).g, at(source, x, 1).g);
    PixelBuffer wrongSize(4, 4);
    EXPECT_THROW(sharpenLuminance(source, wrongSize, textClarity), std::invalid_argument);
}

}  // namespace luminance_sharpening_tests
}  // namespace vexelo
