/*
 * Checks the procedural wallpaper from its number functions up to finished images. Drift, hash and
 * jitter are tested for their ranges and looping first, then the palette, the geometry built for a
 * phase and seed, and last the pixels of each style. Layers are built from a style, colours, a
 * seed and a phase, and equal inputs must give equal pictures. Image tests often pick black, clear
 * or equal colours so that one part of the drawing can be measured alone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "Vexelo/Rendering/States/ProceduralWallpaperHash.h"
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

namespace vexelo {
namespace procedural_wallpaper_layer_tests {

using Style = TimelineProceduralWallpaperStyle;

const std::vector<TimelineRGBAColor> sky = {
    {0.02, 0.16, 0.3, 1}, {0.1, 0.54, 0.8, 1}, {0.26, 0.86, 0.94, 1}, {0.82, 0.98, 1.0, 1}};

// The argument order differs from the constructor's: phase and seed come before the colours here,
// so that tests can leave out the palette, which they change least often.
ProceduralWallpaperLayer layer(Style style, double phase = 0, double seed = 83,
                               std::vector<TimelineRGBAColor> colors = sky) {
    return ProceduralWallpaperLayer(style, std::move(colors), seed, phase);
}

// Largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    // Both loops run over the size of a, so b must be at least as large. A result of 0 means that
    // all compared pixels are equal.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Scales the 0 to 1 channels to 0 to 255 before comparing. Alpha is not compared, so callers that
// care about it check it themselves.
void expectColorNear(QRgb pixel, const TimelineRGBAColor& color, int tolerance) {
    EXPECT_NEAR(qRed(pixel), color.r * 255, tolerance);
    EXPECT_NEAR(qGreen(pixel), color.g * 255, tolerance);
    EXPECT_NEAR(qBlue(pixel), color.b * 255, tolerance);
}

TEST(ProceduralWallpaperHash, DriftLoopsOncePerPhaseWithinItsBound) {
    for (double a : {0.0, 0.72, 1.713, 5.847})
        for (double b : {0.0, 0.45, 2.85, 7.6}) {
            // Drift is zero at whole phases, negative ones included, which is what lets an
            // animation from 0 to 1 restart without a jump.
            for (double whole : {0.0, 1.0, 2.0, -3.0})
                EXPECT_NEAR(proceduralWallpaperDrift(a, b, whole), 0, 1e-9);
            // Guards against a drift that is zero everywhere, which would pass the bound and the
            // loop check alike.
            bool moved = false;
            for (double p = 0; p < 1; p += 0.01) {
                const double d = proceduralWallpaperDrift(a, b, p);
                EXPECT_LE(std::abs(d), 2.18);
                EXPECT_NEAR(d, proceduralWallpaperDrift(a, b, p + 1), 1e-9);
                moved = moved || std::abs(d) > 0.05;
            }
            EXPECT_TRUE(moved);
        }
    for (double n : {0.0, 84.0, 15840.0})
        for (double seed : {0.0, 11.0, 149.0, -3.5}) {
            const double h = proceduralWallpaperHash(n, seed);
            EXPECT_GE(h, 0);
            // The upper end is excluded, which keeps a jitter strictly below its positive
            // amplitude.
            EXPECT_LT(h, 1);
            // The seed shifts every offset at once.
            EXPECT_EQ(h, proceduralWallpaperHash(n + seed, 0));
            // Jitter centres the hash on zero and scales it to the amplitude: with 12, a hash of
            // 0.75 gives (0.75 - 0.5) * 24 = 6.
            EXPECT_NEAR(proceduralWallpaperJitter(n, 12, seed), (h - 0.5) * 24, 1e-12);
        }
}

TEST(ProceduralWallpaperPalette, MissingColoursTakeDefaultsAndExtraOnesAreIgnored) {
    const auto empty = ProceduralWallpaperPalette::from({});
    EXPECT_EQ(empty.c0, QColor::fromRgbF(0.18f, 0.16f, 0.28f, 1));
    EXPECT_EQ(empty.c1, QColor::fromRgbF(0.68f, 0.58f, 0.92f, 1));
    EXPECT_EQ(empty.c2, QColor::fromRgbF(0.95f, 0.72f, 0.58f, 1));
    EXPECT_EQ(empty.c3, QColor::fromRgbF(1, 1, 1, 0.55f));

    // Defaults fill in by position: the two given colours take the first two places, and the half
    // alpha of the second one is kept.
    const auto two = ProceduralWallpaperPalette::from({{1, 0, 0, 1}, {0, 1, 0, 0.5}});
    EXPECT_EQ(two.c0, QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(two.c1, QColor::fromRgbF(0, 1, 0, 0.5f));
    EXPECT_EQ(two.c2, empty.c2);
    EXPECT_EQ(two.c3, empty.c3);

    auto five = sky;
    // The fifth colour is a strong magenta, so any use of it would show when the two images are
    // compared.
    five.push_back({1, 0, 1, 1});
    EXPECT_EQ(layer(Style::wavyBands, 0, 83, five).image(QSize(48, 32)),
              layer(Style::wavyBands, 0, 83, sky).image(QSize(48, 32)));
}

TEST(ProceduralWallpaperLayer, GeometryLoopsWithThePhaseAndSpecklesStayPut) {
    const QSizeF size(320, 180);
    // Flattens the centres and rotations into one list in a fixed order, so that lists for
    // different phases can be compared index by index. One layer supplies all three geometries,
    // whatever its own style.
    auto geometry = [&](double phase) {
        const auto l = layer(Style::roundedShapes, phase);
        std::vector<double> values;
        for (const auto& c : l.softMeshFieldCenters()) values.insert(values.end(), {c.x(), c.y()});
        for (const auto& shapes : {l.organicBlobShapes(size), l.roundedShapeFrames(size)})
            for (const auto& s : shapes)
                values.insert(values.end(), {s.center.x(), s.center.y(), s.rotationDegrees});
        return values;
    };
    const auto rest = geometry(0);
    for (double phase : {1.0, 2.0}) {
        const auto again = geometry(phase);
        // Stops the test on a size mismatch, since the loop below indexes both lists.
        ASSERT_EQ(again.size(), rest.size());
        for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(again[i], rest[i], 1e-6) << i;
    }
    // Half way through the loop every centre coordinate and angle must differ from rest, so a
    // single value that ignores the phase fails.
    const auto moved = geometry(0.5);
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NE(moved[i], rest[i]) << i;

    // Position and diameter must match exactly between the phases: the speckles depend on the seed
    // and size, while the shapes move.
    const auto still = layer(Style::roundedShapes, 0).speckles(size);
    const auto half = layer(Style::roundedShapes, 0.5).speckles(size);
    ASSERT_EQ(still.size(), 72u);
    for (std::size_t i = 0; i < still.size(); ++i) {
        EXPECT_EQ(still[i].topLeft, half[i].topLeft);
        EXPECT_EQ(still[i].diameter, half[i].diameter);
        EXPECT_GE(still[i].diameter, 0.6);
        EXPECT_LT(still[i].diameter, 2.4);
    }
}

TEST(ProceduralWallpaperLayer, SeedChangesTheLayout) {
    const QSizeF size(320, 180);
    // Neighbouring seeds are used on purpose: a step of one must already give other speckles and
    // blob angles.
    const auto a = layer(Style::organicBlobs, 0, 83);
    const auto b = layer(Style::organicBlobs, 0, 84);
    EXPECT_NE(a.speckles(size)[0].topLeft, b.speckles(size)[0].topLeft);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(a.organicBlobShapes(size)[i].rotationDegrees,
                  b.organicBlobShapes(size)[i].rotationDegrees);
    // At rest the blobs sit on their fixed points; only the angle follows the seed.
    EXPECT_EQ(a.organicBlobShapes(size)[0].center, QPointF(0.88 * 320, 0.04 * 180));
}

TEST(ProceduralWallpaperLayer, RoundedShapesOnlyEverClampShape3WidthAndShape2Height) {
    // With sides of 100, dividing a length by 100 gives it as a fraction of the area, the unit of
    // the limits below.
    const QSizeF size(100, 100);
    // These record that each clamp was reached by some seed. Without them the limits could pass
    // although no shape ever touched them.
    bool widthBit = false;
    bool heightBit = false;
    for (int seed = 0; seed < 400; ++seed) {
        const auto shapes = layer(Style::roundedShapes, 0, seed).roundedShapeFrames(size);
        ASSERT_EQ(shapes.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            const double w = shapes[k].size.width() / 100;
            const double h = shapes[k].size.height() / 100;
            EXPECT_LE(w, 0.78);
            EXPECT_LE(h, 0.58);
            EXPECT_GT(w, 0.12);
            EXPECT_GT(h, 0.1);
            // The index counts from 0, so 2 is shape 3. All other shapes must stay strictly below
            // the width limit, which means that the clamp never cuts them.
            if (k != 2) {
                EXPECT_LT(w, 0.78) << "shape " << k + 1 << " seed " << seed;
            }
            // The same for the height, where only shape 2, at index 1, may reach the limit.
            if (k != 1) {
                EXPECT_LT(h, 0.58) << "shape " << k + 1 << " seed " << seed;
            }
            widthBit = widthBit || (k == 2 && w == 0.78);
            heightBit = heightBit || (k == 1 && h == 0.58);
            EXPECT_GE(shapes[k].cornerRadius, 3.5);
            EXPECT_LT(shapes[k].cornerRadius, 11);
        }
    }
    EXPECT_TRUE(widthBit);
    EXPECT_TRUE(heightBit);
}

TEST(ProceduralWallpaperLayer, EveryStyleFillsItsAreaTheSameWayEachTime) {
    const QSize size(64, 40);
    for (Style style : allCases<Style>()) {
        SCOPED_TRACE(std::string(rawValue(style)));
        const QImage first = layer(style).image(size);
        // A second layer built from the same inputs must give an identical image, so nothing may
        // depend on earlier draws or on random state.
        EXPECT_EQ(first, layer(style).image(size));
        // Every third pixel in each direction is enough to find uncovered areas, and the assertion
        // ends the test at the first one.
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3) ASSERT_EQ(qAlpha(first.pixel(x, y)), 255);
        // Liquid ripple is left out, so this test does not require it to return to its first
        // picture at whole phases.
        if (style != Style::liquidRipple) {
            // One level of difference is allowed, because drift at a whole phase is only zero to
            // within rounding.
            EXPECT_LE(largestDifference(first, layer(style, 1).image(size)), 1);
            EXPECT_LE(largestDifference(first, layer(style, 2).image(size)), 1);
        }
        // Liquid ripple is included again here: a quarter phase must change some channel by more
        // than 8 levels in each style.
        EXPECT_GT(largestDifference(first, layer(style, 0.25).image(size)), 8);
    }
}

TEST(ProceduralWallpaperLayer, GroundGradientRunsAlongEachStylesAxis) {
    // With clear accents only the ground shows.
    const TimelineRGBAColor red{1, 0, 0, 1}, blue{0, 0, 1, 1}, clear{1, 1, 1, 0};
    // The probes give the axis: corner to corner for the first three styles, left to right for
    // organic blobs and top to bottom for rounded shapes. In a 100 by 60 image, (99, 59) is the
    // last pixel.
    const struct {
        Style style;
        QPoint startProbe, endProbe;
    } rows[] = {
        {Style::softMeshField, {0, 0}, {99, 59}},  {Style::wavyBands, {0, 0}, {99, 59}},
        {Style::foldedPlanes, {0, 0}, {99, 59}},   {Style::organicBlobs, {0, 30}, {99, 30}},
        {Style::roundedShapes, {50, 0}, {50, 59}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.style)));
        const QImage image =
            layer(row.style, 0.3, 83, {red, blue, clear, clear}).image(QSize(100, 60));
        // The tolerance allows for pixels lying slightly inside the gradient: across 100 pixels,
        // one step is about 2.6 of 255 levels.
        expectColorNear(image.pixel(row.startProbe), red, 8);
        expectColorNear(image.pixel(row.endProbe), blue, 8);
    }
}

TEST(ProceduralWallpaperLayer, MeshFieldGlowScreensItsColourAtItsCentre) {
    // The two black colours make a black ground and the fourth is clear, so any red in the picture
    // comes from the third colour.
    const TimelineRGBAColor black{0, 0, 0, 1}, red{1, 0, 0, 1}, clear{0, 0, 0, 0};
    const auto l = layer(Style::softMeshField, 0, 83, {black, black, red, clear});
    const QImage image = l.image(QSize(200, 100));
    // Centres are fractions of the area, so they are multiplied by the width and height to find
    // the pixel.
    const QPointF center = l.softMeshFieldCenters()[0];
    const QPoint probe(static_cast<int>(center.x() * 200), static_cast<int>(center.y() * 100));
    // Screen over black leaves the glow itself: red at 0.75 in the middle, fading outwards.
    EXPECT_NEAR(qRed(image.pixel(probe)), 0.75 * 255, 4);
    EXPECT_EQ(qGreen(image.pixel(probe)), 0);
    // The far corner must be over 40 levels darker than the centre, which rules out an even red
    // fill.
    EXPECT_LT(qRed(image.pixel(199, 99)), qRed(image.pixel(probe)) - 40);
}

TEST(ProceduralWallpaperLayer, LiquidRippleUsesItsOwnDefaultsAndOpaqueColours) {
    const QSize size(60, 40);
    // The alpha of 0.1 is there to be ignored: the picture must still come out opaque.
    const TimelineRGBAColor teal{0.2, 0.4, 0.6, 0.1}, black{0, 0, 0, 1};
    // Equal ground and ripple colours and a black highlight leave one flat colour, opaque
    // although the colour itself is almost clear.
    const QImage flat = layer(Style::liquidRipple, 0.4, 41, {teal, teal, teal, black}).image(size);
    for (int y = 0; y < size.height(); y += 5)
        for (int x = 0; x < size.width(); x += 5) {
            // The expected channels are 51, 102 and 153, the plain colour without any darkening
            // from its low alpha.
            expectColorNear(flat.pixel(x, y), {0.2, 0.4, 0.6, 1}, 1);
            EXPECT_EQ(qAlpha(flat.pixel(x, y)), 255);
        }
    const std::vector<TimelineRGBAColor> rippleDefaults = {
        {0.04, 0.42, 0.52, 1}, {0.1, 0.86, 0.86, 1}, {1.0, 0.26, 0.3, 1}, {1.0, 0.95, 0.9, 1}};
    // An empty list makes the style choose its own colours, which are then compared with two
    // candidate sets.
    const QImage unset = layer(Style::liquidRipple, 0, 41, {}).image(size);
    EXPECT_LE(
        largestDifference(unset, layer(Style::liquidRipple, 0, 41, rippleDefaults).image(size)), 1);
    // These are the values the general palette falls back to. A difference above 20 shows that
    // liquid ripple does not use them.
    const std::vector<TimelineRGBAColor> layerDefaults = {
        {0.18, 0.16, 0.28, 1}, {0.68, 0.58, 0.92, 1}, {0.95, 0.72, 0.58, 1}, {1, 1, 1, 0.55}};
    EXPECT_GT(
        largestDifference(unset, layer(Style::liquidRipple, 0, 41, layerDefaults).image(size)), 20);
}

TEST(ProceduralWallpaperLayer, DrawsAtTheDevicePixelRatio) {
    const auto l = layer(Style::organicBlobs, 0.2);
    // The size is given in device pixels, so 128 by 80 at a ratio of 2 covers 64 by 40 points.
    const QImage sharp = l.image(QSize(128, 80), 2);
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(64, 40));
    // The same picture as at one pixel per point, only finer.
    const QImage coarse = l.image(QSize(64, 40));
    // Smooth scaling blends the finer pixels down to the coarse grid, so both images can be
    // compared at one size.
    const QImage reduced =
        sharp.scaled(QSize(64, 40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The limit is loose because edges drawn at two resolutions do not blend to exactly the same
    // values.
    EXPECT_LE(largestDifference(coarse, reduced), 24);
}

}  // namespace procedural_wallpaper_layer_tests
}  // namespace vexelo
