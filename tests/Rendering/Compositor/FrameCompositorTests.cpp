#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "CompositorTestSupport.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {
namespace frame_compositor_tests {

using namespace compositor_test_support;

constexpr int outputWidth = 64;
constexpr int outputHeight = 36;
constexpr Rgba midGrey{128, 128, 128};
constexpr Rgba red{255, 0, 0};
constexpr Rgba green{0, 255, 0};
constexpr Rgba blue{0, 0, 255};
constexpr Rgba yellow{255, 255, 0};

// A 16 × 8 source with four coloured quadrants: red, green / blue, yellow.
PixelBuffer quadrantSource() {
    PixelBuffer source(16, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            setPixel(source, x, y, y < 4 ? (x < 8 ? red : green) : (x < 8 ? blue : yellow));
        }
    }
    return source;
}

FrameCompositorConfig greyBackground() {
    FrameCompositorConfig c;
    c.backgroundMode = 0;
    c.backgroundStartColor = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    return c;
}

struct Fixture : ::testing::Test {
    FrameCompositor compositor{2};
    PixelBuffer output{outputWidth, outputHeight};
    PixelBuffer source = quadrantSource();

    void render(const FrameCompositorConfig& c, const PixelBuffer* sourceB = nullptr,
                const PixelBuffer* background = nullptr, const PixelBuffer* webcam = nullptr,
                const PixelBuffer* overlay = nullptr) {
        compositor.render(output, source, sourceB, background, webcam, overlay, c);
    }
    Rgba at(int x, int y) const { return pixelAt(output, x, y); }
};

using FrameCompositorRender = Fixture;

TEST_F(FrameCompositorRender, SolidAndGradientBackgrounds) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    render(c);
    EXPECT_EQ(at(1, 1), midGrey);
    EXPECT_EQ(at(outputWidth - 2, outputHeight - 2), midGrey);

    // Left to right from red to blue.
    c.backgroundMode = 1;
    c.backgroundGradientVector = {1, 0};
    c.backgroundGradientStopCount = 2;
    c.backgroundGradientStop0 = {1, 0, 0, 1};
    c.backgroundGradientStop1 = {0, 0, 1, 1};
    c.backgroundGradientStopPositions = {0, 1, 1, 1};
    c.backgroundGradientStopPosition4 = 1;
    render(c);
    EXPECT_TRUE(near(at(0, 2), {253, 0, 2}, 3)) << at(0, 2);
    EXPECT_TRUE(near(at(outputWidth - 1, 2), {2, 0, 253}, 3)) << at(outputWidth - 1, 2);
    EXPECT_TRUE(near(at(outputWidth / 2, 2), {126, 0, 129}, 4)) << at(outputWidth / 2, 2);

    // Stops that repeat the one before add nothing, and the steps after them still count: red
    // over the first half, then to blue, then to green.
    c.backgroundGradientStopCount = 4;
    c.backgroundGradientStop0 = {1, 0, 0, 1};
    c.backgroundGradientStop1 = {1, 0, 0, 1};
    c.backgroundGradientStop2 = {0, 0, 1, 1};
    c.backgroundGradientStop3 = {0, 1, 0, 1};
    c.backgroundGradientStopPositions = {0, 0.5f, 0.75f, 1};
    render(c);
    EXPECT_TRUE(near(at(outputWidth / 4, 2), red, 1)) << at(outputWidth / 4, 2);
    EXPECT_TRUE(near(at(outputWidth * 5 / 8, 2), {128, 0, 127}, 8)) << at(outputWidth * 5 / 8, 2);
    EXPECT_TRUE(near(at(outputWidth - 1, 2), {0, 251, 4}, 6)) << at(outputWidth - 1, 2);
}

TEST_F(FrameCompositorRender, ContentFramePlacedAndScaled) {
    FrameCompositorConfig c = greyBackground();
    // 32 × 18 pixels from (16, 9): each source quadrant covers 16 × 9 output pixels.
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    render(c);
    EXPECT_EQ(at(20, 12), red);
    EXPECT_EQ(at(43, 12), green);
    EXPECT_EQ(at(20, 24), blue);
    EXPECT_EQ(at(43, 24), yellow);
    EXPECT_EQ(at(14, 12), midGrey);
    EXPECT_EQ(at(50, 24), midGrey);
    EXPECT_EQ(at(20, 7), midGrey);
    EXPECT_EQ(at(20, 28), midGrey);
}

TEST_F(FrameCompositorRender, RoundedCornersAndShadowStayOutsideTheContent) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    c.sourceCornerRadius = 6;
    c.sourceShadowRadius = 4;
    c.sourceShadowOpacity = 1;
    c.sourceShadowOffsetPx = {0, 3};
    render(c);
    EXPECT_EQ(at(16, 9).r, at(16, 9).g) << "the corner pixel shows the ground, not red";
    EXPECT_EQ(at(20, 12), red);
    const Rgba belowContent = at(32, 28);
    EXPECT_LT(belowContent.r, 100) << "the shadow darkens the ground below the content";
    EXPECT_EQ(belowContent.r, belowContent.b);
    EXPECT_EQ(at(32, 4), midGrey) << "the shadow is offset downwards";
}

