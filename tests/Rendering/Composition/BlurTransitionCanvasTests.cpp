/*
 * Checks the canvas a blur transition starts from: a source picture scaled into a content
 * rectangle, clipped to rounded corners and then blurred over a transparent surround. A plain red
 * source lets the alpha channel alone tell where the picture landed. The same geometry is drawn
 * sharp, rounded and blurred, so a difference comes from one setting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Vexelo/Rendering/Composition/BlurTransitionCanvas.h"

namespace vexelo {
namespace blur_transition_canvas_tests {

// Opaque red, premultiplied BGRA.
PixelBuffer redPicture(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = 0;
            row[4 * x + 1] = 0;
            row[4 * x + 2] = 255;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

// Alpha is the fourth byte of a BGRA pixel.
int alphaAt(const PixelBuffer& picture, int x, int y) {
    return picture.row(y)[4 * x + 3];
}

TEST(BlurTransitionCanvas, SourceDrawnIntoTheContentRectThenBlurred) {
    const PixelBuffer source = redPicture(64, 32);
    // Covers x 50 to 150 and y 20 to 70, with the 2:1 shape of the source.
    const CanvasRect content{50, 20, 100, 50};

    const auto sharp = makeBlurTransitionCanvas(source, 200, 100, content, 0, 0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->width(), 200);
    EXPECT_EQ(sharp->height(), 100);
    // The canvas needs pixels of its own even when no blur is asked for.
    EXPECT_FALSE(sharp->sharesPixelsWith(source));
    EXPECT_EQ(alphaAt(*sharp, 100, 45), 255) << "inside";
    EXPECT_EQ(sharp->row(45)[4 * 100 + 2], 255) << "red scaled up";
    // Row 21 is covered only if y counts from the top; counted from the bottom, the content would
    // fill rows 30 to 79.
    EXPECT_EQ(alphaAt(*sharp, 51, 21), 255) << "square corner";
    EXPECT_EQ(alphaAt(*sharp, 45, 45), 0) << "left of the content";
    EXPECT_EQ(alphaAt(*sharp, 100, 15), 0) << "above the content: top-left origin";

    const auto rounded = makeBlurTransitionCanvas(source, 200, 100, content, 20, 0);
    ASSERT_TRUE(rounded);
    // The corner's circle has its centre at (70, 40), and this pixel lies about 26 away, beyond
    // the radius of 20.
    EXPECT_EQ(alphaAt(*rounded, 51, 21), 0) << "clipped by the rounded corner";
    EXPECT_EQ(alphaAt(*rounded, 100, 45), 255);

    const auto blurred = makeBlurTransitionCanvas(source, 200, 100, content, 0, 6);
    ASSERT_TRUE(blurred);
    // Three pixels outside the left edge at x = 50, within reach of a blur of 6.
    EXPECT_GT(alphaAt(*blurred, 47, 45), 0) << "spread past the edge";
    EXPECT_LT(alphaAt(*blurred, 50, 45), 255) << "edge softened";
    EXPECT_GT(alphaAt(*blurred, 100, 45), 250) << "the middle stays";
    EXPECT_EQ(alphaAt(*blurred, 0, 0), 0) << "far away";
}

TEST(BlurTransitionCanvas, NothingWithoutAPicture) {
    const PixelBuffer source = redPicture(8, 8);
    // A zero width or an empty source yields no canvas, whereas bad geometry below still yields
    // one of the requested size.
    EXPECT_FALSE(makeBlurTransitionCanvas(source, 0, 10, {0, 0, 8, 8}, 0, 2));
    EXPECT_FALSE(makeBlurTransitionCanvas(PixelBuffer(), 10, 10, {0, 0, 8, 8}, 0, 2));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto odd = makeBlurTransitionCanvas(source, 16, 16, {nan, 0, 8, 8}, nan, nan);
    ASSERT_TRUE(odd) << "non-finite geometry draws nothing rather than failing";
    EXPECT_EQ(odd->width(), 16);
}

}  // namespace blur_transition_canvas_tests
}  // namespace vexelo
