#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"

namespace vexelo {
namespace overlay_gaussian_blur_tests {

using overlay_test_support::pixelAt;

// A buffer with an opaque premultiplied square of half-bright red at (left, top).
PixelBuffer squareAt(int left, int top, int side) {
    PixelBuffer buffer(64, 48);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            std::uint8_t* p = buffer.row(y) + 4 * x;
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
    EXPECT_NEAR(alphaSum(buffer), before, before * 0.01);
    EXPECT_LT(pixelAt(buffer, 31, 23).a, 255);
    EXPECT_GT(pixelAt(buffer, 31, 23).a, 200);
    EXPECT_GT(pixelAt(buffer, 25, 23).a, 0);  // three pixels left of the square
    EXPECT_EQ(pixelAt(buffer, 25, 23).a, pixelAt(buffer, 38, 23).a);
    EXPECT_EQ(pixelAt(buffer, 31, 17).a, pixelAt(buffer, 31, 30).a);
    EXPECT_EQ(pixelAt(buffer, 10, 23).a, 0);  // beyond three deviations
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const auto p = pixelAt(buffer, x, y);
            ASSERT_LE(p.r, p.a);
            ASSERT_EQ(p.g, 0);
        }
}

TEST(OverlayGaussianBlur, CutsOffAtTheEdgesAndIgnoresNoRadius) {
    PixelBuffer corner = squareAt(0, 0, 6);
    const long before = alphaSum(corner);
    blurPremultipliedBGRA(corner.data(), corner.width(), corner.height(), corner.bytesPerRow(), 3);
    EXPECT_LT(alphaSum(corner), before * 0.7);

    for (double radius : {0.0, -1.0, std::nan("")}) {
        PixelBuffer buffer = squareAt(10, 10, 4);
        const PixelBuffer original = buffer.clone();
        blurPremultipliedBGRA(buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow(),
                              radius);
        for (int y = 0; y < buffer.height(); ++y)
            ASSERT_EQ(std::memcmp(buffer.row(y), original.row(y), 4 * buffer.width()), 0);
    }
}

}  // namespace overlay_gaussian_blur_tests
}  // namespace vexelo
