/*
 * Checks how a project and the state of one output frame are packed into the flat block of numbers
 * the compositor draws from. Small builders supply a project, a frame and a transition, and a test
 * changes a few fields before comparing the packed values. The numbers show the packing rules: the
 * content rectangle becomes fractions of the output, lengths become pixels, enums become codes and
 * out-of-range colours are clamped. Later tests cover the block for a transition still and the two
 * blocks derived from a full one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/States/Punch3DProjection.h"

namespace vexelo {
namespace config_packing_tests {

// The styling values stay the same whether the background is on or off, so a zero in the packed
// block can come only from the switch.
TimelineProject projectWithBackground(bool enabled) {
    TimelineProject project;
    project.backgroundSettings.isEnabled = enabled;
    project.backgroundSettings.padding = 0.1;
    project.backgroundSettings.cornerRadius = 0.05;
    project.backgroundSettings.shadow = 0.6;
    project.backgroundSettings.shadowBlur = 0.5;
    project.backgroundSettings.shadowDistance = 0.5;
    project.backgroundSettings.shadowAngle = 90;
    return project;
}

// A frame with no zoom, camera or transition set; its 16:9 source matches the default output
// shape.
OutputFrameCompositing outputFrame(int w = 1920, int h = 1080) {
    OutputFrameCompositing f;
    f.outputWidth = w;
    f.outputHeight = h;
    f.sourceAspectRatio = 16.0 / 9.0;
    return f;
}

// The red value serves as a label by which a stop can be followed through sorting.
TimelineGradientStop gradientStop(double position, double red) {
    TimelineGradientStop s;
    s.position = position;
    s.color = {red, 0, 0, 1};
    return s;
}

// Progress and eased progress differ so that mixing them up would show. The colour goes past both
// ends on purpose: 2 must come out as 1 and -1 as 0. The seam at 4.0 s gives a seed of 30 × 4 =
// 120.
ClipTransitionState transitionOf(TimelineClipTransitionKind kind, double dip, double intensity) {
    ClipTransitionState s;
    s.transition.kind = kind;
    s.transition.direction = TimelineClipTransitionDirection::down;
    s.transition.intensity = intensity;
    s.transition.color = {2, 0.5, -1, 1};
    s.seamTime = 4.0;
    s.progress = 0.4;
    s.easedProgress = 0.3;
    s.dip = dip;
    return s;
}

TEST(FrameCompositorConfigPacking, PlainExportFrame) {
    const TimelineProject project = projectWithBackground(true);
    OutputFrameCompositing f = outputFrame();
    f.time = 2.51;
    const FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    EXPECT_EQ(c.zoomRegion, (CanvasRect{0, 0, 1, 1}));
    // contentFrame answers in pixels while the block stores fractions of the output, hence the
    // divisions.
    const CanvasRect F = project.backgroundSettings.contentFrame(1920, 1080, 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(c.sourceContentRect.x, F.x / 1920);
    EXPECT_DOUBLE_EQ(c.sourceContentRect.y, F.y / 1080);
    EXPECT_DOUBLE_EQ(c.sourceContentRect.width, F.width / 1920);
    EXPECT_DOUBLE_EQ(c.sourceContentRect.height, F.height / 1080);
    EXPECT_LT(c.sourceContentRect.width, 1) << "the padding leaves a margin";
    EXPECT_EQ(c.transitionKind, 0);
    // With no transition the kind is 0 and the colour opaque black.
    EXPECT_EQ(c.transitionColor, (FrameCompositorConfig::Float4{0, 0, 0, 1}));
    // Thirty steps per second, rounded down: 2.51 × 30 = 75.3 gives 75.
    EXPECT_EQ(c.transitionSeed, 75);
    // m = 1080, no zoom: s = 1.
    EXPECT_FLOAT_EQ(c.sourceCornerRadius, 1080 * 0.05f);
    // 0.5 × 1080 × 0.12 = 64.8 pixels.
    EXPECT_FLOAT_EQ(c.sourceShadowRadius, 0.5f * 1080 * 0.12f);
    EXPECT_FLOAT_EQ(c.sourceShadowOpacity, 0.6f);
    // A shadow angle of 90 sends the whole distance, 0.5 × 1080 × 0.06 = 32.4 pixels, to the
    // right. The other axis is compared with a tolerance because the sine or cosine of a right
    // angle need not come out as an exact zero.
    EXPECT_NEAR(c.sourceShadowOffsetPx[0], 0.5 * 1080 * 0.06, 1e-3);
    EXPECT_NEAR(c.sourceShadowOffsetPx[1], 0, 1e-3);
    EXPECT_FLOAT_EQ(c.sharpenAmount, 0.12f);
    EXPECT_FALSE(c.punch3D);
    EXPECT_FALSE(c.webcamRect);
    EXPECT_FALSE(c.annotationEnabled);

    // Corner, shadow opacity and offset must be exactly zero with the background off, although the
    // project still holds values for them.
    const FrameCompositorConfig bare = outputFrameCompositorConfig(projectWithBackground(false), f);
    EXPECT_EQ(bare.sourceCornerRadius, 0);
    EXPECT_EQ(bare.sourceShadowOpacity, 0);
    EXPECT_EQ(bare.sourceShadowOffsetPx, (FrameCompositorConfig::Float2{0, 0}));
}

TEST(FrameCompositorConfigPacking, FullZoomPutsTheTargetOverTheWholeFrame) {
    const TimelineProject project = projectWithBackground(true);
    OutputFrameCompositing f = outputFrame();
    f.zoomCamera.isZooming = true;
    f.zoomCamera.targetRegion = {0.25, 0.25, 0.5, 0.5};
    f.zoomCamera.zoomProgress = 1;
    f.zoomTextClarityEnabled = true;
    const FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    // The target starts at 0.25 and is 0.5 wide. To fill the frame, the content grows to 1 / 0.5 =
    // 2 frame widths and starts at -0.25 / 0.5 = -0.5, left of the output.
    EXPECT_NEAR(c.sourceContentRect.x, -0.5, 1e-9);
    EXPECT_NEAR(c.sourceContentRect.y, -0.5, 1e-9);
    EXPECT_NEAR(c.sourceContentRect.width, 2, 1e-9);
    EXPECT_NEAR(c.sourceContentRect.height, 2, 1e-9);
    // A full zoom sharpens by 1.45 with text clarity and by 0.22 without it, against 0.12 for the
    // unzoomed frame.
    EXPECT_FLOAT_EQ(c.sharpenAmount, 1.45f);
    // The corner radius grows with the zoom scale.
    const CanvasRect F = project.backgroundSettings.contentFrame(1920, 1080, 16.0 / 9.0);
    // The zoomed content is 2 × 1920 = 3840 pixels wide, so its ratio to the unzoomed width is the
    // factor for the radius.
    EXPECT_NEAR(c.sourceCornerRadius, 1080 * 0.05 * (3840 / F.width), 1e-2);

    f.zoomTextClarityEnabled = false;
    EXPECT_FLOAT_EQ(outputFrameCompositorConfig(project, f).sharpenAmount, 0.22f);
}

TEST(FrameCompositorConfigPacking, GradientStopsKeptSortedAndPadded) {
    const TimelineProject project = projectWithBackground(true);
    OutputFrameCompositing f = outputFrame();
    // Seven stops for five places. The cut comes first and keeps 0.9, 0.2, 1.5, 0.5 and -1;
    // clamping and sorting then give 0, 0.2, 0.5, 0.9 and 1. Sorting before the cut would have let
    // in the stops at 0.0 and 0.1.
    f.background.gradientStops = {gradientStop(0.9, 0.1), gradientStop(0.2, 0.2),
                                  gradientStop(1.5, 0.3), gradientStop(0.5, 0.4),
                                  gradientStop(-1, 0.5),  gradientStop(0.0, 0.6),
                                  gradientStop(0.1, 0.7)};
    FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    EXPECT_EQ(c.backgroundGradientStopCount, 5);
    EXPECT_EQ(c.backgroundGradientStopPositions,
              (FrameCompositorConfig::Float4{0, 0.2f, 0.5f, 0.9f}));
    // The fifth position has a field of its own because a Float4 holds four.
    EXPECT_EQ(c.backgroundGradientStopPosition4, 1);
    // Red 0.5 belongs to the stop given at -1, so a colour must travel with its position through
    // the sort.
    EXPECT_FLOAT_EQ(c.backgroundGradientStop0[0], 0.5f) << "the first five, then sorted";
    EXPECT_FLOAT_EQ(c.backgroundGradientStop1[0], 0.2f);
    EXPECT_FLOAT_EQ(c.backgroundGradientStop4[0], 0.3f);

    // A lone stop counts as two, and the remaining slots repeat it, so there is no unset slot to
    // blend towards.
    f.background.gradientStops = {gradientStop(0.4, 0.8)};
    c = outputFrameCompositorConfig(project, f);
    EXPECT_EQ(c.backgroundGradientStopCount, 2);
    for (const auto& stop : {c.backgroundGradientStop1, c.backgroundGradientStop2,
                             c.backgroundGradientStop3, c.backgroundGradientStop4}) {
        EXPECT_FLOAT_EQ(stop[0], 0.8f);
    }
    EXPECT_EQ(c.backgroundGradientStopPositions,
              (FrameCompositorConfig::Float4{0.4f, 0.4f, 0.4f, 0.4f}));

    // No stops: the two end colours.
    f.background.gradientStops.clear();
    f.background.startColor = {0, 1, 0, 1};
    f.background.endColor = {0, 0, 1, 1};
    c = outputFrameCompositorConfig(project, f);
    EXPECT_EQ(c.backgroundGradientStop0, (FrameCompositorConfig::Float4{0, 1, 0, 1}));
    EXPECT_EQ(c.backgroundGradientStop1, (FrameCompositorConfig::Float4{0, 0, 1, 1}));
    // The end colours sit at 0 and 1, and the spare positions repeat the last one, keeping the
    // list in ascending order.
    EXPECT_EQ(c.backgroundGradientStopPositions, (FrameCompositorConfig::Float4{0, 1, 1, 1}));
}

TEST(FrameCompositorConfigPacking, BackgroundCodesVectorAndWallpaper) {
    const TimelineProject project = projectWithBackground(true);
    OutputFrameCompositing f = outputFrame();
    f.background.mode = TimelineBackgroundMode::wallpaper;
    f.background.gradientAngle = -270;  // 90°: the vector points right
    f.background.proceduralWallpaperStyle = TimelineProceduralWallpaperStyle::liquidRipple;
    // Two colours for at least three slots: the third repeats the last one given.
    f.background.proceduralWallpaperColors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    f.hasBackgroundImage = true;
    const FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    // Wallpaper and image share code 2, so the code alone does not tell them apart.
    EXPECT_EQ(c.backgroundMode, 2);
    EXPECT_EQ(c.backgroundImageEnabled, 1);
    // -270 wraps round to 90, whose vector is (1, 0). The tolerance covers the rounding of sine
    // and cosine.
    EXPECT_NEAR(c.backgroundGradientVector[0], 1, 1e-6);
    EXPECT_NEAR(c.backgroundGradientVector[1], 0, 1e-6);
    EXPECT_EQ(c.proceduralWallpaperStyle, 6);
    EXPECT_EQ(c.proceduralWallpaperColor2, (FrameCompositorConfig::Float4{0, 1, 0, 1}));
    EXPECT_EQ(c.proceduralWallpaperColor3, (FrameCompositorConfig::Float4{0, 1, 0, 1}));

    struct Row {
        TimelineBackgroundMode mode;
        float code;
    };
    // Wallpaper is left out of this table because the packed block above already covers it.
    for (Row row : {Row{TimelineBackgroundMode::color, 0}, Row{TimelineBackgroundMode::gradient, 1},
                    Row{TimelineBackgroundMode::image, 2},
                    Row{TimelineBackgroundMode::animatedGradient, 3}}) {
        EXPECT_EQ(backgroundModeCode(row.mode), row.code);
    }
}

TEST(FrameCompositorConfigPacking, CursorScaledForTheOutput) {
    const TimelineProject project = projectWithBackground(false);
    OutputFrameCompositing f = outputFrame();
    f.cursor.isVisible = true;
    f.cursor.x = 0.5;
    f.cursor.y = 0.25;
    f.cursor.cursorScale = 1;
    f.cursor.ringEnabled = true;
    f.cursor.ringRadius = 20;
    f.cursor.ringWidth = 2;
    // The green value of 2 lies out of range and must be packed as 1.
    f.cursor.ringColor = {1, 2, 0, 1};
    f.cursor.clickPulseEnabled = true;
    f.cursor.clickPulseMaxRadius = 30;
    f.cursor.clickProgress = 0.5;
    const SyntheticCursorAsset arrow = SyntheticCursorCatalog::asset(SyntheticCursorKind::arrow);
    // Without a picture the expected sizes below would have nothing to be measured from, so the
    // test stops here.
    ASSERT_FALSE(arrow.image.isNull());

    FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    // 1080 ÷ 720: every pointer size is one and a half times its picture's.
    EXPECT_FLOAT_EQ(c.cursorSizePx[0], static_cast<float>(arrow.pointSize().width * 1.5));
    EXPECT_FLOAT_EQ(c.cursorHotSpotPx[1], static_cast<float>(arrow.hotSpot.y * 1.5));
    // Ring radius, ring width and pulse radius follow the same factor: 20 becomes 30, 2 becomes 3
    // and 30 becomes 45. Click progress and position are fractions and stay as they are.
    EXPECT_FLOAT_EQ(c.cursorRadius, 30);
    EXPECT_FLOAT_EQ(c.cursorRingWidth, 3);
    EXPECT_FLOAT_EQ(c.clickMaxRadius, 45);
    EXPECT_FLOAT_EQ(c.clickProgress, 0.5f);
    EXPECT_EQ(c.cursorColor, (FrameCompositorConfig::Float4{1, 1, 0, 1}));
    EXPECT_FLOAT_EQ(c.cursorPos[0], 0.5f);
    EXPECT_FLOAT_EQ(c.cursorPos[1], 0.25f);

    OutputFrameCompositing small = f;
    small.outputWidth = 1280;
    small.outputHeight = 720;
    c = outputFrameCompositorConfig(project, small);
    // At a height of 720 the factor is 1 and the pointer keeps its picture's size.
    EXPECT_FLOAT_EQ(c.cursorSizePx[0], static_cast<float>(arrow.pointSize().width));

    // Hidden during a transition.
    f.transition = transitionOf(TimelineClipTransitionKind::dissolve, 0.5, 1);
    c = outputFrameCompositorConfig(project, f);
    // A position of (-1, -1) lies outside the 0 to 1 frame and means no pointer; the sizes and
    // radii are zeroed as well.
    EXPECT_EQ(c.cursorPos, (FrameCompositorConfig::Float2{-1, -1}));
    EXPECT_EQ(c.cursorSizePx, (FrameCompositorConfig::Float2{0, 0}));
    EXPECT_EQ(c.cursorRadius, 0);
    EXPECT_EQ(c.clickMaxRadius, 0);
}

TEST(FrameCompositorConfigPacking, WebcamFromItsStateAndFrame) {
    TimelineProject project = projectWithBackground(false);
    // Goes with the alpha shadow expected further down, once there is a camera frame.
    project.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed;
    OutputFrameCompositing f = outputFrame();
    f.webcam.shape = "roundedRect";
    f.webcam.size = 0.25;
    f.webcam.cornerRadius = 4;
    f.webcam.strokeWidth = 0.01;
    f.webcam.shadowRadius = 0.05;
    f.webcam.shadowOffsetX = 0.02;
    f.webcam.shadowOffsetY = 0.04;
    f.webcam.opacity = 0.8;
    f.webcam.crop = {0.1, 0.2, 0.3, 0.0};

    FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    EXPECT_FALSE(c.webcamRect) << "no camera frame for this output frame";
    // The stored radius of 4 counts as 8, here and in the scaled value below.
    EXPECT_EQ(c.webcamCornerRadius, 8) << "unscaled without a rectangle";
    // The stroke is a share of the camera picture's width, so without a rectangle it comes to
    // nothing.
    EXPECT_EQ(c.webcamStrokeWidth, 0);

    f.hasWebcamFrame = true;
    c = outputFrameCompositorConfig(project, f);
    ASSERT_TRUE(c.webcamRect);
    EXPECT_EQ(*c.webcamRect, f.webcam.pipFrame(1920, 1080));
    const double w = c.webcamRect->width;
    // A size of 0.25 takes a quarter of the output's 1920 pixels. From these 480 follow a corner
    // radius of 8 × 480 / 200 = 19.2, a stroke of 4.8, a shadow radius of 24 and a downward shadow
    // offset of 19.2.
    EXPECT_DOUBLE_EQ(w, 480);
    EXPECT_FLOAT_EQ(c.webcamCornerRadius, static_cast<float>(8 * w / 200));
    EXPECT_FLOAT_EQ(c.webcamStrokeWidth, static_cast<float>(w * 0.01));
    EXPECT_FLOAT_EQ(c.webcamShadowRadius, static_cast<float>(w * 0.05));
    EXPECT_FLOAT_EQ(c.webcamShadowOffsetPx[1], static_cast<float>(w * 0.04));
    EXPECT_EQ(c.webcamCrop, (FrameCompositorConfig::Float4{0.1f, 0.2f, 0.3f, 0}));
    EXPECT_FLOAT_EQ(c.webcamOpacity, 0.8f);
    EXPECT_TRUE(c.webcamAlphaShadowEnabled);

    f.webcam.shape = "circle";
    c = outputFrameCompositorConfig(project, f);
    EXPECT_EQ(c.webcamShape, "circle");
    // A circle needs no corner radius, so the stored one is dropped.
    EXPECT_EQ(c.webcamCornerRadius, 0);
    f.webcam.shape = "hexagon";
    // A shape name that is not known falls back to the rounded rectangle.
    EXPECT_EQ(outputFrameCompositorConfig(project, f).webcamShape, "roundedRect");
}

TEST(FrameCompositorConfigPacking, PunchAndTransition) {
    const TimelineProject project = projectWithBackground(true);
    OutputFrameCompositing f = outputFrame();
    f.punch3D.isActive = true;
    f.punch3D.rotateXDeg = 8;
    f.punch3D.rotateYDeg = -12;
    f.punch3D.scale = 1.02;
    f.punch3D.perspective = 1500;
    f.punch3D.lateralOffset = 0.05;
    f.transition = transitionOf(TimelineClipTransitionKind::blur, 0.5, 0.8);
    f.hasTransitionSourceB = true;
    const FrameCompositorConfig c = outputFrameCompositorConfig(project, f);
    ASSERT_TRUE(c.punch3D);
    // The projection is expected to start from the packed content rectangle, in fractions of the
    // output, and not from one in pixels.
    EXPECT_EQ(*c.punch3D,
              punch3DProjection(c.sourceContentRect, {1920, 1080}, 8, -12, 0, 1.02, 1500, 0.05));
    // Blur packs as 5 and the direction down as 3.
    EXPECT_EQ(c.transitionKind, 5);
    EXPECT_EQ(c.transitionDirection, 3);
    EXPECT_FLOAT_EQ(c.transitionProgress, 0.4f);
    EXPECT_FLOAT_EQ(c.transitionEasedProgress, 0.3f);
    EXPECT_FLOAT_EQ(c.transitionDip, 0.5f);
    EXPECT_FLOAT_EQ(c.transitionIntensity, 0.8f);
    EXPECT_EQ(c.transitionColor, (FrameCompositorConfig::Float4{1, 0.5f, 0, 1}));
    // Taken from the seam at 4.0 s and not from the frame's time, which this test leaves unset: 4
    // × 30 = 120.
    EXPECT_EQ(c.transitionSeed, 120);
    EXPECT_EQ(c.transitionSourceBEnabled, 1);
    // Dip times intensity times 18, here 0.5 × 0.8 × 18 = 7.2 pixels.
    EXPECT_FLOAT_EQ(c.transitionBlurRadiusPx, 0.5f * 0.8f * 18);

    OutputFrameCompositing intro = f;
    intro.transition = transitionOf(TimelineClipTransitionKind::dissolve, 0.5, 0.8);
    intro.transition->boundaryEdge = TimelineBoundaryTransitionEdge::outro;
    intro.hasTransitionSourceB = false;
    const FrameCompositorConfig o = outputFrameCompositorConfig(project, intro);
    // The outro edge packs as 2. The dissolve has the same dip and intensity as the blur before
    // it, yet its blur radius is 0.
    EXPECT_EQ(o.transitionBoundaryEdge, 2);
    EXPECT_EQ(o.transitionBlurRadiusPx, 0);
    EXPECT_EQ(o.transitionSourceBEnabled, 0);
}

TEST(FrameCompositorConfigPacking, TransitionStillAndTheThreeFrames) {
    TransitionStillCompositing still;
    // Handed over as fractions already, so it must come out unchanged, as must the corner radius.
    still.sourceContentRect = {0.1, 0.1, 0.8, 0.8};
    still.sourceCornerRadius = 14;
    still.background.mode = TimelineBackgroundMode::image;
    still.transition = transitionOf(TimelineClipTransitionKind::blur, 0.5, 0.5);
    still.hasTransitionSourceB = true;
    const FrameCompositorConfig c = transitionStillCompositorConfig(still);
    EXPECT_EQ(c.sourceContentRect, still.sourceContentRect);
    EXPECT_EQ(c.sourceCornerRadius, 14);
    EXPECT_EQ(c.sourceShadowOpacity, 0);
    // The mode keeps its image code even though no image is at hand; a separate flag records that.
    EXPECT_EQ(c.backgroundMode, 2);
    EXPECT_EQ(c.backgroundImageEnabled, 0);
    EXPECT_EQ(c.cursorPos, (FrameCompositorConfig::Float2{-1, -1}));
    EXPECT_EQ(c.webcamShape, "roundedRect");
    EXPECT_EQ(c.sharpenAmount, 0);
    // 0.5 × 0.5 × 18 = 4.5 pixels.
    EXPECT_FLOAT_EQ(c.transitionBlurRadiusPx, 0.5f * 0.5f * 18);
    EXPECT_EQ(c.transitionSourceBEnabled, 1);

    // Filled with the extras a still lacks, so that the two derived blocks have something to
    // remove or keep.
    FrameCompositorConfig full = c;
    full.sourceShadowOpacity = 0.5f;
    full.cursorPos = {0.3f, 0.3f};
    full.webcamRect = CanvasRect{1, 1, 10, 10};
    full.webcamOpacity = 1;
    full.annotationEnabled = true;
    full.punch3D = Punch3DProjection{};
    const FrameCompositorConfig plain = plainTransitionFrameConfig(full);
    // -1 is a value of its own, apart from the 0 that stands for no transition.
    EXPECT_EQ(plain.transitionKind, -1);
    // The direction survives, so the block is a copy with certain parts cleared, not a fresh one.
    EXPECT_EQ(plain.transitionDirection, full.transitionDirection);
    EXPECT_EQ(plain.sourceShadowOpacity, 0);
    EXPECT_EQ(plain.cursorPos, (FrameCompositorConfig::Float2{-1, -1}));
    EXPECT_FALSE(plain.webcamRect);
    EXPECT_FALSE(plain.annotationEnabled);
    EXPECT_FALSE(plain.punch3D);
    EXPECT_EQ(plain.transitionSourceBEnabled, 0);

    // In contrast to the plain block, camera and annotations stay here. The transition itself is
    // switched off through kind 0 and a dip of 0, while its colour and seed are carried over.
    const FrameCompositorConfig side = transitionSidesFrameConfig(full);
    EXPECT_EQ(side.transitionKind, 0);
    EXPECT_EQ(side.transitionDip, 0);
    EXPECT_EQ(side.transitionColor, full.transitionColor);
    EXPECT_EQ(side.transitionSeed, full.transitionSeed);
    EXPECT_TRUE(side.webcamRect);
    EXPECT_TRUE(side.annotationEnabled);

    EXPECT_TRUE(isFullFrameTransitionKind(TimelineClipTransitionKind::warp));
    EXPECT_FALSE(isFullFrameTransitionKind(TimelineClipTransitionKind::wipe));
}

}  // namespace config_packing_tests
}  // namespace vexelo