TEST_F(FrameCompositorRender, ZoomShowsTheCentreOfTheSourceEnlarged) {
    FrameCompositorConfig c = greyBackground();
    // Twice the output, centred: the output shows the middle half of the source.
    c.sourceContentRect = {-0.5, -0.5, 2, 2};
    render(c);
    EXPECT_EQ(at(2, 2), red);
    EXPECT_EQ(at(outputWidth - 3, 2), green);
    EXPECT_EQ(at(2, outputHeight - 3), blue);
    EXPECT_EQ(at(outputWidth - 3, outputHeight - 3), yellow);
    // No ground anywhere: the zoomed content covers the frame.
    EXPECT_NE(at(0, 0), midGrey);
}

TEST_F(FrameCompositorRender, WebcamCircleAndSquare) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 0.01, 0.01};
    // Rows 4 to 27: the rectangle is measured from the bottom edge.
    c.webcamRect = CanvasRect{20, 8, 24, 24};
    c.webcamOpacity = 1;
    c.webcamShape = "circle";
    const PixelBuffer camera = solidFrame(8, 8, green);
    render(c, nullptr, nullptr, &camera);
    EXPECT_EQ(at(32, 16), green);
    EXPECT_EQ(at(20, 4), midGrey) << "outside the circle";
    EXPECT_EQ(at(43, 27), midGrey);

    c.webcamShape = "square";
    render(c, nullptr, nullptr, &camera);
    EXPECT_EQ(at(20, 4), green);
    EXPECT_EQ(at(43, 27), green);
    EXPECT_EQ(at(19, 4), midGrey);

    // Without a frame the rectangle draws nothing.
    render(c);
    EXPECT_EQ(at(32, 16), midGrey);
}

// A webcam row is drawn only over the columns its picture or its shadow reaches. Every pixel
// shows the picture's coverage over the shadow's darkening, as worked out pixel by pixel here,
// for each shape, at fractional places, off either edge and with the shadow moved aside: a
// column left out wrongly would stay grey where the picture or the shadow belongs.
TEST_F(FrameCompositorRender, WebcamDrawnWhereverItsPictureOrShadowReaches) {
    constexpr int w = 160;
    constexpr int h = 100;
    constexpr float shadowRadius = 9;
    struct Case {
        const char* name;
        CanvasRect rect;  // measured from the bottom edge
        const char* shape;
        float corner;
        float shadowX, shadowY;
    };
    const Case cases[] = {
        {"circle", {37.3, 21.6, 61.5, 61.5}, "circle", 0, 0, 0},
        {"circle, shadow moved aside", {50.2, 10.4, 45, 45}, "circle", 0, 7.5, -4},
        {"wide circle off the left edge", {-20.5, 30, 70, 40}, "circle", 0, -3, 5},
        {"rounded rectangle off the right edge", {120.7, 40.1, 60, 36}, "roundedRect", 9.5, 4, 4},
        {"square", {10, 5, 30.5, 22.25}, "square", 0, 2, 2},
    };
    const PixelBuffer camera = solidFrame(32, 24, {255, 255, 255});
    const PixelBuffer grey = solidFrame(8, 8, midGrey);
    for (const Case& k : cases) {
        FrameCompositorConfig c = greyBackground();
        c.sourceContentRect = {0, 0, 1, 1};
        c.webcamRect = k.rect;
        c.webcamOpacity = 1;
        c.webcamShape = k.shape;
        c.webcamCornerRadius = k.corner;
        c.webcamShadowEnabled = true;
        c.webcamShadowRadius = shadowRadius;
        c.webcamShadowOpacity = 1;
        c.webcamShadowOffsetPx = {k.shadowX, k.shadowY};
        PixelBuffer out(w, h);
        compositor.render(out, grey, nullptr, nullptr, &camera, nullptr, c);

        const float camW = static_cast<float>(k.rect.width);
        const float camH = static_cast<float>(k.rect.height);
        const float cx = static_cast<float>(k.rect.x) + camW / 2;
        const float cy = h - static_cast<float>(k.rect.y) - camH / 2;
        const float half = std::min(camW, camH) / 2;
        const float radius = k.shape == std::string("circle")   ? half
                             : k.shape == std::string("square") ? 0.0f
                                                                : std::min(k.corner, half);
        auto distance = [&](float px, float py) {
            const float qx = std::fabs(px - cx) - (camW / 2 - radius);
            const float qy = std::fabs(py - cy) - (camH / 2 - radius);
            return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                   std::min(std::max(qx, qy), 0.0f) - radius;
        };
        int reached = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float px = x + 0.5f;
                const float py = y + 0.5f;
                // The picture is sampled over the frame's rows and its columns' pixels only; the
                // edge's half-covered pixels beyond them show the shadow.
                const bool picture = py >= cy - camH / 2 && py < cy + camH / 2 &&
                                     x >= std::floor(cx - camW / 2) && x < std::ceil(cx + camW / 2);
                const float cover =
                    picture ? std::clamp(0.5f - distance(px, py), 0.0f, 1.0f) : 0.0f;
                const float t = std::clamp(
                    0.5f - distance(px - k.shadowX, py - k.shadowY) / shadowRadius, 0.0f, 1.0f);
                const float shadow = t * t * (3 - 2 * t);
                const float under = 1 - cover - shadow * (1 - cover);
                const int level = static_cast<int>(std::lround(255 * cover + 128 * under));
                if (level != 128) ++reached;
                ASSERT_TRUE(near(pixelAt(out, x, y), {level, level, level}, 2))
                    << k.name << " at " << x << ", " << y << ": " << pixelAt(out, x, y)
                    << ", expected " << level;
            }
        }
        EXPECT_GT(reached, 200) << k.name;
    }
}

