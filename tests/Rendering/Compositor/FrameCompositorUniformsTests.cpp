/*
 * Packs a FrameCompositorConfig into a fixed-size byte block and reads floats back at literal byte
 * offsets, which makes these tests the written form of the block's layout. Most tests go through
 * the render helper, which calls makeRenderUniforms with an output size and the set of bound
 * textures; the last one calls makeFullFrameTransitionUniforms, which fills the same layout from
 * far fewer fields. Every test builds its own config, so none depends on another. A moved field
 * must have its offset changed in each test that reads it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorUniforms.h"

namespace vexelo {
namespace compositor_uniforms_tests {

using Block = std::array<std::uint8_t, FrameCompositorUniforms::byteCount>;

// Copies the bytes out instead of casting the pointer, since a byte array promises neither float
// alignment nor legal aliasing. The offset is in bytes and unchecked: offset + 4 must not pass the
// end of the block.
float at(const Block& block, std::size_t offset) {
    float v;
    std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
}

// The count is in floats, the offset in bytes: run(b, 96, 4) reads at 96, 100, 104 and 108.
// Callers compare the result exactly, so expected values need the float literal that the packed
// value rounds to.
std::vector<float> run(const Block& block, std::size_t offset, std::size_t count) {
    std::vector<float> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(at(block, offset + i * 4));
    return out;
}

// With every texture present, the flags in the block depend on the config alone. Tests about
// missing textures pass their own value.
constexpr FrameCompositorBoundTextures allBound{
    .webcam = true, .overlay = true, .cursor = true, .transitionSourceB = true};

Block render(const FrameCompositorConfig& c, FrameCompositorBoundTextures bound = allBound,
             int w = 1920, int h = 1080) {
    return makeRenderUniforms(c, w, h, bound).bytes();
}

TEST(FrameCompositorUniforms, FieldsLandAtTheirOffsets) {
    FrameCompositorConfig c;
    c.cursorPos = {0.25f, 0.5f};
    c.cursorSizePx = {48, 48};
    c.cursorHotSpotPx = {24, 16.5f};
    c.cursorRadius = 30;
    c.cursorRingWidth = 3;
    c.cursorColor = {1, 0.5f, 0.25f, 0.75f};
    c.clickProgress = 0.4f;
    c.clickMaxRadius = 60;
    c.sharpenAmount = 1.45f;
    // Written with double literals but stored as floats, hence the 0.1f to 0.6f expected at offset
    // 96.
    c.sourceContentRect = {0.1, 0.2, 0.8, 0.6};
    c.sourceCornerRadius = 12;
    c.sourceShadowRadius = 40;
    c.sourceShadowOpacity = 0.5f;
    c.sourceShadowOffsetPx = {3, 7};
    c.backgroundMode = 1;
    c.backgroundBlur = 0.3f;
    c.backgroundStartColor = {0.1f, 0.2f, 0.3f, 1};
    c.backgroundEndColor = {0.4f, 0.5f, 0.6f, 1};
    c.backgroundImageEnabled = 1;
    c.webcamRect = CanvasRect{1500, 800, 300, 200};
    c.webcamOpacity = 0.9f;
    // Shapes are packed as numbers: this one becomes 2 at offset 220, while "circle" becomes 1.
    c.webcamShape = "square";
    c.webcamCornerRadius = 14;
    c.webcamStrokeEnabled = true;
    c.webcamStrokeWidth = 4;
    c.webcamStrokeOpacity = 0.6f;
    c.webcamStrokeColor = {0.2f, 0.3f, 0.4f, 1};
    c.webcamShadowEnabled = true;
    c.webcamShadowRadius = 18;
    c.webcamShadowOpacity = 0.35f;
    c.webcamShadowOffsetPx = {2, 5};
    c.webcamCrop = {0.1f, 0.05f, 0.1f, 0.0f};
    c.webcamAlphaShadowEnabled = true;
    c.annotationEnabled = true;
    c.backgroundAnimationPhase = 0.7f;
    c.backgroundGradientType = 1;
    c.backgroundGradientVector = {0, -1};
    c.backgroundGradientRadialCenter = {0.3f, 0.6f};
    c.backgroundGradientRadialInverted = 1;
    c.backgroundGradientStopCount = 5;
    c.backgroundGradientStop0 = {1, 0, 0, 1};
    c.backgroundGradientStop4 = {0, 0, 1, 1};
    c.backgroundGradientStopPositions = {0, 0.25f, 0.5f, 0.75f};
    c.backgroundGradientStopPosition4 = 1;
    c.proceduralWallpaperStyle = 4;
    c.proceduralWallpaperSeed = 17;
    c.proceduralWallpaperColor0 = {0.9f, 0.8f, 0.7f, 1};
    c.proceduralWallpaperColor3 = {0.1f, 0.2f, 0.3f, 1};
    c.transitionKind = 8;
    c.transitionProgress = 0.3f;
    c.transitionEasedProgress = 0.2f;
    c.transitionDip = 0.4f;
    c.transitionDirection = 2;
    c.transitionIntensity = 0.8f;
    c.transitionColor = {1, 1, 1, 1};
    c.transitionSeed = 75;
    c.transitionSourceBEnabled = 1;
    c.transitionBlurRadiusPx = 9;
    c.transitionBoundaryEdge = 2;

    const Block b = render(c);
    // No zoom region was set above, so this is the config's default: the whole frame, origin 0, 0
    // and size 1, 1.
    EXPECT_EQ(run(b, 0, 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(run(b, 16, 2), (std::vector<float>{1920, 1080}));
    EXPECT_EQ(run(b, 24, 2), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(run(b, 32, 4), (std::vector<float>{48, 48, 24, 16.5f}));
    EXPECT_EQ(run(b, 48, 2), (std::vector<float>{30, 3}));
    EXPECT_EQ(run(b, 64, 4), (std::vector<float>{1, 0.5f, 0.25f, 0.75f}));
    EXPECT_EQ(run(b, 80, 3), (std::vector<float>{0.4f, 60, 1.45f}));
    EXPECT_EQ(run(b, 96, 4), (std::vector<float>{0.1f, 0.2f, 0.8f, 0.6f}));
    EXPECT_EQ(run(b, 112, 3), (std::vector<float>{12, 40, 0.5f}));
    EXPECT_EQ(run(b, 128, 4), (std::vector<float>{3, 7, 1, 0.3f}));
    EXPECT_EQ(run(b, 144, 8), (std::vector<float>{0.1f, 0.2f, 0.3f, 1, 0.4f, 0.5f, 0.6f, 1}));
    EXPECT_EQ(at(b, 176), 1);
    EXPECT_EQ(run(b, 192, 4), (std::vector<float>{1500, 800, 300, 200}));
    // cursor visible, webcam opacity, webcam enabled, shape code
    EXPECT_EQ(run(b, 208, 4), (std::vector<float>{1, 0.9f, 1, 2}));
    // Both enable flags come before the measurements: corner radius, the two flags, stroke width,
    // shadow radius, shadow opacity.
    EXPECT_EQ(run(b, 224, 6), (std::vector<float>{14, 1, 1, 4, 18, 0.35f}));
    // The stroke colour carries the stroke opacity as its alpha.
    EXPECT_EQ(run(b, 256, 4), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.6f}));
    EXPECT_EQ(run(b, 272, 2), (std::vector<float>{2, 5}));
    EXPECT_EQ(run(b, 288, 4), (std::vector<float>{0.1f, 0.05f, 0.1f, 0}));
    // alpha shadow, overlay enabled, punch absent
    EXPECT_EQ(run(b, 304, 3), (std::vector<float>{1, 1, 0}));
    // Without a projection the three matrix rows hold the identity, each row taking four floats
    // with the last one zero.
    EXPECT_EQ(run(b, 320, 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    // Eight corner points of two floats each, then the back face dim: 17 floats, filling bytes 368
    // to 435.
    EXPECT_EQ(run(b, 368, 17), std::vector<float>(17, 0.0f));
    EXPECT_EQ(run(b, 436, 2), (std::vector<float>{0.7f, 1}));
    EXPECT_EQ(run(b, 448, 6), (std::vector<float>{0, -1, 0.3f, 0.6f, 1, 5}));
    EXPECT_EQ(run(b, 480, 4), (std::vector<float>{1, 0, 0, 1}));
    // Gradient stops are 16 bytes apart, so stop 4 sits at 480 + 4 * 16 = 544. The wallpaper
    // colours follow the same step: colour 3 is at 592 + 3 * 16 = 640.
    EXPECT_EQ(run(b, 544, 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(run(b, 560, 7), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 4, 17}));
    EXPECT_EQ(run(b, 592, 4), (std::vector<float>{0.9f, 0.8f, 0.7f, 1}));
    EXPECT_EQ(run(b, 640, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(run(b, 656, 6), (std::vector<float>{8, 0.3f, 0.2f, 0.4f, 2, 0.8f}));
    EXPECT_EQ(run(b, 688, 8), (std::vector<float>{1, 1, 1, 1, 75, 1, 9, 2}));
}

TEST(FrameCompositorUniforms, PaddingStaysZero) {
    FrameCompositorConfig c;
    c.cursorRadius = 5;
    c.transitionColor = {1, 1, 1, 1};
    const Block b = render(c);
    // Each pair is half open: {56, 64} covers bytes 56 to 63, between the ring width that ends at
    // 56 and the cursor colour that starts at 64.
    for (auto [first, end] : std::vector<std::pair<int, int>>{{56, 64},
                                                              {92, 96},
                                                              {124, 128},
                                                              {180, 192},
                                                              {248, 256},
                                                              {280, 288},
                                                              {316, 320},
                                                              {444, 448},
                                                              {472, 480},
                                                              {588, 592},
                                                              {680, 688}}) {
        // Looks at bytes, not floats, because a negative zero would equal 0 as a float while its
        // sign bit is set.
        for (int i = first; i < end; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
    }
}

TEST(FrameCompositorUniforms, ClampsOfTheRenderColumn) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(FrameCompositorConfig&);
        std::size_t offset;
        std::vector<float> expected;
    };
    const std::vector<Row> rows{
        {"zoom region",
         [](FrameCompositorConfig& c) {
             // Origin and size have different lower limits: -0.2 and 1.4 clamp to 0 and 1, while a
             // width of 0 rises to 0.01 and a height of 3 drops to 1.
             c.zoomRegion = {-0.2, 1.4, 0, 3};
         },
         0,
         {0, 1, 0.01f, 1}},
        {"zoomed-in content keeps its size",
         [](FrameCompositorConfig& c) {
             // Unlike the zoom region, content may start outside the frame and be larger than it;
             // only its size has a floor.
             c.sourceContentRect = {-1.2, -0.4, 3.5, 2};
         },
         96,
         {-1.2f, -0.4f, 3.5f, 2}},
        {"empty content becomes a hundredth",
         [](FrameCompositorConfig& c) {
             c.sourceContentRect = {0.2, 0.2, 0, -1};
         },
         96,
         {0.2f, 0.2f, 0.01f, 0.01f}},
        {"negative radii and opacities",
         [](FrameCompositorConfig& c) {
             c.sourceCornerRadius = -3;
             c.sourceShadowRadius = -1;
             c.sourceShadowOpacity = 1.5f;
         },
         112,
         {0, 0, 1}},
        {"sharpen max0", [](FrameCompositorConfig& c) { c.sharpenAmount = -2; }, 88, {0}},
        {"transition values clamp01",
         [](FrameCompositorConfig& c) {
             c.transitionProgress = 1.2f;
             c.transitionEasedProgress = -0.1f;
             c.transitionDip = 2;
         },
         660,
         {1, 0, 1}},
        {"capitalised shape is no circle",
         [](FrameCompositorConfig& c) { c.webcamShape = "Circle"; },
         220,
         {0}},
        {"circle", [](FrameCompositorConfig& c) { c.webcamShape = "circle"; }, 220, {1}},
        {"stroke colour clamps",
         [](FrameCompositorConfig& c) {
             // The colour's own alpha of 0.2 is ignored; the last value comes from the opacity, 3
             // clamped to 1.
             c.webcamStrokeColor = {1.5f, -1, 0.5f, 0.2f};
             c.webcamStrokeOpacity = 3;
         },
         256,
         {1, 0, 0.5f, 1}},
    };
    for (const Row& row : rows) {
        // A fresh config for each row keeps one row's change from reaching the next.
        FrameCompositorConfig c;
        row.change(c);
        EXPECT_EQ(run(render(c), row.offset, row.expected.size()), row.expected) << row.name;
    }
}

// A flag is 1 only when the config asks for the layer and its texture is bound; each half is taken
// away in turn.
TEST(FrameCompositorUniforms, DerivedFlagsFollowTheBoundTextures) {
    FrameCompositorConfig c;
    c.cursorPos = {0.5f, 0.5f};
    c.webcamRect = CanvasRect{10, 10, 100, 100};
    c.webcamOpacity = 1;
    c.annotationEnabled = true;
    c.transitionSourceBEnabled = 1;

    const Block all = render(c);
    EXPECT_EQ(at(all, 208), 1);
    EXPECT_EQ(at(all, 216), 1);
    EXPECT_EQ(at(all, 308), 1);
    EXPECT_EQ(at(all, 708), 1);

    // Same config with nothing bound, so any flag that changes does so because of the textures.
    const Block none = render(c, {});
    EXPECT_EQ(at(none, 208), 0) << "no cursor texture";
    EXPECT_EQ(at(none, 216), 0) << "a webcam rectangle without a webcam frame";
    EXPECT_EQ(at(none, 308), 0) << "overlay asked for but not given";
    EXPECT_EQ(at(none, 708), 0) << "source B asked for but not given";

    FrameCompositorConfig hidden = c;
    // Only y is negative; one coordinate below zero is enough.
    hidden.cursorPos = {0.5f, -0.01f};
    hidden.webcamRect.reset();
    EXPECT_EQ(at(render(hidden), 208), 0) << "a negative coordinate hides the cursor";
    EXPECT_EQ(at(render(hidden), 216), 0) << "a webcam frame without a rectangle";
    EXPECT_EQ(run(render(hidden), 192, 4), std::vector<float>(4, 0.0f));

    FrameCompositorConfig faint = c;
    // Above zero, yet too faint to count: the webcam flag turns off although rectangle and texture
    // are both there.
    faint.webcamOpacity = 0.001f;
    EXPECT_EQ(at(render(faint), 216), 0);
}

TEST(FrameCompositorUniforms, PunchRowsCornersAndDim) {
    FrameCompositorConfig c;
    Punch3DProjection p;
    p.invHomographyRow0 = {0.9f, 0.1f, 0.05f, 0};
    p.invHomographyRow1 = {0.2f, 1.1f, -0.05f, 0};
    p.invHomographyRow2 = {0.01f, 0.02f, 1, 0};
    p.cornerTL = {0.1f, 0.05f};
    p.cornerTR = {0.9f, 0.02f};
    p.cornerBL = {0.12f, 0.95f};
    p.cornerBR = {0.88f, 0.98f};
    p.srcCornerTL = {0.2f, 0.2f};
    p.srcCornerTR = {0.8f, 0.2f};
    p.srcCornerBL = {0.2f, 0.8f};
    p.srcCornerBR = {0.8f, 0.8f};
    p.backFaceDim = 0.3f;
    c.punch3D = p;
    const Block b = render(c);
    EXPECT_EQ(at(b, 312), 1);
    EXPECT_EQ(run(b, 320, 12), (std::vector<float>{0.9f, 0.1f, 0.05f, 0, 0.2f, 1.1f, -0.05f, 0,
                                                   0.01f, 0.02f, 1, 0}));
    // Destination corners come first, then source corners, both in the order top left, top right,
    // bottom left, bottom right.
    EXPECT_EQ(run(b, 368, 16),
              (std::vector<float>{0.1f, 0.05f, 0.9f, 0.02f, 0.12f, 0.95f, 0.88f, 0.98f, 0.2f, 0.2f,
                                  0.8f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(at(b, 432), 0.3f);
}

TEST(FrameCompositorUniforms, FullFrameColumnKeepsOnlyGeometryAndTransition) {
    FrameCompositorConfig c;
    c.cursorPos = {0.5f, 0.5f};
    c.cursorSizePx = {48, 48};
    // Negative sizes extend left and up from the origin: 0.9 - 0.6 = 0.3 and 0.8 - 0.5 = 0.3,
    // leaving a rectangle at 0.3, 0.3 of size 0.6 by 0.5.
    c.sourceContentRect = {0.9, 0.8, -0.6, -0.5};
    c.sourceCornerRadius = -4;
    c.sourceShadowOpacity = 0.5f;
    c.backgroundMode = 1;
    c.webcamRect = CanvasRect{1, 2, 3, 4};
    c.punch3D = Punch3DProjection{};
    c.transitionKind = 6;
    c.transitionProgress = 0.5f;
    c.transitionEasedProgress = 1.5f;
    c.transitionDirection = 3;
    c.transitionColor = {0.2f, 0.4f, 0.6f, 1};
    c.transitionSeed = 12;
    c.transitionBlurRadiusPx = 9;
    c.transitionSourceBEnabled = 0;
    const Block b = makeFullFrameTransitionUniforms(c, 640, 360).bytes();
    // The cursor position set above is replaced by -1, -1, the kind of negative coordinate that
    // hides it in the render column.
    EXPECT_EQ(run(b, 0, 8), (std::vector<float>{0, 0, 1, 1, 640, 360, -1, -1}));
    EXPECT_EQ(run(b, 32, 4), std::vector<float>(4, 0.0f));
    // The standardised rectangle; the radius as given.
    const std::vector<float> rect = run(b, 96, 5);
    // The origin comes out of a subtraction, so these compare within a few units of rounding
    // instead of exactly.
    EXPECT_FLOAT_EQ(rect[0], 0.3f);
    EXPECT_FLOAT_EQ(rect[1], 0.3f);
    EXPECT_FLOAT_EQ(rect[2], 0.6f);
    EXPECT_FLOAT_EQ(rect[3], 0.5f);
    EXPECT_EQ(rect[4], -4);
    // Bytes 120 to 151 span the shadow opacity and the background mode, both set above and both
    // dropped here.
    EXPECT_EQ(run(b, 120, 8), std::vector<float>(8, 0.0f));
    EXPECT_EQ(run(b, 192, 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(at(b, 312), 0);
    EXPECT_EQ(run(b, 320, 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    // Eased progress still clamps, 1.5 to 1, and the direction passes through; dip and intensity
    // are zero.
    EXPECT_EQ(run(b, 656, 6), (std::vector<float>{6, 0.5f, 1, 0, 3, 0}));
    // The source B flag at 708 is 1 although the config has it at 0, and the blur radius of 9 is
    // packed as 0.
    EXPECT_EQ(run(b, 688, 8), (std::vector<float>{0.2f, 0.4f, 0.6f, 1, 12, 1, 0, 0}));
}

}  // namespace compositor_uniforms_tests
}  // namespace vexelo
