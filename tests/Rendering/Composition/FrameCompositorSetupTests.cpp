/*
 * Checks the step from a project and the raw inputs of one frame to its compositor settings and
 * geometry. The builders give a project with strong rounding, a 1920 by 1080 frame at a chosen
 * time and a double zoom segment. Unlike a caller that hands over a finished camera state, these
 * tests let frameCompositorConfig find the zoom from the project's segments at the frame time. The
 * expected values rest on the source and output having the same size.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"

namespace vexelo {
namespace frame_compositor_setup_tests {

// With no padding the unzoomed content fills the frame exactly. The corner radius of 0.5 is above
// the limit on purpose.
TimelineProject roundedProject(bool backgroundEnabled) {
    TimelineProject project;
    project.backgroundSettings.isEnabled = backgroundEnabled;
    project.backgroundSettings.padding = 0;
    project.backgroundSettings.cornerRadius = 0.5;
    project.backgroundSettings.shadow = 0.5;
    project.backgroundSettings.shadowBlur = 0.5;
    return project;
}

// The middle of the frame lies half a frame after its start, at 30 frames per second.
FrameCompositorInputs hdFrame(double t) {
    FrameCompositorInputs inputs;
    inputs.width = 1920;
    inputs.height = 1080;
    inputs.t0 = t;
    inputs.tMid = t + 1.0 / 60;
    inputs.sourceWidth = 1920;
    inputs.sourceHeight = 1080;
    return inputs;
}

// A region half as wide and high as the frame doubles the picture, and its centre at 0.5 keeps the
// zoom symmetrical.
TimelineZoomSegment doubleZoom(double start, double end, bool textClarity) {
    TimelineZoomSegment segment;
    segment.id = Uuid::random();
    segment.start = start;
    segment.end = end;
    segment.source = "manual";
    segment.region = {0.25, 0.25, 0.5, 0.5};
    segment.manualCenterX = 0.5;
    segment.manualCenterY = 0.5;
    segment.textClarityEnabled = textClarity;
    return segment;
}

// The height counts as at least 1, which avoids dividing by zero, and the ratio as at least 0.1:
// 10 / 1000 = 0.01 is raised to 0.1. A NaN width ends at that floor too instead of spreading into
// the geometry.
TEST(FrameSourceAspect, RatioWithItsFloors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double width;
        double height;
        double aspect;
    } rows[] = {
        {"landscape", 1920, 1080, 1920.0 / 1080},
        {"height of one: the width itself", 3, 1, 3},
        {"no size", 0, 0, 0.1},
        {"very tall", 10, 1000, 0.1},
        {"NaN width", nan, 1080, 0.1},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(sourceAspectRatio(row.width, row.height), row.aspect) << row.name;
    }
}

TEST(FrameCompositorSetup, UnzoomedFrameGeometry) {
    const TimelineProject project = roundedProject(true);
    const FrameCompositorSetup setup = frameCompositorConfig(project, hdFrame(2.5));
    EXPECT_EQ(setup.geometry.contentRect, (CanvasRect{0, 0, 1920, 1080}));
    EXPECT_DOUBLE_EQ(setup.geometry.magnification, 1);
    // A corner radius of 0.5 counts as 0.2 of the shorter side.
    EXPECT_FLOAT_EQ(setup.config.sourceCornerRadius, 216);
    // The geometry repeats the radius in the block: 0.2 × 1080 = 216.
    EXPECT_DOUBLE_EQ(setup.geometry.sourceCornerRadius, 216);
    EXPECT_FLOAT_EQ(setup.config.sharpenAmount, 0.12f);
    // Without a transition the seed comes from the middle of the frame: floor(30 × 2.5167).
    EXPECT_EQ(setup.config.transitionSeed, 75);

    const FrameCompositorSetup bare = frameCompositorConfig(roundedProject(false), hdFrame(2.5));
    EXPECT_EQ(bare.config.sourceCornerRadius, 0);
    EXPECT_EQ(bare.config.sourceShadowRadius, 0);
    EXPECT_EQ(bare.config.sourceShadowOpacity, 0);
}

TEST(FrameCompositorSetup, ZoomSegmentOfTheProjectAtTheFrameTime) {
    TimelineProject project = roundedProject(true);
    project.zoomSegments = {doubleZoom(0, 20, true)};
    // Ten seconds is the middle of the segment, far from where the zoom moves in or out.
    const FrameCompositorSetup zoomed = frameCompositorConfig(project, hdFrame(10));
    ASSERT_NEAR(zoomed.geometry.magnification, 2, 1e-9);
    EXPECT_NEAR(zoomed.geometry.contentRect.width, 3840, 1e-6);
    // Twice 1920 is 3840, and centring it leaves (1920 - 3840) / 2 = -960 on the left. The radius
    // doubles from 216 to 432.
    EXPECT_NEAR(zoomed.geometry.contentRect.x, -960, 1e-6);
    EXPECT_NEAR(zoomed.geometry.sourceCornerRadius, 432, 1e-3) << "corners grow with the zoom";
    EXPECT_FLOAT_EQ(zoomed.config.sharpenAmount, 1.45f);

    // The same segment without text clarity: only the sharpening changes, and at 30 s, past its
    // end at 20, the unzoomed value returns.
    project.zoomSegments = {doubleZoom(0, 20, false)};
    EXPECT_FLOAT_EQ(frameCompositorConfig(project, hdFrame(10)).config.sharpenAmount, 0.22f);
    EXPECT_FLOAT_EQ(frameCompositorConfig(project, hdFrame(30)).config.sharpenAmount, 0.12f)
        << "after the segment";
}

TEST(FrameCompositorSetup, FrameInputsReachTheBlock) {
    const TimelineProject project = roundedProject(false);
    FrameCompositorInputs inputs = hdFrame(1);
    inputs.hasOverlayFrame = true;
    inputs.hasBackgroundImage = true;
    inputs.hasTransitionSourceB = true;
    inputs.webcam.shape = "roundedRect";
    inputs.webcam.strokeWidth = 0.01;
    ClipTransitionState seam;
    seam.transition.kind = TimelineClipTransitionKind::dissolve;
    // 2.51 × 30 = 75.3 gives seed 75. The frame's own middle, just after 1 s, would give 30, so
    // the two sources cannot be confused.
    seam.seamTime = 2.51;
    seam.progress = 0.5;
    inputs.transition = seam;

    FrameCompositorConfig c = frameCompositorConfig(project, inputs).config;
    EXPECT_TRUE(c.annotationEnabled);
    EXPECT_EQ(c.backgroundImageEnabled, 1);
    EXPECT_EQ(c.transitionSourceBEnabled, 1);
    EXPECT_EQ(c.transitionKind, 1);
    EXPECT_EQ(c.transitionSeed, 75) << "the seam's seed, whatever the frame time";
    EXPECT_FALSE(c.webcamRect) << "no camera frame";
    // The state asks for a stroke of 0.01, but it is a share of a width that exists only with a
    // camera frame.
    EXPECT_EQ(c.webcamStrokeWidth, 0);
    EXPECT_EQ(c.webcamShadowOffsetPx, (FrameCompositorConfig::Float2{0, 0}));

    // Nothing else changes, so the rectangle and the stroke appear because of this flag alone.
    inputs.hasWebcamFrame = true;
    c = frameCompositorConfig(project, inputs).config;
    ASSERT_TRUE(c.webcamRect);
    EXPECT_EQ(*c.webcamRect, inputs.webcam.pipFrame(1920, 1080));
    EXPECT_FLOAT_EQ(c.webcamStrokeWidth, static_cast<float>(c.webcamRect->width * 0.01));
}

}  // namespace frame_compositor_setup_tests
}  // namespace vexelo