TEST_F(FrameCompositorRender, WebcamCropAndBorder) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 0.01, 0.01};
    c.webcamRect = CanvasRect{16, 12, 32, 16};
    c.webcamOpacity = 1;
    c.webcamShape = "square";
    // Crop away the left half of the camera: only its green and yellow side shows.
    c.webcamCrop = {0.5f, 0, 0, 0};
    const PixelBuffer camera = quadrantSource();
    render(c, nullptr, nullptr, &camera);
    EXPECT_EQ(at(20, 10), green);
    EXPECT_EQ(at(20, 21), yellow);

    c.webcamStrokeEnabled = true;
    c.webcamStrokeWidth = 2;
    c.webcamStrokeOpacity = 1;
    c.webcamStrokeColor = {0, 0, 1, 1};
    render(c, nullptr, nullptr, &camera);
    EXPECT_EQ(at(16, 11), blue);
    EXPECT_EQ(at(17, 11), blue);
    EXPECT_EQ(at(20, 11), green);
}

TEST_F(FrameCompositorRender, CursorDrawnAtItsHotSpot) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 0.01, 0.01};
    const SyntheticCursorAsset arrow = SyntheticCursorCatalog::asset(SyntheticCursorKind::arrow);
    ASSERT_FALSE(arrow.image.isNull());
    c.cursorKind = SyntheticCursorKind::arrow;
    c.cursorSizePx = {static_cast<float>(arrow.pointSize().width),
                      static_cast<float>(arrow.pointSize().height)};
    c.cursorHotSpotPx = {static_cast<float>(arrow.hotSpot.x), static_cast<float>(arrow.hotSpot.y)};
    // Hot point at output pixel (20, 6).
    c.cursorPos = {20.0f / outputWidth, 6.0f / outputHeight};
    render(c);
    EXPECT_EQ(compositor.cursorTextureCount(), 1u);
    // Inside the arrow's body, just below and right of the tip: dark.
    const Rgba body = at(23, 15);
    EXPECT_LT(body.r, 40) << body;
    // Left of and above the tip: ground.
    EXPECT_EQ(at(17, 3), midGrey);
    EXPECT_EQ(at(17, 15), midGrey);

    // The same pointer hidden.
    c.cursorPos = {-1, -1};
    render(c);
    EXPECT_EQ(at(23, 15), midGrey);
}

TEST_F(FrameCompositorRender, CursorRingAroundTheHotPoint) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 0.01, 0.01};
    c.cursorSizePx = {1, 1};
    c.cursorPos = {0.5f, 0.5f};
    c.cursorRadius = 10;
    c.cursorRingWidth = 2;
    c.cursorColor = {1, 0, 0, 1};
    render(c);
    EXPECT_TRUE(near(at(32 + 10, 18), red, 4)) << at(32 + 10, 18);
    EXPECT_TRUE(near(at(32, 18 - 10), red, 4)) << at(32, 18 - 10);
    EXPECT_EQ(at(32 + 5, 18), midGrey);
    EXPECT_EQ(at(32 + 14, 18), midGrey);
}

TEST_F(FrameCompositorRender, OverlayOnlyWhenEnabled) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    PixelBuffer overlay(outputWidth, outputHeight);
    for (int y = 10; y < 14; ++y) {
        for (int x = 18; x < 24; ++x) setPixel(overlay, x, y, yellow);
    }
    setPixel(overlay, 40, 20, {0, 0, 255, 128});
    render(c, nullptr, nullptr, nullptr, &overlay);
    EXPECT_EQ(at(20, 12), red) << "overlay given but not enabled";

    c.annotationEnabled = true;
    render(c, nullptr, nullptr, nullptr, &overlay);
    EXPECT_EQ(at(20, 12), yellow);
    EXPECT_EQ(at(24, 12), red);
    // Half-transparent blue over yellow.
    EXPECT_TRUE(near(at(40, 20), {127, 127, 128})) << at(40, 20);
}

TEST_F(FrameCompositorRender, DissolveHalfWayMixesBothSides) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 1, 1};
    source = solidFrame(16, 8, red);
    const PixelBuffer other = solidFrame(16, 8, blue);
    c.transitionKind = 1;
    c.transitionProgress = 0.5f;
    c.transitionEasedProgress = 0.5f;
    c.transitionDip = 1;
    c.transitionSourceBEnabled = 1;
    render(c, &other);
    EXPECT_TRUE(near(at(32, 18), {128, 0, 128})) << at(32, 18);

    // Without the other side an intro fades the content in from the ground.
    c.transitionSourceBEnabled = 0;
    c.transitionBoundaryEdge = 1;
    c.transitionEasedProgress = 0.25f;
    c.transitionDip = 0.75f;
    render(c);
    EXPECT_TRUE(near(at(32, 18), {160, 96, 96})) << at(32, 18);
}

TEST_F(FrameCompositorRender, DipToColourAndWipe) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 1, 1};
    source = solidFrame(16, 8, red);
    c.transitionKind = 2;
    c.transitionDip = 1;
    c.transitionColor = {1, 1, 1, 1};
    render(c);
    EXPECT_EQ(at(5, 5), (Rgba{255, 255, 255}));

    // Wipe to the right, a quarter of the way: the incoming side covers the left quarter.
    const PixelBuffer other = solidFrame(16, 8, blue);
    c.transitionKind = 8;
    c.transitionDirection = 1;
    c.transitionProgress = 0.25f;
    c.transitionEasedProgress = 0.25f;
    c.transitionDip = 0.5f;
    c.transitionSourceBEnabled = 1;
    render(c, &other);
    EXPECT_EQ(at(8, 18), blue);
    EXPECT_EQ(at(24, 18), red);
}

