/*
 * Paints known colours into a 32-bit picture, converts it to NV12 and checks the planes against
 * exact BT.601 values, the mean of each two by two block, and the general converter's output. The
 * fixture owns the source and both planes; a test sets every pixel, calls convert once and reads
 * back by picture coordinates. Rows are wider than the picture throughout, so mixing up width and
 * stride shows as wrong colours or as damaged padding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureFrameConversion.h"
#include "Vexelo/Platform/Encoding/VideoFrameConverter.h"

namespace vexelo {
namespace {

// A 32-bit picture in rows wider than its pixels, and NV12 planes in rows wider than the
// picture, whose padding must be left alone.
struct ConversionFixture {
    static constexpr int sourcePadding = 24;
    static constexpr int planePadding = 10;
    // Both planes are filled with this value beforehand, so a write beyond the picture's width
    // shows up as a changed byte.
    static constexpr std::uint8_t untouched = 0xA5;

    // Width and height must be even, since the chroma plane gets h / 2 rows and a pair of bytes
    // for every two columns.
    ConversionFixture(int w, int h)
        : width(w),
          height(h),
          sourceBytesPerRow(w * 4 + sourcePadding),
          planeBytesPerRow(w + planePadding),
          source(std::size_t(sourceBytesPerRow) * h, 0),
          luma(std::size_t(planeBytesPerRow) * h, untouched),
          chroma(std::size_t(planeBytesPerRow) * (h / 2), untouched) {}

    // Takes 0xRRGGBB and stores blue first: 0x20A0E0 becomes the bytes E0, A0, 20.
    void set(int x, int y, std::uint32_t rgb) {
        std::uint8_t* p = &source[std::size_t(y) * sourceBytesPerRow + std::size_t(x) * 4];
        p[0] = std::uint8_t(rgb);
        p[1] = std::uint8_t(rgb >> 8);
        p[2] = std::uint8_t(rgb >> 16);
        p[3] = 0x5A;  // the x byte, which no conversion reads
    }
    void convert() {
        convertBGRXToNV12(source.data(), sourceBytesPerRow, width, height, luma.data(),
                          planeBytesPerRow, chroma.data(), planeBytesPerRow);
    }
    int y(int x, int row) const { return luma[std::size_t(row) * planeBytesPerRow + x]; }
    // Four pixels share one chroma pair, blue difference first. For x 5 and row 3 that is chroma
    // row 1, bytes 4 and 5.
    int cb(int x, int row) const {
        return chroma[std::size_t(row / 2) * planeBytesPerRow + std::size_t(x & ~1)];
    }
    int cr(int x, int row) const {
        return chroma[std::size_t(row / 2) * planeBytesPerRow + std::size_t(x & ~1) + 1];
    }
    // The chroma plane has half as many rows, so the row test must come before its read or the
    // lower half would run past the end.
    bool paddingUntouched() const {
        for (int row = 0; row < height; ++row)
            for (int x = width; x < planeBytesPerRow; ++x)
                if (luma[std::size_t(row) * planeBytesPerRow + x] != untouched ||
                    (row < height / 2 &&
                     chroma[std::size_t(row) * planeBytesPerRow + x] != untouched))
                    return false;
        return true;
    }

    // The strides are declared before the vectors because members are initialised in this order
    // and the vector sizes are computed from them.
    int width, height, sourceBytesPerRow, planeBytesPerRow;
    std::vector<std::uint8_t> source, luma, chroma;
};

// BT.601 video range, exactly.
struct StudioColour {
    // Kept unrounded, so a test's tolerance covers all of the converter's rounding.
    double y, cb, cr;
};
// White gives luma 16 + 219 = 235 with both chroma values at 128, black gives 16, and pure red
// reaches a cr of 128 + 112 = 240.
StudioColour studioColour(std::uint32_t rgb) {
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return {16 + (0.299 * r + 0.587 * g + 0.114 * b) * 219 / 255,
            128 + (-0.168736 * r - 0.331264 * g + 0.5 * b) * 224 / 255,
            128 + (0.5 * r - 0.418688 * g - 0.081312 * b) * 224 / 255};
}

// 38 columns: two runs of the sixteen-column path and a tail of six done one block at a time.
constexpr int oddWidth = 38;

TEST(CaptureFrameConversion, ColoursGetTheirStudioValuesInEveryColumn) {
    for (const std::uint32_t colour :
         {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u, 0x20A0E0u}) {
        SCOPED_TRACE(std::to_string(colour));
        ConversionFixture f(oddWidth, 6);
        for (int row = 0; row < f.height; ++row)
            for (int x = 0; x < f.width; ++x) f.set(x, row, colour);
        f.convert();
        const StudioColour expected = studioColour(colour);
        for (int row = 0; row < f.height; ++row)
            for (int x = 0; x < f.width; ++x) {
                // Rounding to a whole number costs up to 0.5, which leaves 0.1 for inexact
                // coefficients.
                ASSERT_NEAR(f.y(x, row), expected.y, 0.6) << x << "," << row;
                ASSERT_NEAR(f.cb(x, row), expected.cb, 0.6) << x << "," << row;
                ASSERT_NEAR(f.cr(x, row), expected.cr, 0.6) << x << "," << row;
            }
        EXPECT_TRUE(f.paddingUntouched());
    }
}

TEST(CaptureFrameConversion, ABlocksChromaIsTheMeanOfItsFourPixels) {
    // Red over blue in every block's two rows, and white beside black in every other block's
    // two columns: each pixel keeps its own luma, each block gets the mean chroma.
    ConversionFixture f(oddWidth, 4);
    for (int row = 0; row < f.height; ++row)
        for (int x = 0; x < f.width; ++x) {
            // True for columns 2, 3, 6, 7 and so on, so blocks of the two kinds alternate and
            // chroma leaking in from a neighbour would be seen.
            const bool stripes = (x / 2) % 2 == 1;
            f.set(x, row,
                  stripes ? (x % 2 ? 0x000000u : 0xFFFFFFu) : (row % 2 ? 0x0000FFu : 0xFF0000u));
        }
    f.convert();
    const StudioColour red = studioColour(0xFF0000), blue = studioColour(0x0000FF);
    for (int row = 0; row < f.height; ++row)
        for (int x = 0; x < f.width; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(row));
            if ((x / 2) % 2 == 1) {
                EXPECT_NEAR(f.y(x, row), x % 2 ? 16 : 235, 0.6);
                EXPECT_NEAR(f.cb(x, row), 128, 0.6);
                EXPECT_NEAR(f.cr(x, row), 128, 0.6);
            } else {
                EXPECT_NEAR(f.y(x, row), row % 2 ? blue.y : red.y, 0.6);
                // Red's cb is about 90.2 and blue's is 240, so the block should hold about 165.1.
                // The wider tolerance allows for rounding in the averaging.
                EXPECT_NEAR(f.cb(x, row), (red.cb + blue.cb) / 2, 1.0);
                EXPECT_NEAR(f.cr(x, row), (red.cr + blue.cr) / 2, 1.0);
            }
        }
}

TEST(CaptureFrameConversion, MatchesTheGeneralConverterWithinItsRounding) {
    // Rows in pairs, so that the general converter's choice of chroma row does not matter.
    ConversionFixture f(1926, 40);
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int row = 0; row < f.height; row += 2)
        for (int x = 0; x < f.width; ++x) {
            // Unsigned arithmetic wraps by definition, which this generator needs. The colour is
            // taken from above the lowest eight bits, which vary least in such a generator.
            seed = seed * 1103515245u + 12345u;
            // Flat runs and noise both, as a screen has.
            const std::uint32_t colour = (x / 64) % 2 ? (seed >> 8) & 0xFFFFFF : 0x3366CC;
            f.set(x, row, colour);
            f.set(x, row + 1, colour);
        }
    // Neighbouring columns alike too, for the same reason across.
    for (int row = 0; row < f.height; ++row)
        for (int x = 1; x < f.width; x += 2) {
            // Copies each even column onto the odd one to its right. With the equal row pairs,
            // every two by two block is now a single colour.
            const std::uint8_t* left =
                &f.source[std::size_t(row) * f.sourceBytesPerRow + std::size_t(x - 1) * 4];
            f.set(x, row, std::uint32_t(left[0]) | left[1] << 8 | left[2] << 16);
        }
    f.convert();
    std::vector<std::uint8_t> luma(f.luma.size()), chroma(f.chroma.size());
    VideoFrameConverter general(1);
    general.convert({f.width, f.height, f.width, f.height, 0, 0, f.width, f.height},
                    f.source.data(), f.sourceBytesPerRow, luma.data(), f.planeBytesPerRow,
                    chroma.data(), f.planeBytesPerRow);
    int worst = 0;
    for (int row = 0; row < f.height; ++row)
        for (int x = 0; x < f.width; ++x) {
            // One index serves both planes, because interleaved chroma also fills `width` bytes
            // per row; only the first half of the rows exists there.
            const std::size_t at = std::size_t(row) * f.planeBytesPerRow + x;
            worst = std::max(worst, std::abs(int(f.luma[at]) - int(luma[at])));
            if (row < f.height / 2)
                worst = std::max(worst, std::abs(int(f.chroma[at]) - int(chroma[at])));
        }
    // The two converters may round differently, by one step at the most in any byte.
    EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace vexelo
