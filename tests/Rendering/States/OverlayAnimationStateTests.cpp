/*
 * Checks how entrance and exit animations turn into an opacity, scale, offset and blur radius.
 * Time becomes a progress value, where 0 is fully away and 1 is at rest, and easing may reshape
 * it; the effect for the animation's kind is then applied to a state that starts at rest. Some
 * tests go the whole way from an annotation or visual asset and a time, others pass a progress
 * straight to the effect function. An entrance and an exit that overlap act on the same state one
 * after the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

namespace vexelo {
namespace overlay_animation_state_tests {

using Kind = TimelineAnnotationAnimationKind;
using Direction = TimelineAnimationSlideDirection;

// Linear by default, so progress equals the share of the duration that has passed. Slide
// direction, offset and Bézier points keep their defaults unless a test sets them.
TimelineAnnotationAnimation animation(
    Kind kind, double duration,
    TimelineAnnotationEasing easing = TimelineAnnotationEasing::linear) {
    TimelineAnnotationAnimation a;
    a.kind = kind;
    a.duration = duration;
    a.easing = easing;
    return a;
}

TimelineAnnotation annotation(double start, double end, TimelineAnnotationAnimation entrance,
                              TimelineAnnotationAnimation exit) {
    TimelineAnnotation a;
    a.startTime = start;
    a.endTime = end;
    a.entranceAnimation = entrance;
    a.exitAnimation = exit;
    return a;
}

// Compares with a tolerance because scale and offsets come from products and a sine. Braced
// expectations list opacity, scale, offsetX, offsetY and blurRadius in that order; a state at rest
// is 1, 1, 0, 0, 0.
void expectState(const OverlayAnimationState& actual, const OverlayAnimationState& expected) {
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-9);
    EXPECT_NEAR(actual.scale, expected.scale, 1e-9);
    EXPECT_NEAR(actual.offsetX, expected.offsetX, 1e-9);
    EXPECT_NEAR(actual.offsetY, expected.offsetY, 1e-9);
    EXPECT_NEAR(actual.blurRadius, expected.blurRadius, 1e-9);
}

const TimelineAnnotationAnimation noAnimation = animation(Kind::none, 0);

TEST(OverlayAnimationState, EachKindAtEndTimeOfItsExit) {
    struct Row {
        Kind kind;
        OverlayAnimationState expected;
    };
    // Exit progress is 0 at endTime: everything that fades is gone, a slide is one offset away
    // (default slide to the right: the exit leaves toward the left).
    const Row rows[] = {
        {Kind::none, {1, 1, 0, 0, 0}},      {Kind::fade, {0, 1, 0, 0, 0}},
        {Kind::slide, {1, 1, -1920, 0, 0}}, {Kind::slideFade, {0, 1, -1920, 0, 0}},
        {Kind::scale, {0, 0, 0, 0, 0}},     {Kind::pop, {0, 0, 0, 0, 0}},
        {Kind::bounce, {0, 0, 0, 20, 0}},   {Kind::blur, {0, 1, 0, 0, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(animationKindName(row.kind)));
        // The entrance is inert, so what is seen at 6 s comes from the exit alone.
        auto a = annotation(2, 6, noAnimation, animation(row.kind, 0.5));
        expectState(AnnotationRenderer::animationState(a, 6, 1920, 1080), row.expected);
    }
}

TEST(OverlayAnimationState, EffectsAtHalfProgress) {
    struct Row {
        Kind kind;
        OverlayAnimationState expected;
    };
    // Pop and bounce are already fully opaque half way, though both start at opacity 0. The sine
    // is about -0.707 here, so the bounce scale is 0.5 * (1 - 0.053), about 0.473. The drop of 20
    // and the blur of 8 are each down to half.
    const Row rows[] = {
        {Kind::fade, {0.5, 1, 0, 0, 0}},
        {Kind::scale, {0.5, 0.5, 0, 0, 0}},
        {Kind::pop, {1, 0.6, 0, 0, 0}},
        {Kind::bounce, {1, 0.5 * (1 + 0.15 * 0.5 * std::sin(1.25 * std::numbers::pi)), 0, 10, 0}},
        {Kind::blur, {0.5, 1, 0, 0, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(animationKindName(row.kind)));
        OverlayAnimationState state;
        // Progress is handed in directly, so start and end times play no part. The state is
        // changed in place and has to begin at rest.
        AnnotationRenderer::applyAnimationEffect(animation(row.kind, 1), state, 0.5, 1920, 1080);
        expectState(state, row.expected);
    }
}

// An up slide begins at a positive y offset and moves back to 0, and a left slide does the same on
// x. The offset is a share of the frame: 0.375 of 2000 is 750 across, and 0.375 of 1000 is 375
// down. Different sizes for the two sides show up a mix-up of axes.
TEST(OverlayAnimationState, SlideDirectionsMoveAlongTheirAxis) {
    struct Row {
        Direction direction;
        double offsetX;
        double offsetY;
    };
    // At progress 0.25 a quarter of the way in: three quarters of the 0.5 offset remain.
    const Row rows[] = {
        {Direction::up, 0, 0.375 * 1000},
        {Direction::down, 0, -0.375 * 1000},
        {Direction::left, 0.375 * 2000, 0},
        {Direction::right, -0.375 * 2000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.direction));
        auto slide = animation(Kind::slideFade, 1);
        slide.slideDirection = row.direction;
        slide.slideOffset = 0.5;
        OverlayAnimationState state;
        AnnotationRenderer::applyAnimationEffect(slide, state, 0.25, 2000, 1000);
        expectState(state, {0.25, 1, row.offsetX, row.offsetY, 0});
    }
    // With no distance to travel, a plain slide has no effect at any progress.
    auto still = animation(Kind::slide, 1);
    still.slideOffset = 0;
    OverlayAnimationState state;
    AnnotationRenderer::applyAnimationEffect(still, state, 0.25, 2000, 1000);
    expectState(state, {});
}

TEST(OverlayAnimationState, EntranceWindowIsHalfOpen) {
    auto a = annotation(2, 10, animation(Kind::fade, 1), animation(Kind::fade, 1));
    EXPECT_EQ(AnnotationRenderer::animationState(a, 2, 1920, 1080).opacity, 0);
    EXPECT_NEAR(AnnotationRenderer::animationState(a, 2.25, 1920, 1080).opacity, 0.25, 1e-12);
    // At start + duration and end − duration neither animation applies any more.
    EXPECT_EQ(AnnotationRenderer::animationState(a, 3, 1920, 1080), OverlayAnimationState{});
    // The exit's progress is measured back from the end: at 9 it is (10 - 9) / 1 = 1, at rest, and
    // at 9.75 it is 0.25.
    EXPECT_EQ(AnnotationRenderer::animationState(a, 9, 1920, 1080), OverlayAnimationState{});
    EXPECT_NEAR(AnnotationRenderer::animationState(a, 9.75, 1920, 1080).opacity, 0.25, 1e-12);
}

// Evaluated at the start time, where an active blur would be transparent with radius 8. A length
// of 0 must not lead to a division by it, and the kind `none` wins over its long duration and its
// slide offset.
TEST(OverlayAnimationState, InertEntrancesLeaveTheStateAlone) {
    auto zeroLength = animation(Kind::blur, 0);
    auto none = animation(Kind::none, 5);
    none.slideOffset = 3;
    for (const auto& entrance : {zeroLength, none}) {
        auto a = annotation(0, 10, entrance, noAnimation);
        EXPECT_EQ(AnnotationRenderer::animationState(a, 0, 1920, 1080), OverlayAnimationState{});
    }
}

TEST(OverlayAnimationState, OverlappingEntranceAndExitCombine) {
    // Opacities multiply.
    auto fades = annotation(0, 1, animation(Kind::fade, 1), animation(Kind::fade, 1));
    // Both fades are half way at 0.5 s, so the result is 0.5 * 0.5.
    EXPECT_NEAR(AnnotationRenderer::animationState(fades, 0.5, 1920, 1080).opacity, 0.25, 1e-12);
    // Blur radii and offsets add.
    auto blurs = annotation(0, 1, animation(Kind::blur, 1), animation(Kind::bounce, 1));
    // The bounce is already opaque half way, so the opacity of 0.5 comes from the blur entrance,
    // as does the radius of 4; the bounce exit adds the scale and the offset of 10.
    expectState(AnnotationRenderer::animationState(blurs, 0.5, 1920, 1080),
                {0.5, 0.5 * (1 + 0.15 * 0.5 * std::sin(1.25 * std::numbers::pi)), 0, 10, 4});
}

TEST(OverlayAnimationState, EasingShapesTheProgress) {
    // The x values of the two control points run along time and the y values along progress. This
    // curve is symmetric about its middle, so the results at 0.25 and 0.75 add up to 1; the
    // expected values are rounded to three digits, hence the wider tolerance.
    auto bezier = animation(Kind::fade, 1, TimelineAnnotationEasing::cubicBezier);
    bezier.bezierX1 = 0.42;
    bezier.bezierY1 = 0;
    bezier.bezierX2 = 0.58;
    bezier.bezierY2 = 1;
    auto a = annotation(0, 10, bezier, noAnimation);
    EXPECT_NEAR(AnnotationRenderer::animationState(a, 0.25, 1920, 1080).opacity, 0.129, 1e-3);
    EXPECT_NEAR(AnnotationRenderer::animationState(a, 0.75, 1920, 1080).opacity, 0.871, 1e-3);
    auto easeIn =
        annotation(0, 10, animation(Kind::fade, 2, TimelineAnnotationEasing::easeIn), noAnimation);
    // One second of two is a linear progress of 0.5, and easeIn cubes it: 0.125.
    EXPECT_NEAR(AnnotationRenderer::animationState(easeIn, 1, 1920, 1080).opacity, 0.125, 1e-12);
}

TEST(OverlayAnimationState, BlurEntranceRadiusCrossesHalfAPixelAtFifteenSixteenths) {
    auto a = annotation(0, 10, animation(Kind::blur, 1), noAnimation);
    EXPECT_GT(AnnotationRenderer::animationState(a, 0.93, 1920, 1080).blurRadius, 0.5);
    // The radius is 8 * (1 - progress), so 15/16 leaves exactly 8 / 16 = 0.5. At 0.93 it is 0.56
    // and at 0.95 it is 0.4.
    EXPECT_NEAR(AnnotationRenderer::animationState(a, 0.9375, 1920, 1080).blurRadius, 0.5, 1e-12);
    EXPECT_LT(AnnotationRenderer::animationState(a, 0.95, 1920, 1080).blurRadius, 0.5);
}

TEST(OverlayAnimationState, VisualAssetsFollowTheSameRule) {
    TimelineVisualAsset asset;
    asset.startTime = 1;
    asset.endTime = 4;
    asset.entranceAnimation = animation(Kind::slide, 1);
    asset.entranceAnimation.slideDirection = Direction::up;
    asset.exitAnimation = animation(Kind::scale, 2);
    // At 1.5 the entrance is half way, leaving half of the height of 720, and the exit only begins
    // at 2. At 3.5 the entrance is over and the exit has 0.5 of its 2 s left, a progress of 0.25.
    expectState(animationState(asset, 1.5, 1280, 720), {1, 1, 0, 360, 0});
    expectState(animationState(asset, 3.5, 1280, 720), {0.25, 0.25, 0, 0, 0});
}

TEST(OverlayAnimationState, VisualAssetTimesOutsideTheRangeClampTheProgress) {
    TimelineVisualAsset asset;
    asset.startTime = 2;
    // The range of 0.6 s is shorter than entrance and exit together, so they overlap. At 2.3 each
    // has a progress of 0.3 / 0.5 = 0.6, and 0.6 * 0.6 = 0.36. At time 1 the entrance would come
    // out at -2 and at time 3 the exit at -0.8; both are held at 0.
    asset.endTime = 2.6;
    asset.entranceAnimation = animation(Kind::fade, 0.5);
    asset.exitAnimation = animation(Kind::fade, 0.5);
    struct Row {
        const char* name;
        double time;
        double opacity;
    };
    const Row rows[] = {
        {"before the start counts as entrance progress 0", 1, 0},
        {"after the end counts as exit progress 0", 3, 0},
        {"at the end the exit is fully away", 2.6, 0},
        {"both halves compound in a short range", 2.3, 0.36},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(animationState(asset, row.time, 1920, 1080).opacity, row.opacity, 1e-12)
            << row.name;
    }
}

TEST(OverlayAnimationState, EffectsAtProgressZeroAreFullyAway) {
    auto slide = animation(Kind::slide, 1);
    slide.slideDirection = Direction::up;
    slide.slideOffset = 1;
    OverlayAnimationState away;
    applyOverlayAnimationEffect(slide, away, 0, 1920, 1080);
    expectState(away, {1, 1, 0, 1080, 0});
    OverlayAnimationState rest;
    // Progress 1 brings the slide fully home, so nothing is left of the offset.
    applyOverlayAnimationEffect(slide, rest, 1, 1920, 1080);
    expectState(rest, {});
    // A Bézier overshoot reaches the effect unclamped.
    OverlayAnimationState overshoot;
    // Opacity goes past 1 along with the scale, so whoever draws the state must be ready for
    // values above 1.
    applyOverlayAnimationEffect(animation(Kind::scale, 1), overshoot, 1.2, 1920, 1080);
    expectState(overshoot, {1.2, 1.2, 0, 0, 0});
}

}  // namespace overlay_animation_state_tests
}  // namespace vexelo