TEST_F(FrameCompositorRender, PunchShiftMovesTheContent) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    c.punch3D =
        punch3DProjection(c.sourceContentRect, {outputWidth, outputHeight}, 0, 0, 0, 1, 1000, 0.25);
    render(c);
    EXPECT_EQ(at(20, 12), midGrey) << "the content's left edge moved a quarter to the right";
    EXPECT_EQ(at(36, 12), red);
    EXPECT_EQ(at(59, 24), yellow);

    // Turned away: the back is dimmed.
    c.punch3D =
        punch3DProjection(c.sourceContentRect, {outputWidth, outputHeight}, 0, 180, 0, 1, 1000, 0);
    render(c);
    const Rgba dimmed = at(32 + 11, 12);
    EXPECT_TRUE(near(dimmed, {102, 0, 0}, 3)) << dimmed;
}

TEST_F(FrameCompositorRender, BandsDoNotChangeThePicture) {
    FrameCompositorConfig flat = greyBackground();
    flat.sourceContentRect = {0.1, 0.05, 0.8, 0.8};
    flat.sourceCornerRadius = 5;
    flat.sourceShadowRadius = 6;
    flat.sourceShadowOpacity = 0.5f;
    flat.sharpenAmount = 0.5f;
    flat.backgroundMode = 1;
    flat.backgroundGradientType = 1;
    flat.backgroundGradientRadialCenter = {0.3f, 0.4f};
    flat.backgroundGradientStopCount = 3;
    flat.backgroundGradientStop0 = {1, 0, 0, 1};
    flat.backgroundGradientStop1 = {0, 1, 0, 1};
    flat.backgroundGradientStop2 = {0, 0, 1, 1};
    flat.backgroundGradientStopPositions = {0, 0.5f, 1, 1};
    flat.webcamRect = CanvasRect{40, 4, 16, 12};
    flat.webcamOpacity = 0.9f;
    flat.webcamShadowEnabled = true;
    flat.webcamShadowRadius = 3;
    flat.webcamShadowOpacity = 0.5f;
    FrameCompositorConfig tilted = flat;
    tilted.punch3D = punch3DProjection(flat.sourceContentRect, {outputWidth, outputHeight}, 10, -20,
                                       3, 0.9, 600, 0);
    const PixelBuffer camera = quadrantSource();
    // The wide frame's column tables are shared out between the threads too.
    FrameCompositorConfig wide = flat;
    wide.webcamRect = CanvasRect{30, 4, 300, 30};
    FrameCompositor single(1);
    FrameCompositor many(5);
    for (const auto& [c, w, h] :
         {std::tuple{flat, outputWidth, outputHeight},
          std::tuple{tilted, outputWidth, outputHeight}, std::tuple{wide, 420, 40}}) {
        PixelBuffer a(w, h);
        PixelBuffer b(w, h);
        single.render(a, source, nullptr, nullptr, &camera, nullptr, c);
        many.render(b, source, nullptr, nullptr, &camera, nullptr, c);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(w) * 4), 0)
                << w << "x" << h << ", row " << y;
        }
    }
}

// Opaque content under no other layer is written straight from the sampled source; a
// transparent overlay of another size makes every column go through the layered path instead.
// Both must give the same bytes, sharpening overshoot and clamps included, enlarged and reduced
// (where neighbouring columns read texels apart), from a column that is not a multiple of four,
// and where the source's edge columns, both of whose texels are the edge texel, lie inside.
TEST_F(FrameCompositorRender, DirectAndLayeredColumnsAgree) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
        double left, contentWidth;
    };
    for (const Case& k : {Case{97, 20, 300, 24, -0.1, 1.3}, Case{397, 61, 230, 40, 0.013, 1.3},
                          Case{13, 9, 300, 24, 0.05, 0.9}}) {
        PixelBuffer patterned(k.sourceWidth, k.sourceHeight);
        for (int y = 0; y < k.sourceHeight; ++y) {
            for (int x = 0; x < k.sourceWidth; ++x) {
                setPixel(patterned, x, y, {(x * 37) % 256, (y * 53 + x) % 256, (x ^ y) * 7 % 256});
            }
        }
        FrameCompositorConfig c = greyBackground();
        c.sourceContentRect = {k.left, -0.1, k.contentWidth, 1.2};
        c.sharpenAmount = 0.8f;
        c.annotationEnabled = true;
        const PixelBuffer clearOverlay(8, 8);
        for (int threads : {1, 3}) {
            FrameCompositor compositor(threads);
            PixelBuffer direct(k.width, k.height);
            PixelBuffer layered(k.width, k.height);
            compositor.render(direct, patterned, nullptr, nullptr, nullptr, nullptr, c);
            compositor.render(layered, patterned, nullptr, nullptr, nullptr, &clearOverlay, c);
            for (int y = 0; y < k.height; ++y) {
                ASSERT_EQ(std::memcmp(direct.row(y), layered.row(y), k.width * 4), 0)
                    << k.sourceWidth << " wide, row " << y;
            }
        }
    }
}

