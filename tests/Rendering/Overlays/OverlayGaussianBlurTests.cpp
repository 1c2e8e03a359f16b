/*
 * Tests the in-place Gaussian blur of premultiplied BGRA pixels. Small squares show that it
 * spreads evenly, keeps the total alpha away from the edges and loses what spills over them. A
 * tall patterned picture is compared with a slow reference written in doubles, to show that
 * splitting the work leaves no seams. A radius that is zero, negative or not a number must leave
 * the pixels untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"

namespace vexelo {
namespace overlay_gaussian_blur_tests {

using overlay_test_support::pixelAt;

// A buffer with an opaque premultiplied square of half-bright red at (left, top).
PixelBuffer squareAt(int left, int top, int side) {
    // The tests rely on the pixels outside the square being zero.
    PixelBuffer buffer(64, 48);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            std::uint8_t* p = buffer.row(y) + 4 * x;
            // Bytes run blue, green, red, alpha, so this is red at half strength under full alpha.
            p[2] = 128;
            p[3] = 255;
        }
    return buffer;
}

long alphaSum(const PixelBuffer& buffer) {
    long sum = 0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) sum += pixelAt(buffer, x, y).a;
    return sum;
}

TEST(OverlayGaussianBlur, SpreadsSymmetricallyAndKeepsTheTotal) {
    PixelBuffer buffer = squareAt(28, 20, 8);
    const long before = alphaSum(buffer);
    blurPremultipliedBGRA(buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow(), 2);
    // The square is 20 pixels or more from each edge, well past the blur's reach, so nothing is
    // cut off. The one percent covers rounding to whole bytes: 64 × 255 = 16320, give or take 163.
    EXPECT_NEAR(alphaSum(buffer), before, before * 0.01);
    EXPECT_LT(pixelAt(buffer, 31, 23).a, 255);
    EXPECT_GT(pixelAt(buffer, 31, 23).a, 200);
    EXPECT_GT(pixelAt(buffer, 25, 23).a, 0);  // three pixels left of the square
    // The square covers x 28…35 and y 20…27, so 25 and 38 both lie three pixels outside it. So do
    // rows 17 and 30, checked next.
    EXPECT_EQ(pixelAt(buffer, 25, 23).a, pixelAt(buffer, 38, 23).a);
    EXPECT_EQ(pixelAt(buffer, 31, 17).a, pixelAt(buffer, 31, 30).a);
    EXPECT_EQ(pixelAt(buffer, 10, 23).a, 0);  // beyond three deviations
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const auto p = pixelAt(buffer, x, y);
            // Premultiplied colour may never exceed its alpha, and rounding the channels
            // separately could break that. Green stays zero as long as the channels aren't mixed.
            ASSERT_LE(p.r, p.a);
            ASSERT_EQ(p.g, 0);
        }
}

// The blur written plainly in doubles over the whole picture, zero outside it.
std::vector<double> referenceBlur(const PixelBuffer& buffer, double sigma) {
    // The kernel stops at three deviations: a sigma of 5 reaches 15 pixels each way and has 31
    // weights.
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> weights;
    double total = 0;
    for (int i = -reach; i <= reach; ++i) {
        weights.push_back(std::exp(-(i * i) / (2 * sigma * sigma)));
        total += weights.back();
    }
    // Makes the weights add up to 1. They are not rescaled near an edge, so pixels there lose
    // whatever falls outside.
    for (double& w : weights) w /= total;
    const int width = buffer.width(), height = buffer.height();
    std::vector<double> across(static_cast<std::size_t>(width * height * 4), 0.0);
    std::vector<double> out(across.size(), 0.0);
    // Blurs along rows first and then down columns. A Gaussian separates this way, so each value
    // takes 2 × 31 products and not 31 × 31.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (x + i >= 0 && x + i < width)
                    for (int c = 0; c < 4; ++c)
                        across[(y * width + x) * 4 + c] +=
                            weights[i + reach] * buffer.row(y)[4 * (x + i) + c];
    for (int y = 0; y < height; ++y)
        for (int i = -reach; i <= reach; ++i)
            if (y + i >= 0 && y + i < height)
                for (int j = 0; j < width * 4; ++j)
                    out[y * width * 4 + j] += weights[i + reach] * across[(y + i) * width * 4 + j];
    return out;
}

// Tall pictures are blurred in bands of rows on several threads; the bands must not show.
TEST(OverlayGaussianBlur, MatchesAPlainBlurAcrossItsBands) {
    PixelBuffer buffer(64, 600);
    // The pattern comes within 15 pixels of all four edges, so the comparison covers the cut-off
    // there as well.
    for (int y = 3; y < 590; ++y)
        for (int x = 10; x < 50; ++x) {
            std::uint8_t* p = buffer.row(y) + 4 * x;
            // Alpha changes by 7 per column and 13 per row, wrapping at 256, so a row read from
            // the wrong place would show. At (10, 3) it is 70 + 39 = 109, with green at 54.
            p[3] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
            p[1] = p[3] / 2;
        }
    // Must be computed before the call below, which overwrites its input.
    const std::vector<double> expected = referenceBlur(buffer, 5);
    blurPremultipliedBGRA(buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow(), 5);
    for (int y = 0; y < buffer.height(); ++y)
        for (int j = 0; j < 4 * buffer.width(); ++j)
            ASSERT_NEAR(buffer.row(y)[j], expected[y * buffer.width() * 4 + j], 1)
                << "row " << y << ", byte " << j;
}

TEST(OverlayGaussianBlur, CutsOffAtTheEdgesAndIgnoresNoRadius) {
    PixelBuffer corner = squareAt(0, 0, 6);
    const long before = alphaSum(corner);
    blurPremultipliedBGRA(corner.data(), corner.width(), corner.height(), corner.bytesPerRow(), 3);
    // In the corner the square spreads over two edges, and that share must be lost, not folded
    // back into the picture.
    EXPECT_LT(alphaSum(corner), before * 0.7);

    // NaN fails every ordered comparison, so a simple test for radius <= 0 would let it through.
    for (double radius : {0.0, -1.0, std::nan("")}) {
        PixelBuffer buffer = squareAt(10, 10, 4);
        const PixelBuffer original = buffer.clone();
        blurPremultipliedBGRA(buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow(),
                              radius);
        // Compares row by row over the visible bytes only, since a row may take up more memory
        // than four bytes per pixel.
        for (int y = 0; y < buffer.height(); ++y)
            ASSERT_EQ(std::memcmp(buffer.row(y), original.row(y), 4 * buffer.width()), 0);
    }
}

}  // namespace overlay_gaussian_blur_tests
}  // namespace vexelo
