/*
 * Tests the pixel helpers behind the webcam preview: choosing a render size, copying and scaling
 * buffers, reading or detecting a key colour, and turning crop insets into a mask. The tests paint
 * small synthetic pictures through one shared helper, pass them to the function under test and
 * compare single pixels or sizes with values worked out by hand. Odd input (NaN, infinity, empty
 * buffers, sizes of zero or less) is tested next to the normal cases, since these functions answer
 * it with a fallback or with no value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"
#include "Vexelo/Webcam/Preview/WebcamKeyColorSampling.h"

namespace vexelo {
namespace preview_webcam_pixels_tests {

// Opaque picture painted pixel by pixel (b, g, r as bytes).
template <class Paint>
PixelBuffer painted(int width, int height, Paint paint) {
    PixelBuffer buffer(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each row is addressed through row(y), so the helper does not assume that rows follow
            // one another without padding.
            std::uint8_t* pixel = buffer.row(y) + x * 4;
            const auto [r, g, b] = paint(x, y);
            pixel[0] = static_cast<std::uint8_t>(b);
            pixel[1] = static_cast<std::uint8_t>(g);
            pixel[2] = static_cast<std::uint8_t>(r);
            pixel[3] = 255;
        }
    return buffer;
}

struct RGB {
    int r, g, b;
};

TEST(PreviewWebcamPixelsTest, PixelSizeBringsTheShorterSideInto540To720) {
    struct Case {
        double width, height, expectedWidth, expectedHeight;
    };
    // 400 × 300 grows by 540 / 300 = 1.8 to 720 × 540, and 2000 × 1000 shrinks by 0.72 to 1440 ×
    // 720. For 333.3 × 1000 the long side comes to 1620.16 and is rounded. A side of 1, NaN or
    // infinity gives the fallback of 960 × 540.
    const std::vector<Case> cases = {
        {960, 540, 960, 540},      {400, 300, 720, 540},     {2000, 1000, 1440, 720},
        {100, 100, 540, 540},      {1, 500, 960, 540},       {NAN, 500, 960, 540},
        {INFINITY, 500, 960, 540}, {333.3, 1000, 540, 1620},
    };
    for (const Case& c : cases) {
        const CanvasSize size = previewWebcamPixelSize(c.width, c.height);
        EXPECT_EQ(size, (CanvasSize{c.expectedWidth, c.expectedHeight}))
            << c.width << "x" << c.height;
    }
}

TEST(PreviewWebcamPixelsTest, CopiesAreIndependentAndEmptyBuffersGiveNone) {
    const PixelBuffer source = painted(37, 5, [](int x, int y) { return RGB{x, y, 7}; });
    const std::optional<PixelBuffer> copy = copyBGRAPixelBuffer(source);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->sharesPixelsWith(source));
    ASSERT_EQ(copy->width(), 37);
    ASSERT_EQ(copy->height(), 5);
    // Compares the 37 × 4 = 148 bytes of pixels in a row and leaves out any padding after them.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(std::memcmp(copy->row(y), source.row(y), 37 * 4), 0) << y;
    EXPECT_FALSE(copyBGRAPixelBuffer(PixelBuffer()));
    EXPECT_FALSE(scaledPixelBuffer(PixelBuffer(), {10, 10}));
}

TEST(PreviewWebcamPixelsTest, ScalingFillsTheSizeAndKeepsTheCentre) {
    // 4:3 into 16:9: the top and bottom eighths are cut off. The source has red bands in its
    // top and bottom 10 % and blue columns at its left and right edges.
    const PixelBuffer source = painted(80, 60, [](int x, int y) {
        if (y < 6 || y >= 54) return RGB{255, 0, 0};
        if (x < 4 || x >= 76) return RGB{0, 0, 255};
        return RGB{0, 200, 0};
    });
    // The size is rounded to 160 × 90. Filling it takes the larger scale, 2 rather than 1.5, which
    // makes 160 × 120; the 30 surplus rows go evenly, 15 at each end. That is 7.5 source rows,
    // more than the 6 of a red band.
    const std::optional<PixelBuffer> scaled = scaledPixelBuffer(source, {160.4, 89.6});
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->width(), 160);
    ASSERT_EQ(scaled->height(), 90);
    const auto redAt = [&](int x, int y) { return scaled->row(y)[x * 4 + 2]; };
    const auto blueAt = [&](int x, int y) { return scaled->row(y)[x * 4 + 0]; };
    // The limits leave room for blending between neighbouring pixels at the edges.
    EXPECT_LT(redAt(80, 0), 30);  // the red band was cut away
    EXPECT_LT(redAt(80, 89), 30);
    EXPECT_GT(blueAt(0, 45), 200);  // the sides are all kept
    EXPECT_GT(blueAt(159, 45), 200);
    EXPECT_GT(scaled->row(45)[80 * 4 + 1], 180);
}

TEST(WebcamKeyColorSamplingTest, EyedropperReadsThePixelUnderThePointClamped) {
    // Red gives the column and green the row, so a sampled colour tells which pixel was read. The
    // largest values, 39 × 6 = 234 and 19 × 12 = 228, still fit a byte.
    const PixelBuffer image = painted(40, 20, [](int x, int y) {
        return RGB{x * 6, y * 12, x == 39 && y == 19 ? 51 : 0};
    });
    struct Case {
        CanvasPoint point;
        int x, y;
    };
    // The view is 400 × 100 points showing the picture stretched.
    const std::vector<Case> cases = {
        {{0, 0}, 0, 0},        {{105, 55}, 10, 11}, {{400, 100}, 39, 19},
        {{1000, 500}, 39, 19}, {{-20, -20}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto color = sampleKeyColor(image, c.point, {400, 100});
        ASSERT_TRUE(color);
        EXPECT_DOUBLE_EQ(color->r, c.x * 6 / 255.0) << c.point.x;
        EXPECT_DOUBLE_EQ(color->g, c.y * 12 / 255.0) << c.point.y;
        EXPECT_DOUBLE_EQ(color->a, 1);
    }
    // Only the last pixel has blue in it: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(sampleKeyColor(image, {400, 100}, {400, 100})->b, 0.2);
    EXPECT_FALSE(sampleKeyColor(image, {1, 1}, {0, 100}));
    EXPECT_FALSE(sampleKeyColor(PixelBuffer(), {1, 1}, {100, 100}));
}

TEST(WebcamKeyColorSamplingTest, DetectionFindsTheGreenOfTheBorder) {
    // A person-coloured centre inside a uniform green border.
    const auto framed = [](RGB border) {
        return painted(320, 180, [border](int x, int y) {
            // The centre runs from 20 % to 80 % of each side, leaving a fifth as border all round.
            const bool centre = x >= 64 && x < 256 && y >= 36 && y < 144;
            return centre ? RGB{200, 150, 120} : border;
        });
    };
    const auto green = autoDetectKeyColor(framed({26, 204, 51}));
    ASSERT_TRUE(green);
    EXPECT_NEAR(green->r, 26 / 255.0, 1e-9);
    EXPECT_NEAR(green->g, 204 / 255.0, 1e-9);
    EXPECT_NEAR(green->b, 51 / 255.0, 1e-9);
    EXPECT_EQ(green->a, 1);

    EXPECT_FALSE(autoDetectKeyColor(framed({128, 128, 128})));  // grey
    EXPECT_FALSE(autoDetectKeyColor(framed({20, 25, 20})));     // too dark, too grey
    // Pure green, but 8 pixels across is too narrow to give a colour; 9 × 9 is enough.
    EXPECT_FALSE(autoDetectKeyColor(painted(8, 100, [](int, int) { return RGB{0, 255, 0}; })));
    EXPECT_TRUE(autoDetectKeyColor(painted(9, 9, [](int, int) { return RGB{0, 255, 0}; })));
}

TEST(WebcamKeyColorSamplingTest, CropMaskKeepsAtLeastATenthOfEachSide) {
    struct Case {
        TimelineWebcamCropInsets crop;
        CanvasRect mask;
    };
    // The insets run left, top, right, bottom as fractions: 0.1 and 0.3 of 200 leave x = 20 and a
    // width of 120. Two halves would leave nothing, so a tenth (20) is kept, centred at x = 90.
    // Negative and NaN insets count as 0.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, {0, 0, 200, 100}},
        {{0.1, 0.2, 0.3, 0.4}, {20, 20, 120, 40}},
        {{0.5, 0, 0.5, 0}, {90, 0, 20, 100}},
        {{-1, NAN, 0, 0}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        const CanvasRect mask = webcamCropMask({200, 100}, c.crop);
        EXPECT_NEAR(mask.x, c.mask.x, 1e-9);
        EXPECT_NEAR(mask.y, c.mask.y, 1e-9);
        EXPECT_NEAR(mask.width, c.mask.width, 1e-9);
        EXPECT_NEAR(mask.height, c.mask.height, 1e-9);
    }
    // A size of zero or less is raised to 1 on each side.
    EXPECT_EQ(webcamCropMask({0, -5}, {}), (CanvasRect{0, 0, 1, 1}));
}

}  // namespace preview_webcam_pixels_tests
}  // namespace vexelo
