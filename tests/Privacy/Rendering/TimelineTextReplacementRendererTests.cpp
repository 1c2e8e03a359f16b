/*
 * Checks text replacement from the tracked region to the painted frame. The first tests work on
 * numbers: interpolation between samples, the box's size, position and lifetime, the merged style
 * and the fitted font size. The later ones call drawn, which paints one overlay on a textured
 * frame and returns the frame before and after, and then look at single pixels, at the bounds of
 * the text and at everything outside the box. What is drawn needs the shared GUI application,
 * which drawn sets up itself.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cmath>
#include <cstring>
#include <optional>

#include "PrivacyRenderingTestSupport.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"

namespace vexelo {
namespace timeline_text_replacement_renderer_tests {

using namespace privacy_rendering_test_support;
using namespace TimelineTextReplacementRenderer;

void expectRegionNear(const TimelineNormalizedRect& actual, const TimelineNormalizedRect& expected,
                      const char* label) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(TimelineTextReplacementRendererTest, InterpolatesTheTrackedRegionBetweenSamples) {
    const TimelineNormalizedRect a{0.2, 0.1, 0.1, 0.04};
    const TimelineNormalizedRect b{0.4, 0.3, 0.2, 0.06};
    const std::vector samples{sampleAt(1, a), sampleAt(2, b)};
    // The samples are half a microsecond apart. Dividing by so small a gap is avoided and the
    // earlier sample is used: at 1.0000002 the result is x 0.2, not the 0.28 that interpolation
    // would give.
    const std::vector close{sampleAt(1, a), sampleAt(1.0000005, b)};
    struct Row {
        const char* name;
        const std::vector<TimelineRedactionSample>* samples;
        double t;
        TimelineNormalizedRect expected;
    };
    const Row rows[] = {
        {"halfway", &samples, 1.5, {0.3, 0.2, 0.15, 0.05}},
        {"before the first", &samples, 0.5, a},
        {"after the last", &samples, 3, b},
        {"at a sample", &samples, 2, b},
        {"samples too close to interpolate", &close, 1.0000002, a},
    };
    for (const auto& row : rows) {
        const auto region = interpolatedSampleRegion(*row.samples, row.t);
        ASSERT_TRUE(region) << row.name;
        expectRegionNear(*region, row.expected, row.name);
    }
    // No samples means no region, as opposed to an empty one.
    EXPECT_FALSE(interpolatedSampleRegion({}, 1));
}

TEST(TimelineTextReplacementRendererTest, BoxKeepsTheAnchorSizeAndFollowsTheTracking) {
    const TimelineNormalizedRect a{0.2, 0.2, 0.1, 0.05};
    const TimelineNormalizedRect b{0.4, 0.2, 0.1, 0.05};
    // Builds a fresh overlay on each call, so the changes made to one below do not reach the
    // others.
    const auto tracked = [&] { return replacement(0, 3, {sampleAt(1, a), sampleAt(2, b)}); };

    auto locked = tracked();
    locked.lockedRegion = TimelineNormalizedRect{0.6, 0.6, 0.3, 0.1};
    auto nudged = tracked();
    nudged.styleOverrides.offsetX = 0.05;
    nudged.styleOverrides.offsetY = -0.02;
    auto pushedRight = tracked();
    pushedRight.styleOverrides.offsetX = 0.7;
    auto wide = tracked();
    wide.lockedRegion = TimelineNormalizedRect{0, 0, 1.2, 0.05};
    // The later sample is marked as the anchor and is twice as large. Its size applies at time 1
    // too, when the tracking is still at the first sample.
    auto anchored = replacement(
        0, 3,
        {sampleAt(1, a), sampleAt(2, {0.4, 0.2, 0.2, 0.1}, TimelineRedactionSampleSource::anchor)});

    struct Row {
        const char* name;
        TimelineTextReplacementOverlay overlay;
        double t;
        std::optional<TimelineNormalizedRect> expected;
    };
    // The centre follows the tracking and the size is fixed. At time 1 the tracked centre is
    // (0.25, 0.225), so a locked size of 0.3 x 0.1 starts at 0.25 - 0.15 = 0.1 and 0.225 - 0.05 =
    // 0.175; the locked region's own position is ignored. Offsets are added afterwards, and the
    // box is then pushed back inside: 0.2 + 0.7 becomes 1 - 0.1 = 0.9. The overlay lasts from 0 to
    // 3, yet it shows only within 10 ms of its first and last samples.
    const Row rows[] = {
        {"halfway between samples", tracked(), 1.5, TimelineNormalizedRect{0.3, 0.2, 0.1, 0.05}},
        {"just before the first sample", tracked(), 0.995, a},
        {"too long before the first sample", tracked(), 0.98, std::nullopt},
        {"just after the last sample", tracked(), 2.005, b},
        {"too long after the last sample", tracked(), 2.02, std::nullopt},
        {"locked size, tracked centre", locked, 1, TimelineNormalizedRect{0.1, 0.175, 0.3, 0.1}},
        {"anchor sample's size", anchored, 1, TimelineNormalizedRect{0.15, 0.175, 0.2, 0.1}},
        {"nudged", nudged, 1, TimelineNormalizedRect{0.25, 0.18, 0.1, 0.05}},
        {"held at the right edge", pushedRight, 1, TimelineNormalizedRect{0.9, 0.2, 0.1, 0.05}},
        {"wider than the frame starts at 0", wide, 1, TimelineNormalizedRect{0, 0.2, 1.2, 0.05}},
        {"no samples", replacement(0, 3, {}), 1, std::nullopt},
        {"samples outside its range", replacement(0, 3, {sampleAt(4, a), sampleAt(5, b)}), 4,
         std::nullopt},
    };
    for (const auto& row : rows) {
        const auto active = activeReplacements(projectWithReplacements({row.overlay}), row.t);
        if (!row.expected) {
            EXPECT_TRUE(active.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(active.size(), 1u) << row.name;
        EXPECT_EQ(active[0].id, row.overlay.id);
        EXPECT_EQ(active[0].text, "REPLACED");
        expectRegionNear(active[0].region, *row.expected, row.name);
    }
}

TEST(TimelineTextReplacementRendererTest, OverridesWinOverTheSampledStyle) {
    auto overlay = replacement(0, 3, {sampleAt(1, {0.2, 0.2, 0.1, 0.05})});
    // Only the size is overridden, so the weight must still come from the sampled style; the two
    // are merged field by field.
    overlay.sampledStyle.fontWeight = "bold";
    overlay.styleOverrides.fontSize = 0.05;
    const auto active = activeReplacements(projectWithReplacements({overlay}), 1);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].style.fontSize, 0.05);
    EXPECT_EQ(active[0].style.fontWeight, "bold");
    EXPECT_EQ(active[0].style, overlay.effectiveStyle());
}

// A frame-sized picture at 72 dots per inch, as the renderer paints on.
QImage measuringImage(int height) {
    QImage image(16, height, QImage::Format_ARGB32_Premultiplied);
    // 72 dots per inch is 72 / 0.0254 = 2834.6 per metre, rounded here. A point is then about one
    // pixel, so point sizes can be compared directly with fractions of the frame height.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

TEST(TimelineTextReplacementRendererTest, FontStartsAtTheStyleSizeAndShrinksToFit) {
    ensurePrivacyRenderingTestApplication();
    ActiveTextReplacement r{Uuid::random(), {}, "Short", {}};
    r.style.fontSize = 0.03;
    r.style.fontWeight = "regular";
    QImage tall = measuringImage(1080);
    QImage small = measuringImage(200);

    // The room of 2000 x 200 is ample, so the style's size is kept: 0.03 x 1080 = 32.4.
    EXPECT_NEAR(fittedFont(r, 1080, 2000, 200, &tall).pointSizeF(), 32.4, 1e-9);
    // 0.03 x 200 would be 6, which is raised to the smallest starting size of 8.
    EXPECT_NEAR(fittedFont(r, 200, 2000, 200, &small).pointSizeF(), 8, 1e-9);

    r.text = "A rather longer replacement";
    const double shrunk = fittedFont(r, 1080, 300, 200, &tall).pointSizeF();
    EXPECT_LT(shrunk, 32.4);
    EXPECT_GT(shrunk, 0.35 * 32.4);
    QFont shrunkFont = fittedFont(r, 1080, 300, 200, &tall);
    // Measured on the same image as the fitting, since the width of a text in points depends on
    // the device's resolution.
    EXPECT_LE(QFontMetricsF(shrunkFont, &tall).horizontalAdvance(QString::fromStdString(r.text)),
              300.5 + 1);

    // Far too long for 300 pixels at any allowed size, so shrinking stops at 35 % of the start,
    // 11.34, and the text still does not fit.
    r.text = std::string(400, 'W');
    EXPECT_NEAR(fittedFont(r, 1080, 300, 200, &tall).pointSizeF(), 0.35 * 32.4, 1e-9);
}

// A 400 × 200 frame with one replacement whose box is pixels (100, 50) to (300, 110).
struct DrawnReplacement {
    PixelBuffer before;
    PixelBuffer after;
};

DrawnReplacement drawn(const std::function<void(TimelineTextReplacementOverlay&)>& adjust) {
    ensurePrivacyRenderingTestApplication();
    auto overlay = replacement(0, 3, {sampleAt(1, {0.25, 0.25, 0.5, 0.3})}, "HELLO 123");
    overlay.sampledStyle.padding = 0.05;
    overlay.sampledStyle.fontSize = 0.12;
    // Runs after the defaults and before the project is built, so a test can change any field of
    // the overlay.
    adjust(overlay);
    DrawnReplacement d{texturedFrame(400, 200), {}};
    // `before` must be cloned ahead of the drawing, which changes `after` in place.
    d.after = d.before.clone();
    applyReplacements(d.after, projectWithReplacements({overlay}), 1);
    return d;
}

// QRect's right() and bottom() are the last pixels inside, 299 and 109 here, so loops over the box
// include them.
const QRect box(100, 50, 200, 60);
// 50 + 7.5 is rounded to 58, which is why the checks against this rectangle allow one pixel on
// each side.
const QRect textBox(110, 58, 180, 45);  // the box inset by the padding, 10 and 7.5 pixels

// The bounds of the text drawn in the opaque blue box: any red there comes from the white text.
QRect textBoundsInBox(const PixelBuffer& buffer) {
    // The limits start beyond the opposite edges, so the first hit sets all four. If `right` is
    // still negative at the end, there was no text, and the result is a null rectangle.
    int left = box.right() + 1, top = box.bottom() + 1, right = -1, bottom = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // The box has no red at all; low values are faint glyph edges and are left out.
            if (pixelAt(buffer, x, y).r < 60) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

TEST(TimelineTextReplacementRendererTest, DrawsTheBoxAndItsTextInPlace) {
    // The background colour's own alpha is ignored: opacity 1 draws an opaque box.
    const auto d = drawn([](auto& o) { o.sampledStyle.backgroundColor = {0, 0, 1, 0.2}; });
    EXPECT_TRUE(sameOutside(d.after, d.before, box));
    // Bytes are blue first, so this is pure blue. The two points are the first and last pixels of
    // the box, which shows that it is filled right into its corners.
    EXPECT_EQ(pixelAt(d.after, 100, 50), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(d.after, 299, 109), (Bgra{255, 0, 0, 255}));
    const QRect text = textBoundsInBox(d.after);
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(textBox.adjusted(-1, -1, 1, 1).contains(text)) << text.x() << "," << text.y();
    // Vertically about centred in the text box.
    EXPECT_NEAR(text.center().y(), textBox.center().y(), textBox.height() / 4.0);
}

TEST(TimelineTextReplacementRendererTest, StyleVariations) {
    {
        SCOPED_TRACE("half opacity blends the box with the frame");
        const auto d = drawn([](auto& o) { o.sampledStyle.backgroundOpacity = 0.5; });
        // Near the corner, clear of the text area that starts at (110, 58). The frame holds blue
        // 240, green 182 and red 210 here, so half of pure blue on top gives about 247.5, 91 and
        // 105.
        const Bgra under = pixelAt(d.before, 102, 52);
        const Bgra got = pixelAt(d.after, 102, 52);
        EXPECT_NEAR(got.b, 127.5 + under.b / 2.0, 2);
        EXPECT_NEAR(got.g, under.g / 2.0, 2);
        EXPECT_NEAR(got.r, under.r / 2.0, 2);
    }
    {
        SCOPED_TRACE("an empty text draws the box only");
        const auto d = drawn([](auto& o) { o.replacementText.clear(); });
        EXPECT_TRUE(textBoundsInBox(d.after).isNull());
        EXPECT_EQ(pixelAt(d.after, 200, 80), (Bgra{255, 0, 0, 255}));
    }
    {
        SCOPED_TRACE("a long text is truncated inside the text box");
        const auto d = drawn([](auto& o) { o.replacementText = std::string(200, 'M'); });
        const QRect text = textBoundsInBox(d.after);
        ASSERT_FALSE(text.isNull());
        EXPECT_TRUE(textBox.adjusted(-1, -1, 1, 1).contains(text));
        // Truncation should drop only what does not fit: the text must still reach the last 40
        // pixels of its area.
        EXPECT_GT(text.right(), textBox.right() - 40);
    }
    {
        SCOPED_TRACE("the corner radius is limited to 45 % of the shorter side");
        // The limit is 0.45 x 60 = 27 pixels. The corner pixel is cut and shows the frame, while
        // the left edge stays straight from 77 to 83, so the pixel at 80 is painted.
        const auto d = drawn([](auto& o) { o.sampledStyle.cornerRadius = 1; });
        EXPECT_EQ(pixelAt(d.after, 100, 50), pixelAt(d.before, 100, 50));
        // With a radius of half the height the middle of the left edge would be cut.
        EXPECT_EQ(pixelAt(d.after, 100, 80), (Bgra{255, 0, 0, 255}));
    }
    {
        SCOPED_TRACE("a box under 2 pixels draws nothing");
        const auto d = drawn([](auto& o) {
            // 0.004 x 200 is 0.8 pixels high. Only the samples are replaced and the overlay's
            // region keeps its height of 0.3, so the box has to come from the samples.
            o.samples.assign({sampleAt(1, {0.25, 0.25, 0.5, 0.004})});
        });
        EXPECT_EQ(std::memcmp(d.after.data(), d.before.data(), d.before.bytesPerRow() * 200), 0);
    }
}

}  // namespace timeline_text_replacement_renderer_tests
}  // namespace vexelo