// Under an opaque webcam at full opacity the content is not drawn where the picture hides it
// wholly. A picture with one texel of alpha 254, in a corner its shape leaves out, hides nothing
// by that rule and is drawn over everything: both must give the same bytes, at the picture's
// edge, its border and its shadow too, for each shape at fractional places.
TEST_F(FrameCompositorRender, ContentUnderAnOpaqueWebcamIsSkippedWithoutChangingAByte) {
    constexpr int w = 200;
    constexpr int h = 120;
    PixelBuffer patterned(173, 101);
    for (int y = 0; y < 101; ++y) {
        for (int x = 0; x < 173; ++x) {
            setPixel(patterned, x, y, {(x * 37) % 256, (y * 53 + x) % 256, (x ^ y) * 7 % 256});
        }
    }
    PixelBuffer camera(48, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x) setPixel(camera, x, y, {(x * 11) % 256, 200, (y * 9) % 256});
    }
    PixelBuffer nearlyOpaque = camera.clone();
    nearlyOpaque.data()[3] = 254;
    struct Case {
        const char* name;
        CanvasRect rect;  // measured from the bottom edge
        const char* shape;
        float corner;
        float stroke;
    };
    const Case cases[] = {
        {"circle with a border", {60.3, 20.7, 70.5, 70.5}, "circle", 0, 3},
        {"circle", {101.6, 33.2, 55, 55}, "circle", 0, 0},
        {"rounded rectangle", {20.4, 10.1, 90, 60}, "roundedRect", 14.5, 2},
        {"square off the right edge", {150.5, 40.25, 80, 50}, "square", 0, 0},
    };
    for (const Case& k : cases) {
        FrameCompositorConfig c = greyBackground();
        c.sourceContentRect = {0.05, 0.08, 0.9, 0.84};
        c.sourceCornerRadius = 12;
        c.sharpenAmount = 0.4f;
        c.webcamRect = k.rect;
        c.webcamOpacity = 1;
        c.webcamShape = k.shape;
        c.webcamCornerRadius = k.corner;
        c.webcamStrokeEnabled = k.stroke > 0;
        c.webcamStrokeWidth = k.stroke;
        c.webcamStrokeOpacity = 1;
        c.webcamStrokeColor = {1, 1, 1, 1};
        c.webcamShadowEnabled = true;
        c.webcamShadowRadius = 8;
        c.webcamShadowOpacity = 0.4f;
        for (int threads : {1, 3}) {
            FrameCompositor compositor(threads);
            PixelBuffer skipped(w, h);
            PixelBuffer drawn(w, h);
            compositor.render(skipped, patterned, nullptr, nullptr, &camera, nullptr, c);
            compositor.render(drawn, patterned, nullptr, nullptr, &nearlyOpaque, nullptr, c);
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(std::memcmp(skipped.row(y), drawn.row(y), w * 4), 0)
                    << k.name << ", " << threads << " threads, row " << y;
            }
            // The picture is there, not the content beneath it.
            const int cx = static_cast<int>(k.rect.x + k.rect.width / 2);
            const int cy = h - static_cast<int>(k.rect.y + k.rect.height / 2);
            if (cx < w) {
                EXPECT_EQ(pixelAt(skipped, cx, cy).g, 200) << k.name;
            }
        }
    }
}

// Whole rows resample the source through a column table shared by the frame, in groups of
// columns where the processor allows; a wipe that hides nothing yet samples every pixel on its
// own instead. Both must show the same picture (to rounding) whether the source is enlarged,
// shrunk a lot, or placed at odd columns of an odd-sized frame, and whether the columns are
// written straight or under a layer. A single translucent texel keeps the rows that blend it
// from being taken for opaque content, whichever of their two source rows holds it.
TEST_F(FrameCompositorRender, RowAndPixelSamplingAgree) {
    struct Case {
        int sourceW, sourceH, outputW, outputH;
        CanvasRect rect;
        int translucentX = -1, translucentY = -1;
    };
    const Case cases[] = {
        {97, 20, 300, 24, {-0.1, -0.1, 1.3, 1.2}},          // enlarged about three times
        {301, 40, 64, 36, {0.05, 0.1, 0.9, 0.8}},           // shrunk about five times
        {130, 50, 203, 41, {0.013, 0.02, 0.97, 0.95}},      // odd sizes and offsets
        {40, 30, 123, 37, {0.2, -0.05, 0.75, 1.1}},         // starts mid-frame, rows clamp
        {97, 20, 300, 24, {-0.1, -0.1, 1.3, 1.2}, 50, 9},   // translucent mid-row
        {97, 20, 300, 24, {-0.1, -0.1, 1.3, 1.2}, 70, 10},  // the next source row
        {97, 20, 300, 24, {-0.1, -0.1, 1.3, 1.2}, 3, 0},    // first row, near the edge
    };
    FrameCompositor compositor(1);
    const PixelBuffer clearOverlay(8, 8);
    for (const Case& k : cases) {
        PixelBuffer patterned(k.sourceW, k.sourceH);
        for (int y = 0; y < k.sourceH; ++y) {
            for (int x = 0; x < k.sourceW; ++x) {
                setPixel(patterned, x, y,
                         {(x * 37 + y) % 256, (y * 53 + x * 3) % 256, (x ^ y) * 7 % 256});
            }
        }
        if (k.translucentX >= 0) {
            setPixel(patterned, k.translucentX, k.translucentY, {200, 40, 90, 128});
        }
        FrameCompositorConfig plain = greyBackground();
        plain.sourceContentRect = k.rect;
        plain.annotationEnabled = true;
        FrameCompositorConfig wipe = plain;
        wipe.transitionKind = 8;
        wipe.transitionDirection = 1;
        PixelBuffer rows(k.outputW, k.outputH);
        PixelBuffer layered(k.outputW, k.outputH);
        PixelBuffer pixels(k.outputW, k.outputH);
        compositor.render(rows, patterned, nullptr, nullptr, nullptr, nullptr, plain);
        compositor.render(layered, patterned, nullptr, nullptr, nullptr, &clearOverlay, plain);
        compositor.render(pixels, patterned, nullptr, nullptr, nullptr, nullptr, wipe);
        // The wipe's soft edge lies on the last columns.
        for (int y = 0; y < k.outputH; ++y) {
            for (int x = 0; x < k.outputW - 2; ++x) {
                ASSERT_TRUE(near(pixelAt(rows, x, y), pixelAt(pixels, x, y), 1))
                    << k.sourceW << " into " << k.outputW << " at " << x << ", " << y << ": "
                    << pixelAt(rows, x, y) << " against " << pixelAt(pixels, x, y);
                ASSERT_TRUE(near(pixelAt(layered, x, y), pixelAt(pixels, x, y), 1))
                    << k.sourceW << " into " << k.outputW << " at " << x << ", " << y;
            }
        }
    }
}

