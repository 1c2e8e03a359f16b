/*
 * Renders whole frames with the animated gradient background and checks their pixels: movement
 * over time, the exact place and strength of the white glow, and agreement between output sizes. A
 * project goes through frameCompositorConfig and then FrameCompositor, and the resulting frame is
 * kept with its content rectangle. The background can be measured only outside that rectangle, so
 * pixel checks skip or rule out the points within it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "../Compositor/CompositorTestSupport.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"

namespace vexelo {
namespace animated_gradient_composition_tests {

using namespace compositor_test_support;

// Empty gradient stops leave the two end colours in charge. The padding gives a margin in which
// the background shows, and with no corner radius, shadow or blur nothing else colours that
// margin.
TimelineProject animatedProject(TimelineRGBAColor start, TimelineRGBAColor end) {
    TimelineProject project;
    TimelineBackgroundSettings& b = project.backgroundSettings;
    b = TimelineBackgroundSettings::defaultValue();
    b.isEnabled = true;
    b.mode = TimelineBackgroundMode::animatedGradient;
    b.gradientStops = {};
    b.gradientStart = start;
    b.gradientEnd = end;
    b.padding = 0.2;
    b.cornerRadius = 0;
    b.shadow = 0;
    b.blur = 0;
    return project;
}

// A finished frame with the rectangle, in output pixels, that the source picture covers.
struct Composed {
    PixelBuffer frame;
    CanvasRect content;
};

// The frame the export draws at timeline time t, without a screen picture of its own.
Composed composed(const TimelineProject& project, int w, int h, double t) {
    FrameCompositorInputs inputs;
    inputs.width = w;
    inputs.height = h;
    inputs.t0 = t;
    // A sixtieth of a second is half a frame at 30 frames per second.
    inputs.tMid = t + 1.0 / 60;
    // Only the 16:9 shape has to agree with the 16 by 9 grey picture drawn below; the pixel counts
    // differ.
    inputs.sourceWidth = 160;
    inputs.sourceHeight = 90;
    const FrameCompositorSetup setup = frameCompositorConfig(project, inputs);
    const PixelBuffer source = solidFrame(16, 9, {40, 40, 40});
    FrameCompositor compositor(2);
    Composed out{PixelBuffer(w, h), setup.geometry.contentRect};
    compositor.render(out.frame, source, nullptr, nullptr, nullptr, nullptr, setup.config);
    return out;
}

// Tests the pixel's centre, with the right and bottom edges excluded: a rectangle from x 10 with
// width 5 holds pixels 10 to 14, as 14.5 is below 15 and 15.5 is not.
bool inside(const CanvasRect& r, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}

// Compares width × 4 bytes of each row, so any padding after a row's pixels plays no part. Both
// pictures must have the same size, since only the first one's is used.
bool sameBytes(const PixelBuffer& a, const PixelBuffer& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

// The largest gap in any single channel, alpha included, from 0 for equal pictures to 255. Sizes
// must match here too.
int largestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            most = std::max(most, std::abs(int(a.row(y)[x]) - int(b.row(y)[x])));
    return most;
}

const TimelineRGBAColor violet{0.45, 0.2, 0.85, 1};
const TimelineRGBAColor teal{0.05, 0.6, 0.55, 1};

TEST(AnimatedGradientComposition, MovesWithTheFrameTimeAndRepeatsEveryTenSeconds) {
    const TimelineProject project = animatedProject(violet, teal);
    const PixelBuffer start = composed(project, 160, 90, 0).frame;
    const PixelBuffer quarter = composed(project, 160, 90, 2.5).frame;
    // More than 8 levels is real movement rather than rounding. Without this check a background
    // that never moved would pass the loop below.
    EXPECT_GT(largestDifference(start, quarter), 8);
    for (double t : {0.0, 2.5, 7.25}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(sameBytes(composed(project, 160, 90, t).frame,
                              composed(project, 160, 90, t + 10).frame));
    }
    // A still gradient of the same colours stays put.
    TimelineProject still = project;
    still.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    EXPECT_TRUE(sameBytes(composed(still, 160, 90, 0).frame, composed(still, 160, 90, 2.5).frame));
    // Even at time 0 the two modes must differ, so the animated one cannot simply fall back to the
    // still gradient.
    EXPECT_FALSE(sameBytes(composed(still, 160, 90, 0).frame, start));
}

TEST(AnimatedGradientComposition, WhiteGlowScreensOverBlackAtItsPlaceAndStrength) {
    // With black end colours only the white light shows: at phase 0 its centre is at
    // (0.5 + 0.1 sin 3.2, 0.52 + 0.1 cos 2.4), its radius 0.48 of the larger side, its opacity
    // 0.08 + 0.1 (0.5 + 0.5 sin 1.85), falling off linearly.
    const TimelineProject project = animatedProject({0, 0, 0, 1}, {0, 0, 0, 1});
    const int W = 320, H = 180;
    const Composed frame = composed(project, W, H, 0);
    // In numbers: the centre is near (158.1, 80.3), the radius is 153.6 and the opacity about
    // 0.178. Point (160, 5) lies 74.9 away and should read about 255 × 0.178 × 0.513 = 23, while
    // (2, 2) lies 174 away and stays black.
    const double cx = (0.5 + 0.1 * std::sin(3.2)) * W;
    const double cy = (0.52 + 0.1 * std::cos(2.4)) * H;
    const double opacity = 0.08 + 0.1 * (0.5 + 0.5 * std::sin(1.85));
    const struct { int x, y; } points[] = {{160, 5}, {20, 90}, {300, 170}, {2, 2}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // Over the source picture its grey would be read instead of the glow, so a point there
        // stops the test.
        ASSERT_FALSE(inside(frame.content, p.x, p.y));
        const double d = std::hypot(p.x + 0.5 - cx, p.y + 0.5 - cy);
        const double expected = 255 * opacity * std::max(0.0, 1 - d / (0.48 * W));
        const Rgba got = pixelAt(frame.frame, p.x, p.y);
        // Screening over black leaves the light's own value, so no background term is needed; 1.5
        // allows for rounding.
        EXPECT_NEAR(got.r, expected, 1.5);
        EXPECT_EQ(got.r, got.g);
        EXPECT_EQ(got.g, got.b);
        EXPECT_EQ(got.a, 255);
    }
}

// The preview composes at its own size what the export composes at the output size: the same
// picture, scaled.
TEST(AnimatedGradientComposition, SamePictureAtEverySize) {
    const TimelineProject project = animatedProject(violet, teal);
    for (double t : {0.0, 3.4, 8.1}) {
        const Composed small = composed(project, 320, 180, t);
        const Composed large = composed(project, 1280, 720, t);
        int compared = 0;
        // Steps of 11 and 13 give 17 rows of 25 points, 425 in all before those over the content
        // are skipped.
        for (int y = 2; y < 180; y += 11) {
            for (int x = 2; x < 320; x += 13) {
                if (inside(small.content, x, y)) continue;
                SCOPED_TRACE(testing::Message() << "t " << t << " at " << x << ", " << y);
                // The sixteen pixels of the large frame that make up this one.
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) {
                        const Rgba c = pixelAt(large.frame, 4 * x + dx, 4 * y + dy);
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                // Dividing by 16 drops the fraction, which the tolerance of 2 absorbs along with
                // rounding in the two renders.
                EXPECT_TRUE(near(pixelAt(small.frame, x, y), {r / 16, g / 16, b / 16}, 2))
                    << pixelAt(small.frame, x, y);
                ++compared;
            }
        }
        // Keeps the test from passing on nothing if the content ever grew over most of the sampled
        // points.
        EXPECT_GT(compared, 100);
    }
}

}  // namespace animated_gradient_composition_tests
}  // namespace vexelo
