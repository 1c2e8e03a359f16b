/*
 * Checks blurs, dilation, scaling, colour matrices, colour cubes and mask blending on small
 * pictures built in memory. Pictures are premultiplied BGRA bytes, and planes hold one float per
 * pixel. One test runs a table of operations through both the openCV and ownLoops kernels and
 * bounds the largest difference between the results; the others compare with values worked out by
 * hand. The fill and pattern helpers make the inputs, and the difference helpers reduce two
 * results to one number to assert on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Vexelo/Rendering/ImageOperations/ColorCube.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo {
namespace image_operations_tests {

// Bytes are stored blue, green, red, alpha. Colour is written as given, so for alpha below 255 the
// caller passes values already multiplied by it, such as 100 for grey 199 at alpha 128.
void fillPixel(PixelBuffer& p, int x, int y, int r, int g, int b, int a = 255) {
    std::uint8_t* px = p.row(y) + x * 4;
    px[0] = static_cast<std::uint8_t>(b);
    px[1] = static_cast<std::uint8_t>(g);
    px[2] = static_cast<std::uint8_t>(r);
    px[3] = static_cast<std::uint8_t>(a);
}

// `c` is the byte's place in the pixel: 0 is blue, 1 green, 2 red and 3 alpha.
int channel(const PixelBuffer& p, int x, int y, int c) {
    return p.row(y)[x * 4 + c];
}

// An opaque picture with gradients, stripes and a few sharp shapes.
PixelBuffer patternPicture(int width, int height) {
    // Red runs 0 to 255 across and blue 0 to 255 down, while green flips between 20 and 220. The
    // divisors need a width and height of at least 2.
    PixelBuffer p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fillPixel(p, x, y, (x * 255) / (width - 1), ((x / 7 + y / 5) % 2) * 200 + 20,
                      (y * 255) / (height - 1));
    return p;
}

ImagePlane patternPlane(int width, int height) {
    ImagePlane p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.row(y)[x] = ((x / 6 + y / 4) % 3 == 0) ? 1.0f : 0.1f * static_cast<float>(y % 5);
    return p;
}

// Over the picture less `margin` pixels at each edge.
int largestDifference(const PixelBuffer& a, const PixelBuffer& b, int margin = 0) {
    // Alpha counts like the colours. The bounds come from `a`, so `b` must be at least as large; a
    // margin that leaves no pixels gives 0.
    int worst = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int i = margin * 4; i < (a.width() - margin) * 4; ++i)
            worst = std::max(worst, std::abs(int(a.row(y)[i]) - int(b.row(y)[i])));
    return worst;
}

float largestDifference(const ImagePlane& a, const ImagePlane& b, int margin = 0) {
    float worst = 0;
    for (int y = margin; y < a.height - margin; ++y)
        for (int x = margin; x < a.width - margin; ++x)
            worst = std::max(worst, std::abs(a.at(x, y) - b.at(x, y)));
    return worst;
}

// The two kernels of each operation compute the same picture.
TEST(ImageOperationsTests, KernelsAgree) {
    const PixelBuffer picture = patternPicture(240, 160);
    const ImagePlane plane = patternPlane(83, 47);
    using K = ImageOperationKernel;
    // Box passes repeat the edge of their own output, which differs from repeating the
    // source's edge once within about three standard deviations of it; so wide blurs are
    // compared inside that margin.
    struct PixelCase {
        std::string name;
        std::function<PixelBuffer(K)> run;
        int tolerance;
        int margin = 0;
    };
    // The wide blur's margin is 3 × 18 = 54 pixels, which leaves 132 × 52 of the picture to
    // compare. The lambdas hold `picture` by reference, so no case may change it.
    const PixelCase pixelCases[] = {
        {"small blur", [&](K k) { return gaussianBlurred(picture, 1.2, k); }, 2},
        {"wide blur", [&](K k) { return gaussianBlurred(picture, 18, k); }, 6, 54},
        {"colour matrix",
         [&](K k) {
             PixelBuffer p = picture.clone();
             applyColorMatrix(p, ColorMatrix::colorControls(0.1, 1.3, 0.4), k);
             return p;
         },
         1},
        {"blend",
         [&](K k) {
             // The ramp runs from -0.2 at the left edge to 1.2 at the right, so the kernels must
             // also agree on mask values outside 0 to 1.
             ImagePlane mask(picture.width(), picture.height());
             for (int y = 0; y < mask.height; ++y)
                 for (int x = 0; x < mask.width; ++x)
                     mask.row(y)[x] = static_cast<float>(x) / (mask.width - 1) * 1.4f - 0.2f;
             PixelBuffer back(picture.width(), picture.height());
             for (int y = 0; y < back.height(); ++y)
                 for (int x = 0; x < back.width(); ++x) fillPixel(back, x, y, 10, 200, 90);
             return blendedWithMask(picture, back, mask, k);
         },
         1},
    };
    for (const auto& c : pixelCases)
        EXPECT_LE(largestDifference(c.run(K::openCV), c.run(K::ownLoops), c.margin), c.tolerance)
            << c.name;

    struct PlaneCase {
        std::string name;
        std::function<ImagePlane(K)> run;
        float tolerance;
        int margin = 0;
    };
    // A tolerance of 0 demands identical floats: a whole-number radius only picks existing values,
    // while radius 2.5 mixes two discs and may round differently.
    const PlaneCase planeCases[] = {
        {"small blur", [&](K k) { return gaussianBlurred(plane, 0.75, k); }, 0.01f},
        {"medium blur", [&](K k) { return gaussianBlurred(plane, 3, k); }, 0.03f, 9},
        {"dilation 1", [&](K k) { return morphologyMaximum(plane, 1, k); }, 0},
        {"dilation 2.5", [&](K k) { return morphologyMaximum(plane, 2.5, k); }, 1e-6f},
        // Different lobes (OpenCV's is 4 wide, ours 3), so only close.
        {"lanczos up", [&](K k) { return lanczosScaled(plane, 200, 130, k); }, 0.12f},
    };
    for (const auto& c : planeCases)
        EXPECT_LE(largestDifference(c.run(K::openCV), c.run(K::ownLoops), c.margin), c.tolerance)
            << c.name;
}

// The radius is the standard deviation, and edges are repeated rather than darkened.
TEST(ImageOperationsTests, GaussianBlurSpreadsByItsRadiusAndKeepsEdges) {
    for (const auto kernel : {ImageOperationKernel::openCV, ImageOperationKernel::ownLoops}) {
        for (const double sigma : {0.75, 3.0, 18.0}) {
            ImagePlane impulse(201, 201, 0);
            impulse.row(100)[100] = 1000;
            const ImagePlane blurred = gaussianBlurred(impulse, sigma, kernel);
            double total = 0, variance = 0;
            // One row through the impulse is enough, since a round Gaussian has the same spread
            // along any line through its centre. Dividing by the row's total cancels the impulse's
            // height, and 100 pixels on each side hold over five standard deviations even at 18.
            for (int x = 0; x < 201; ++x) {
                total += blurred.at(x, 100);
                variance += blurred.at(x, 100) * (x - 100.0) * (x - 100.0);
            }
            EXPECT_NEAR(std::sqrt(variance / total), sigma, 0.08 * sigma + 0.05) << sigma;
        }
        // A standard deviation of 18 reaches past every edge of this picture, so a blur that took
        // outside pixels as black would change the colours.
        PixelBuffer flat(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) fillPixel(flat, x, y, 200, 100, 50);
        EXPECT_EQ(largestDifference(gaussianBlurred(flat, 18, kernel), flat), 0);
    }
    const PixelBuffer picture = patternPicture(20, 20);
    for (const double radius : {0.0, -3.0, std::nan("")})
        EXPECT_EQ(largestDifference(gaussianBlurred(picture, radius), picture), 0) << radius;
}

TEST(ImageOperationsTests, RegionBlurStaysInsideItsRegion) {
    // A white square inside a black frame; the blurred region covers the square and a band of
    // black around it, and is clipped at the frame's right edge.
    PixelBuffer frame(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) fillPixel(frame, x, y, 0, 0, 0);
    for (int y = 15; y < 25; ++y)
        for (int x = 40; x < 50; ++x) fillPixel(frame, x, y, 255, 255, 255);
    const PixelBuffer before = frame.clone();
    // Covers x 35 to 74 and y 10 to 29. The frame ends at x 59, which is why `inside` below has no
    // upper bound for x.
    const PixelRect region{35, 10, 40, 20};
    gaussianBlurRegion(frame, region, 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 35 && y >= 10 && y < 30;
            if (!inside) {
                ASSERT_EQ(channel(frame, x, y, 2), channel(before, x, y, 2)) << x << "," << y;
            }
        }
    EXPECT_GT(channel(frame, 37, 20, 2), 0);         // the square spread into the band
    EXPECT_LT(channel(frame, 45, 20, 2), 255);       // and faded at its centre
    gaussianBlurRegion(frame, {100, 100, 5, 5}, 4);  // outside the frame: nothing happens
}

TEST(ImageOperationsTests, MorphologyMaximumGrowsOverADisc) {
    ImagePlane dot(9, 9, 0);
    dot.row(4)[4] = 1;
    const auto count = [](const ImagePlane& p, float v) {
        return std::count(p.values.begin(), p.values.end(), v);
    };
    // A disc holds the offsets with dx² + dy² ≤ r²: 5 of them for radius 1, and 1 + 4 + 4 + 4 = 13
    // for radius 2. The dot is four pixels from each edge, so nothing is cut off.
    EXPECT_EQ(count(morphologyMaximum(dot, 1), 1.0f), 5);   // a plus
    EXPECT_EQ(count(morphologyMaximum(dot, 2), 1.0f), 13);  // a rounded diamond
    // A fractional radius blends towards the next disc.
    const ImagePlane half = morphologyMaximum(dot, 0.5);
    // Radius 0.5 is halfway between the lone dot and the plus of radius 1. The side neighbour is
    // in the plus only, giving 0.5, and the diagonal one is in neither.
    EXPECT_FLOAT_EQ(half.at(4, 4), 1);
    EXPECT_FLOAT_EQ(half.at(5, 4), 0.5f);
    EXPECT_FLOAT_EQ(half.at(5, 5), 0);
}

TEST(ImageOperationsTests, LanczosScalingKeepsLevelsAndPlacesEdges) {
    for (const auto kernel : {ImageOperationKernel::openCV, ImageOperationKernel::ownLoops}) {
        ImagePlane step(16, 9, 0);
        for (int y = 0; y < 9; ++y)
            for (int x = 8; x < 16; ++x) step.row(y)[x] = 1;
        const ImagePlane big = lanczosScaled(step, 160, 90, kernel);
        ASSERT_EQ(big.width, 160);
        ASSERT_EQ(big.height, 90);
        EXPECT_NEAR(big.at(10, 45), 0, 0.02);
        EXPECT_NEAR(big.at(150, 45), 1, 0.02);
        // The step falls at x 80. With pixel centres lined up, x 75 samples source position 75.5 /
        // 10 - 0.5 = 7.05 and x 84 samples 7.95, on either side of the midpoint 7.5, so a shift of
        // half a source pixel would fail here.
        EXPECT_LT(big.at(75, 45), 0.5);
        EXPECT_GT(big.at(84, 45), 0.5);
    }
}

TEST(ImageOperationsTests, ColorMatrixMath) {
    EXPECT_EQ(ColorMatrix::colorControls(0, 1, 1), ColorMatrix::identity());
    const auto one = [](int r, int g, int b, int a) {
        PixelBuffer p(1, 1);
        fillPixel(p, 0, 0, r, g, b, a);
        return p;
    };
    struct Case {
        std::string name;
        ColorMatrix matrix;
        PixelBuffer input;
        std::array<int, 4> expectedRGBA;
    };
    ColorMatrix warm;
    warm.biasVector = {0.1f, 0, -0.1f, 0};
    // Bias is a fraction of 255 and contrast turns about 127.5: 0.1 adds 25.5, so 100 becomes 126,
    // and 127.5 + 1.5 × (64 - 127.5) = 32.25. Pure red's luma is 0.2126 × 255 = 54.
    const Case cases[] = {
        {"identity", ColorMatrix::identity(), one(10, 20, 30, 255), {10, 20, 30, 255}},
        {"brightness adds",
         ColorMatrix::colorControls(0.1, 1, 1),
         one(100, 100, 100, 255),
         {126, 126, 126, 255}},
        {"contrast around mid grey",
         ColorMatrix::colorControls(0, 1.5, 1),
         one(64, 191, 128, 255),
         {32, 223, 128, 255}},
        {"no saturation is Rec. 709 luma",
         ColorMatrix::colorControls(0, 1, 0),
         one(255, 0, 0, 255),
         {54, 54, 54, 255}},
        {"warmth bias", warm, one(100, 100, 100, 255), {126, 100, 74, 255}},
        // Colour works on the unpremultiplied value: half-covered grey 200 gains 25.5 of
        // colour, then is premultiplied again.
        {"premultiplied",
         ColorMatrix::colorControls(0.1, 1, 1),
         one(100, 100, 100, 128),
         {113, 113, 113, 128}},
    };
    for (const auto& c : cases)
        for (const auto kernel : {ImageOperationKernel::openCV, ImageOperationKernel::ownLoops}) {
            PixelBuffer p = c.input.clone();
            applyColorMatrix(p, c.matrix, kernel);
            const std::array<int, 4> got{channel(p, 0, 0, 2), channel(p, 0, 0, 1),
                                         channel(p, 0, 0, 0), channel(p, 0, 0, 3)};
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expectedRGBA[i], 1) << c.name;
        }

    // Composition is the same as applying one matrix after the other.
    // (Mid-range colours only: a single matrix does not clamp between the two steps.)
    const ColorMatrix first = ColorMatrix::colorControls(0.05, 1.2, 0.7);
    // Red spans 60 to 176 and blue 70 to 165 with green at 150, which keeps the first step's
    // results away from 0 and 255.
    PixelBuffer twice(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) fillPixel(twice, x, y, 60 + 4 * x, 150, 70 + 5 * y);
    PixelBuffer once = twice.clone();
    applyColorMatrix(twice, first);
    applyColorMatrix(twice, warm);
    // The order counts, as `first` would otherwise scale the bias of `warm`. The tolerance of 1
    // covers the extra rounding to bytes between the two separate steps.
    applyColorMatrix(once, warm.after(first));
    EXPECT_LE(largestDifference(once, twice), 1);
}

TEST(ImageOperationsTests, ColorCubeLooksUpTrilinearly) {
    // A two-point cube that inverts red and keeps green and blue: linear, so trilinear
    // interpolation reproduces it exactly between the grid points.
    std::vector<float> values;
    // Each entry is four floats, with red's index running fastest, then green's, then blue's;
    // reordering the loops would exchange the axes.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                values.insert(values.end(), {1.0f - i, float(j), float(k), 1});
    const ColorCube cube(2, values);
    float out[4];
    cube.lookup(0.25f, 0.5f, 0.75f, out);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.75f);

    PixelBuffer picture = patternPicture(20, 12);
    fillPixel(picture, 0, 0, 100, 100, 100, 128);  // premultiplied: stands for grey 199
    const PixelBuffer looked = appliedColorCube(picture, cube);
    EXPECT_NEAR(channel(looked, 5, 5, 2), 255 - channel(picture, 5, 5, 2), 1);
    EXPECT_NEAR(channel(looked, 5, 5, 1), channel(picture, 5, 5, 1), 1);
    // Colour is divided by alpha before the lookup and multiplied after it: 199 inverts to 56,
    // stored as 56 × 128 / 255 = 28. Inverting the stored 100 directly would give 155.
    EXPECT_NEAR(channel(looked, 0, 0, 2), (255 - 199) * 128 / 255, 1);
    EXPECT_EQ(channel(looked, 0, 0, 3), 128);
    const ImagePlane red = colorCubeChannel(picture, cube, 0);
    EXPECT_NEAR(red.at(5, 5) * 255, 255 - channel(picture, 5, 5, 2), 1);

    // One grid point leaves no interval to interpolate over, although four floats do fit it. Size
    // 2 needs 2³ × 4 = 32 floats, so four are refused too.
    EXPECT_THROW(ColorCube(1, {0, 0, 0, 1}), std::invalid_argument);
    EXPECT_THROW(ColorCube(2, {0, 0, 0, 1}), std::invalid_argument);
}

TEST(ImageOperationsTests, BlendWithMaskMixesPremultipliedColour) {
    PixelBuffer front(4, 1), back(4, 1);
    for (int x = 0; x < 4; ++x) {
        fillPixel(front, x, 0, 200, 100, 0);
        fillPixel(back, x, 0, 0, 100, 200);
    }
    ImagePlane mask(4, 1);
    mask.values = {1.3f, 1.0f, 0.5f, -0.4f};  // out of range counts as its nearest end
    for (const auto kernel : {ImageOperationKernel::openCV, ImageOperationKernel::ownLoops}) {
        const PixelBuffer mixed = blendedWithMask(front, back, mask, kernel);
        // With the mask clamped to 1, 1, 0.5 and 0, red is 200 × m and blue is 200 × (1 - m).
        const int expectedRed[4] = {200, 200, 100, 0};
        const int expectedBlue[4] = {0, 0, 100, 200};
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(channel(mixed, x, 0, 2), expectedRed[x], 1) << x;
            EXPECT_NEAR(channel(mixed, x, 0, 0), expectedBlue[x], 1) << x;
            EXPECT_EQ(channel(mixed, x, 0, 3), 255) << x;
        }
        // Over nothing, the mask becomes coverage.
        const PixelBuffer cut = blendedWithMask(front, PixelBuffer(), mask, kernel);
        // An empty back picture counts as transparent. Half coverage gives alpha 128, and red is
        // 100 instead of 200 because the stored colour is scaled with it.
        EXPECT_EQ(channel(cut, 0, 0, 3), 255);
        EXPECT_NEAR(channel(cut, 2, 0, 3), 128, 1);
        EXPECT_NEAR(channel(cut, 2, 0, 2), 100, 1);
        EXPECT_EQ(channel(cut, 3, 0, 3), 0);
    }
}

}  // namespace image_operations_tests
}  // namespace vexelo