// The overlay's drawn rectangle only saves work: any rectangle holding every drawn pixel gives the
// bytes of the whole-frame pass.
TEST_F(FrameCompositorRender, OverlayDrawnRectangleGivesTheSameBytes) {
    constexpr int w = 300;
    constexpr int h = 40;
    PixelBuffer patterned(97, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 97; ++x) {
            setPixel(patterned, x, y, {(x * 37) % 256, (y * 53 + x) % 256, (x ^ y) * 7 % 256});
        }
    }
    PixelBuffer overlay(w, h);
    for (int y = 6; y < 12; ++y) {
        for (int x = 70; x < 95; ++x) setPixel(overlay, x, y, yellow);
    }
    setPixel(overlay, 201, 30, {0, 0, 255, 128});
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {-0.1, -0.1, 1.3, 1.2};
    c.sharpenAmount = 0.5f;
    c.annotationEnabled = true;
    FrameCompositor compositor(3);
    PixelBuffer whole(w, h);
    compositor.render(whole, patterned, nullptr, nullptr, nullptr, &overlay, c);

    const std::vector<CanvasRect> holding = {
        {70, 6, 132, 25},        // exact
        {69.5, 5.2, 133, 25.1},  // fractional edges round outwards
        {-50, -50, 1000, 1000},  // beyond the frame
        {std::nan(""), 0, 10, 10},
    };
    for (const CanvasRect& rect : holding) {
        c.overlayDrawnRect = rect;
        PixelBuffer clipped(w, h);
        compositor.render(clipped, patterned, nullptr, nullptr, nullptr, &overlay, c);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(std::memcmp(whole.row(y), clipped.row(y), w * 4), 0)
                << "row " << y << " with rect " << rect.x << ", " << rect.y;
        }
    }

    // The rectangle is honoured: a box left outside it is not blended.
    c.overlayDrawnRect = CanvasRect{100, 0, 200, 40};
    PixelBuffer clipped(w, h);
    compositor.render(clipped, patterned, nullptr, nullptr, nullptr, &overlay, c);
    EXPECT_EQ(pixelAt(whole, 80, 8), yellow);
    EXPECT_NE(pixelAt(clipped, 80, 8), yellow);
    EXPECT_EQ(pixelAt(clipped, 201, 30), pixelAt(whole, 201, 30));
}

// A compositor keeps its column tables while the frames' geometry stays; each frame of a
// sequence that changes the zoom, the source's width or the webcam's place must still show what
// a compositor drawing it first shows.
TEST_F(FrameCompositorRender, FramesOfAnotherGeometryAreNotDrawnWithTheLastTables) {
    constexpr int w = 150;
    constexpr int h = 40;
    auto patterned = [](int sw, int sh) {
        PixelBuffer p(sw, sh);
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw; ++x) {
                setPixel(p, x, y, {(x * 37 + y) % 256, (y * 53 + x * 3) % 256, (x ^ y) * 7 % 256});
            }
        }
        return p;
    };
    const PixelBuffer narrow = patterned(60, 20);
    const PixelBuffer wide = patterned(97, 20);
    const PixelBuffer camera = patterned(32, 24);
    FrameCompositorConfig base = greyBackground();
    base.sourceContentRect = {-0.1, -0.1, 1.3, 1.2};
    base.webcamRect = CanvasRect{100, 5, 30, 30};
    base.webcamOpacity = 1;
    FrameCompositorConfig zoomed = base;
    zoomed.sourceContentRect = {-0.3, -0.2, 1.6, 1.4};
    FrameCompositorConfig moved = base;
    moved.webcamRect = CanvasRect{20, 5, 30, 30};
    FrameCompositorConfig cropped = base;
    cropped.webcamCrop = {0.2f, 0, 0.1f, 0};
    // Needs no source columns, and its webcam lies beyond the frame: no tables are made.
    FrameCompositorConfig tiltedAway = base;
    tiltedAway.punch3D = punch3DProjection(base.sourceContentRect, {w, h}, 10, -20, 3, 0.9, 600, 0);
    tiltedAway.webcamRect = CanvasRect{400, 5, 30, 30};
    struct Frame {
        const char* name;
        const FrameCompositorConfig& config;
        const PixelBuffer& source;
    };
    const Frame frames[] = {
        {"first", base, wide},
        {"same again", base, wide},
        {"zoomed in", zoomed, wide},
        {"narrower source", base, narrow},
        {"webcam moved", moved, wide},
        {"webcam cropped", cropped, wide},
        {"first once more", base, wide},
        {"tilted, webcam away", tiltedAway, wide},
        {"first after the tilt", base, wide},
    };
    FrameCompositor kept(3);
    for (const Frame& f : frames) {
        PixelBuffer a(w, h);
        PixelBuffer b(w, h);
        kept.render(a, f.source, nullptr, nullptr, &camera, nullptr, f.config);
        FrameCompositor(3).render(b, f.source, nullptr, nullptr, &camera, nullptr, f.config);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(std::memcmp(a.row(y), b.row(y), w * 4), 0) << f.name << ", row " << y;
        }
    }
}

