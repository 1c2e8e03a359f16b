/*
 * Pins down how the webcam picture's shape, place, size and visibility are worked out for one
 * moment of a project. The tests start from the same small project, built anew in each test,
 * change a few fields and ask for the state at chosen times. baseState reads the style keyframes,
 * presentation segments and overrides, while evaluate may take a layout segment instead and
 * animate its edges. The last test checks the easing curves that give those animations their
 * midpoints.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"

namespace vexelo {
namespace {

using Transition = TimelineWebcamLayoutTransition;
using Direction = TimelineWebcamLayoutSlideDirection;

// Opacity 1 and corner radius 10 are fixed here, so a differing result in a test comes from the
// shape, position or size passed in.
TimelineWebcamStyleKeyframe style(double t, const char* shape, const char* position, double size) {
    TimelineWebcamStyleKeyframe k;
    k.id = Uuid::random();
    k.t = t;
    k.shape = shape;
    k.position = position;
    k.size = size;
    k.opacity = 1;
    k.cornerRadius = 10;
    return k;
}

// The size of 0.3 matters to the slide test, whose off-screen start is worked out from half of it.
// Transitions keep their defaults until a test sets them.
TimelineWebcamLayoutSegment layout(double start, double end, double x, double y) {
    TimelineWebcamLayoutSegment s;
    s.id = Uuid::random();
    s.start = start;
    s.end = end;
    s.positionX = x;
    s.positionY = y;
    s.size = 0.3;
    s.shape = "roundedRect";
    s.cornerRadius = 20;
    return s;
}

// 16:9 output; styles at 0 (circle, bottom right) and 12 (top left); hidden from 10 on.
TimelineProject recorded() {
    TimelineProject p;
    p.duration = 20;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    // A keyframe holds until the next one starts: time 11 still gives the circle, and time 12
    // exactly gives the square.
    p.webcamStyleKeyframes = {style(0, "circle", "bottomRight", 0.2),
                              style(12, "square", "topLeft", 0.25)};
    // The first entry starts at 4, not 0, which leaves a stretch at the beginning that no entry
    // covers.
    p.webcamPresentationSegments = {{Uuid::random(), 4, true, false},
                                    {Uuid::random(), 10, false, false}};
    return p;
}

TEST(WebcamCompositeStateBase, TakesTheStyleAndPresentationHeldAtTheTime) {
    const TimelineProject p = recorded();
    struct Row {
        double t;
        const char* shape;
        const char* position;
        bool visible;
    };
    const Row rows[] = {
        {1, "circle", "bottomRight", true},  // before the first presentation: the first applies
        {11, "circle", "bottomRight", false},
        {12, "square", "topLeft", false},
    };
    for (const Row& row : rows) {
        auto s = WebcamCompositeState::baseState(p, false, row.t);
        EXPECT_EQ(s.shape, row.shape) << row.t;
        EXPECT_EQ(s.position, row.position) << row.t;
        EXPECT_EQ(s.isVisible, row.visible) << row.t;
    }
    // A voice-over always shows the picture.
    EXPECT_TRUE(WebcamCompositeState::baseState(p, true, 11).isVisible);

    // Two keyframes at the same time: the one later in the list wins, so time 13 gives topRight
    // and not topLeft.
    TimelineProject same = p;
    same.webcamStyleKeyframes.push_back(style(12, "circle", "topRight", 0.3));
    EXPECT_EQ(WebcamCompositeState::baseState(same, false, 13).position, "topRight");
}

TEST(WebcamCompositeStateBase, OverridesAndRangesApply) {
    TimelineProject p = recorded();
    p.webcamPipShapeOverride = "roundedRect";
    // Below the smallest size, so the result is raised to 0.08; the corner radius of 150 on the
    // next line is lowered to 100 in the same way.
    p.webcamPipSizeOverride = 0.01;
    p.webcamPipCornerRadiusOverride = 150;
    p.webcamPipPositionX = 0.4;
    p.webcamPipStrokeWidth = 6;
    p.webcamPipShadowRadius = 30;
    p.webcamPipShadowOffsetY = 2;
    // Insets are held between 0 and 0.45 one by one: 0.7 becomes 0.45, -1 becomes 0, and the other
    // two pass unchanged.
    p.webcamCrop = {0.7, -1, 0.2, 0.45};
    auto s = WebcamCompositeState::baseState(p, false, 1);
    EXPECT_EQ(s.shape, "roundedRect");
    EXPECT_EQ(s.size, 0.08);
    EXPECT_EQ(s.cornerRadius, 100);
    EXPECT_EQ(s.customX, 0.4);
    // A custom x may be set alone; the missing y stays empty instead of being filled with a
    // number.
    EXPECT_EQ(s.customY, std::nullopt);
    // Widths in points become fractions by dividing by 220, so 6 gives about 0.027. The shadow
    // radius of 30 comes out as 10 / 220, about 0.045.
    EXPECT_DOUBLE_EQ(s.strokeWidth, 6.0 / 220);
    EXPECT_DOUBLE_EQ(s.shadowRadius, 10.0 / 220);
    EXPECT_EQ(s.shadowOffsetY, 0.5);
    EXPECT_EQ(s.crop, (TimelineWebcamCropInsets{0.45, 0, 0.2, 0.45}));

    p.webcamPipStrokeWidth = 0.15;  // already a fraction, capped
    EXPECT_EQ(WebcamCompositeState::baseState(p, false, 1).strokeWidth, 0.12);
}

TEST(WebcamCompositeStateEvaluate, ChoosesItsSource) {
    TimelineProject p = recorded();
    p.webcamLayoutEnabled = true;
    // Layout is switched on but has no segments, so the base state is used unchanged.
    EXPECT_EQ(WebcamCompositeState::evaluate(p, std::nullopt, 1),
              WebcamCompositeState::baseState(p, false, 1));

    p.webcamLayoutSegments = {layout(2, 5, 0.25, 0.75)};
    auto inside = WebcamCompositeState::evaluate(p, std::nullopt, 3);
    EXPECT_EQ(inside.position, "custom");
    EXPECT_EQ(inside.customX, 0.25);
    EXPECT_EQ(inside.customY, 0.75);
    EXPECT_EQ(inside.shape, "roundedRect");
    EXPECT_TRUE(inside.isVisible);

    // Time 8 lies outside the one segment. The base state would be visible here, from 4 to 10, so
    // the hiding comes from the layout.
    auto outside = WebcamCompositeState::evaluate(p, std::nullopt, 8);
    EXPECT_FALSE(outside.isVisible);
    EXPECT_EQ(outside.opacity, 0);

    // The same time and project as above, but with a clip passed in, gives a visible picture.
    TimelineTrackClip dub;
    dub.trackID = "vuz_webcam";
    EXPECT_TRUE(WebcamCompositeState::evaluate(p, dub, 8).isVisible);

    // The segment covering time 3 is still in the project; the switch alone sends evaluate back to
    // the base state.
    p.webcamLayoutEnabled = false;
    EXPECT_EQ(WebcamCompositeState::evaluate(p, std::nullopt, 3),
              WebcamCompositeState::baseState(p, false, 3));
}

TEST(WebcamCompositeStateLayout, TransitionsAnimateAtTheEdges) {
    TimelineProject p = recorded();
    p.webcamLayoutEnabled = true;

    // A 2 s segment: a 1.5 s fade-in lasts 0.8 s.
    auto fade = layout(2, 4, 0.5, 0.5);
    fade.transitionIn = Transition::fade;
    fade.transitionInDuration = 1.5;
    p.webcamLayoutSegments = {fade};
    // 0.4 s into the shortened 0.8 s fade is one half. With the full 1.5 s it would be about 0.27.
    EXPECT_NEAR(WebcamCompositeState::evaluate(p, std::nullopt, 2.4).opacity, 0.5, 1e-12);
    EXPECT_EQ(WebcamCompositeState::evaluate(p, std::nullopt, 2.8).opacity, 1);

    // Sliding in from the left with nothing before: off screen and hidden at the start.
    auto slide = layout(2, 6, 0.5, 0.6);
    slide.transitionIn = Transition::slide;
    slide.transitionInDirection = Direction::left;
    slide.transitionInDuration = 1;
    slide.transitionOut = Transition::fade;
    slide.transitionOutDuration = 1;
    p.webcamLayoutSegments = {slide};
    auto start = WebcamCompositeState::evaluate(p, std::nullopt, 2);
    // The x is the picture's centre: half of size 0.3 puts its right edge on the frame's left
    // edge, and 0.03 more moves it clear.
    EXPECT_NEAR(*start.customX, -0.15 - 0.03, 1e-12);
    EXPECT_EQ(start.customY, 0.6);
    EXPECT_FALSE(start.isVisible);
    // Half way in, the fade-out waiting at the end does not undo the slide.
    auto halfway = WebcamCompositeState::evaluate(p, std::nullopt, 2.5);
    // The slide curve gives 0.5 at its midpoint, so x is -0.18 + 0.68 * 0.5 = 0.16.
    EXPECT_NEAR(*halfway.customX, -0.18 + (0.5 + 0.18) * 0.5, 1e-12);
    EXPECT_TRUE(halfway.isVisible);
    EXPECT_NEAR(WebcamCompositeState::evaluate(p, std::nullopt, 5.5).opacity, 0.5, 1e-12);
}

TEST(WebcamCompositeStateLayout, TouchingSegmentsHandOver) {
    TimelineProject p = recorded();
    p.webcamLayoutEnabled = true;
    auto first = layout(0, 4, 0.2, 0.2);
    // The gap of 0.0005 s still counts as touching, so this segment takes over from the first one.
    auto second = layout(4.0005, 8, 0.8, 0.8);
    second.transitionIn = Transition::slide;
    second.transitionInDuration = 1;
    first.transitionOut = Transition::fade;
    first.transitionOutDuration = 1;
    auto hidden = layout(8, 12, 0.8, 0.8);
    hidden.isVisible = false;
    second.transitionOut = Transition::fade;
    second.transitionOutDuration = 1;
    p.webcamLayoutSegments = {first, second, hidden};

    // The second picture starts where the first one was and stays visible over the seam.
    auto seam = WebcamCompositeState::evaluate(p, std::nullopt, 4.0005);
    EXPECT_NEAR(*seam.customX, 0.2, 1e-12);
    EXPECT_TRUE(seam.isVisible);
    // Fading out into a hidden segment ends invisible.
    auto end = WebcamCompositeState::evaluate(p, std::nullopt, 7.9999);
    // With 0.0001 s left of a 1 s fade, the opacity is about 0.0001.
    EXPECT_LT(end.opacity, 0.001);
    EXPECT_FALSE(end.isVisible);
}

TEST(WebcamLayoutEasing, Curves) {
    EXPECT_EQ(webcamLayoutEasing(Transition::cut, 0), 0);
    // A cut jumps to its end value as soon as progress leaves 0.
    EXPECT_EQ(webcamLayoutEasing(Transition::cut, 0.1), 1);
    EXPECT_EQ(webcamLayoutEasing(Transition::fade, 0.3), 0.3);
    EXPECT_EQ(webcamLayoutEasing(Transition::slide, 0.5), 0.5);
    // This is 3p² - 2p³: at 0.25, 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(webcamLayoutEasing(Transition::slide, 0.25), 0.15625, 1e-12);
    EXPECT_EQ(webcamLayoutEasing(Transition::scale, 0), 0);
    EXPECT_EQ(webcamLayoutEasing(Transition::scale, 1), 1);
    EXPECT_NEAR(webcamLayoutEasing(Transition::scale, 0.2), 1.125, 1e-12);  // overshoots
}

}  // namespace
}  // namespace vexelo