// The pixels showing only the background and the content's shadow are kept from one frame to
// the next. A run of frames whose geometry, background, fade and layers change, with frames that
// repeat the last one's backdrop between them, must give each frame's bytes as a compositor that
// draws it alone gives them.
TEST_F(FrameCompositorRender, KeptBackdropGivesEachFrameItsOwnBytes) {
    constexpr int w = 300;
    constexpr int h = 120;
    PixelBuffer screen(97, 41);
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 97; ++x) {
            setPixel(screen, x, y, {(x * 37 + y) % 256, (y * 53 + x * 3) % 256, (x ^ y) * 7 % 256});
        }
    }
    const PixelBuffer camera = quadrantSource();
    const PixelBuffer backgroundImage = solidFrame(w, h, blue);
    // A caption box over the background's top-left corner and the content's edge.
    PixelBuffer overlay(w, h);
    for (int y = 4; y < 20; ++y) {
        for (int x = 10; x < 90; ++x) setPixel(overlay, x, y, {200, 30, 30});
    }
    FrameCompositorConfig rest = greyBackground();
    rest.backgroundMode = 1;
    rest.backgroundGradientVector = {0.6f, 0.8f};
    rest.backgroundGradientStopCount = 3;
    rest.backgroundGradientStop0 = {0.1f, 0.2f, 0.5f, 1};
    rest.backgroundGradientStop1 = {0.6f, 0.3f, 0.7f, 1};
    rest.backgroundGradientStop2 = {0.9f, 0.7f, 0.4f, 1};
    rest.backgroundGradientStopPositions = {0, 0.5f, 1, 1};
    rest.sourceContentRect = {0.06, 0.08, 0.88, 0.84};
    rest.sourceCornerRadius = 9;
    rest.sourceShadowRadius = 12;
    rest.sourceShadowOpacity = 0.5f;
    rest.sourceShadowOffsetPx = {0, 4};
    rest.sharpenAmount = 0.12f;
    rest.webcamRect = CanvasRect{230, 8, 40, 40};
    rest.webcamShape = "circle";
    rest.webcamOpacity = 1;
    rest.webcamShadowEnabled = true;
    rest.webcamShadowRadius = 6;
    rest.webcamShadowOpacity = 0.4f;
    rest.annotationEnabled = true;
    FrameCompositorConfig webcamMoved = rest;
    webcamMoved.webcamRect = CanvasRect{4, 70, 40, 40};
    FrameCompositorConfig zoomed = rest;
    zoomed.zoomRegion = {0.2, 0.2, 0.5, 0.5};
    zoomed.sharpenAmount = 0.22f;
    FrameCompositorConfig grown = zoomed;
    grown.sourceContentRect = {0.02, 0.03, 0.96, 0.94};
    FrameCompositorConfig fading = rest;
    fading.transitionKind = 1;
    fading.transitionProgress = 0.3f;
    fading.transitionEasedProgress = 0.3f;
    fading.transitionDip = 0.4f;
    FrameCompositorConfig sideways = rest;
    sideways.sourceContentRect = {0.10, 0.08, 0.80, 0.84};
    FrameCompositorConfig otherStops = rest;
    otherStops.backgroundGradientStop1 = {0.2f, 0.8f, 0.3f, 1};
    FrameCompositorConfig image = rest;
    image.backgroundMode = 2;
    image.backgroundImageEnabled = 1;
    FrameCompositorConfig washed = rest;
    washed.transitionKind = 2;
    washed.transitionProgress = 0.4f;
    washed.transitionEasedProgress = 0.4f;
    washed.transitionDip = 0.6f;
    washed.transitionColor = {0.1f, 0.1f, 0.1f, 1};
    struct Frame {
        const char* name;
        const FrameCompositorConfig& config;
        int w = 300;
        int h = 120;
        bool overlay = false;
    };
    const Frame frames[] = {
        {"at rest", rest},
        {"at rest again", rest},
        {"caption shown", rest, w, h, true},
        {"webcam moved", webcamMoved},
        {"zooming in", zoomed},
        {"zoom grows the frame", grown},
        {"grown again", grown},
        {"grown, caption shown", grown, w, h, true},
        {"zoom out to rest", rest},
        {"fading", fading},
        {"still fading", fading},
        {"fading on", fading},
        {"rest after the fade", rest},
        {"other gradient", otherStops},
        {"other gradient again", otherStops},
        {"other gradient, caption shown", otherStops, w, h, true},
        {"background image", image},
        {"rest after the image", rest},
        {"colour wash", washed},
        {"rest after the wash", rest},
        {"rest, caption shown", rest, w, h, true},
        {"smaller frame", rest, 200, 90},
        {"smaller again", rest, 200, 90},
        {"smaller, caption hidden", rest, 200, 90},
        {"rest at the first size", rest},
        {"first size again", rest},
        {"first size, third frame", rest},
        {"moved sideways", sideways},
        {"sideways again", sideways},
        {"sideways, third frame", sideways},
    };
    for (int threads : {1, 3}) {
        FrameCompositor kept(threads);
        for (const Frame& f : frames) {
            PixelBuffer a(f.w, f.h);
            PixelBuffer b(f.w, f.h);
            const PixelBuffer* over = f.overlay ? &overlay : nullptr;
            kept.render(a, screen, nullptr, &backgroundImage, &camera, over, f.config);
            FrameCompositor(threads).render(b, screen, nullptr, &backgroundImage, &camera, over,
                                            f.config);
            for (int y = 0; y < f.h; ++y) {
                ASSERT_EQ(std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(f.w) * 4), 0)
                    << f.name << ", " << threads << " threads, row " << y;
            }
        }
    }
}

TEST_F(FrameCompositorRender, NextFrameInTheSameBufferIsReadAfresh) {
    FrameCompositorConfig c = greyBackground();
    c.sourceContentRect = {0, 0, 1, 1};
    c.sharpenAmount = 0.12f;
    source = solidFrame(16, 8, red);
    render(c);
    EXPECT_EQ(at(32, 18), red);
    // A decoder writes the next frame into the buffer it used before.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) setPixel(source, x, y, blue);
    }
    render(c);
    EXPECT_EQ(at(32, 18), blue);
}

TEST_F(FrameCompositorRender, MissingPicturesAreErrors) {
    const FrameCompositorConfig c = greyBackground();
    output = solidFrame(outputWidth, outputHeight, blue);
    PixelBuffer empty;
    EXPECT_THROW(compositor.render(output, empty, nullptr, nullptr, nullptr, nullptr, c),
                 FrameCompositorError);
    EXPECT_EQ(at(0, 0), blue) << "a failed frame leaves the output untouched";
    EXPECT_THROW(compositor.render(empty, source, nullptr, nullptr, nullptr, nullptr, c),
                 FrameCompositorError);
    EXPECT_THROW(compositor.renderFullFrameTransition(output, source, source, empty, c),
                 FrameCompositorError);
    // Empty optional frames are simply left out.
    EXPECT_NO_THROW(compositor.render(output, source, &empty, &empty, &empty, &empty, c));
}

TEST(FrameCompositorCursorTexture, SizesRoundUpAndAreCached) {
    FrameCompositor compositor(1);
    const PixelBuffer* tiny = compositor.cursorTexture(SyntheticCursorKind::arrow, 0.3f, 0.3f);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->width(), 1);
    EXPECT_EQ(tiny->height(), 1);
    const PixelBuffer* odd = compositor.cursorTexture(SyntheticCursorKind::ibeam, 31.2f, 40);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->width(), 32);
    EXPECT_EQ(odd->height(), 40);
    EXPECT_EQ(compositor.cursorTexture(SyntheticCursorKind::ibeam, 31.9f, 39.5f), odd);
    EXPECT_EQ(compositor.cursorTextureCount(), 2u);
    EXPECT_EQ(compositor.cursorTexture(SyntheticCursorKind::ibeam, NAN, 10), nullptr);
    EXPECT_EQ(compositor.cursorTextureCount(), 2u);
}

using FrameCompositorFullFrame = Fixture;

TEST_F(FrameCompositorFullFrame, FlipShowsOutgoingThenIncoming) {
    const PixelBuffer outgoing = solidFrame(outputWidth, outputHeight, red);
    const PixelBuffer incoming = solidFrame(outputWidth, outputHeight, blue);
    const PixelBuffer plain = solidFrame(outputWidth, outputHeight, midGrey);
    FrameCompositorConfig c;
    c.sourceContentRect = {0.25, 0.25, 0.5, 0.5};
    c.transitionKind = 6;
    c.transitionDirection = 0;
    c.transitionEasedProgress = 0.1f;
    compositor.renderFullFrameTransition(output, outgoing, incoming, plain, c);
    EXPECT_EQ(at(2, 2), midGrey) << "outside the card: the plain frame";
    EXPECT_TRUE(near(at(32, 18), red, 16)) << at(32, 18);

    c.transitionEasedProgress = 0.9f;
    compositor.renderFullFrameTransition(output, outgoing, incoming, plain, c);
    EXPECT_TRUE(near(at(32, 18), blue, 16)) << at(32, 18);
    // The card is narrow while nearly edge-on.
    c.transitionEasedProgress = 0.45f;
    compositor.renderFullFrameTransition(output, outgoing, incoming, plain, c);
    EXPECT_EQ(at(20, 18), midGrey);
}

TEST_F(FrameCompositorFullFrame, WhipPanSlidesBothFrames) {
    const PixelBuffer outgoing = solidFrame(outputWidth, outputHeight, red);
    const PixelBuffer incoming = solidFrame(outputWidth, outputHeight, blue);
    FrameCompositorConfig c;
    c.transitionKind = 9;
    c.transitionDirection = 1;  // right
    c.transitionEasedProgress = 0.5f;
    compositor.renderFullFrameTransition(output, outgoing, incoming, outgoing, c);
    EXPECT_EQ(at(8, 18), blue);
    EXPECT_EQ(at(56, 18), red);
}

}  // namespace frame_compositor_tests
}  // namespace vexelo
