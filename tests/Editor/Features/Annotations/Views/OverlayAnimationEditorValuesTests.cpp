/*
 * Feeds typed text, stepper clicks, a newly picked kind and curve points to the functions behind
 * the animation editor, and checks the animation or text that comes back. Each edit function takes
 * an animation by value or const reference and hands back a changed one, so most tests set one
 * field on a fresh sample() and compare whole structs, which also catches a field changed by
 * accident. Typed edits return an empty result when the text is refused, while steppers and kind
 * switches always return an animation.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"

namespace vexelo {
namespace {

using Kind = TimelineAnnotationAnimationKind;
using Dir = TimelineAnimationSlideDirection;
using E = TimelineAnnotationEasing;

// Every field differs from the defaults, so a builder that drops one is caught.
TimelineAnnotationAnimation sample() {
    return {.kind = Kind::slide,
            .duration = 1.5,
            .easing = E::easeInOut,
            .bezierX1 = 0.3,
            .bezierY1 = 0.2,
            .bezierX2 = 0.7,
            .bezierY2 = 0.9,
            .slideDirection = Dir::down,
            .slideOffset = 0.4};
}

// Durations are held between 0.1 and 10 seconds, so "20" gives 10 and "0.04" gives 0.1. Infinity
// still has a side to clamp to, but "nan" has none and is refused, as are empty text and text with
// anything after the number.
TEST(OverlayAnimationEditorValues, TypedDurationIsClampedAndKeepsTheOtherFields) {
    struct Row {
        const char* text;
        double duration;
    };
    const Row rows[] = {{"20", 10}, {"0", 0.1},  {"0.04", 0.1}, {"2.5", 2.5},
                        {"10", 10}, {"inf", 10}, {"-inf", 0.1}, {"-3", 0.1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto changed = animationWithDurationText(sample(), row.text);
        // The assertion has to stop the test here, because the lines below dereference the
        // optional.
        ASSERT_TRUE(changed);
        TimelineAnnotationAnimation expected = sample();
        expected.duration = row.duration;
        EXPECT_EQ(*changed, expected);
    }
    EXPECT_FALSE(animationWithDurationText(sample(), "nan"));
    EXPECT_FALSE(animationWithDurationText(sample(), "1.5s"));
    EXPECT_FALSE(animationWithDurationText(sample(), ""));
}

// The field holds percent and the struct holds a fraction of the frame: "29" is stored as 0.29,
// and "250" becomes 2.5 and then clamps to 2. "1e999" is too large for a double, yet it must land
// on the upper bound instead of being refused.
TEST(OverlayAnimationEditorValues, TypedDistanceIsPercentClampedToTwoFrames) {
    struct Row {
        const char* text;
        double slideOffset;
    };
    const Row rows[] = {{"250", 2}, {"-10", 0}, {"29", 0.29}, {"200", 2}, {"0", 0}, {"1e999", 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto changed = animationWithDistanceText(sample(), row.text);
        ASSERT_TRUE(changed);
        TimelineAnnotationAnimation expected = sample();
        expected.slideOffset = row.slideOffset;
        EXPECT_EQ(*changed, expected);
    }
    // 0.29 * 100 comes out just below 29 in floating point, so cutting off the decimals would show
    // "28". The text must survive the trip through the stored fraction.
    EXPECT_EQ(slideDistanceFieldText(*animationWithDistanceText(sample(), "29")), "29");
    EXPECT_FALSE(animationWithDistanceText(sample(), "29%"));
}

// Switching to none stores duration 0, which would leave a later kind with no time to run, so a
// duration of zero or less becomes 0.5 when another kind is picked. The distance is repaired only
// for the kinds that travel, slide and slideFade; scale leaves a zero distance alone.
TEST(OverlayAnimationEditorValues, SwitchingTheKindRepairsWhatTheNewKindNeeds) {
    struct Row {
        const char* name;
        double duration, slideOffset;
        Kind kind;
        double expectedDuration, expectedOffset;
    };
    const Row rows[] = {
        {"none stores duration 0 and keeps the distance", 1.5, 0.4, Kind::none, 0, 0.4},
        {"fade after none gets 0.5 s", 0, 0.4, Kind::fade, 0.5, 0.4},
        {"negative duration is repaired", -2, 0.4, Kind::scale, 0.5, 0.4},
        {"a positive duration is kept", 2, 0.4, Kind::blur, 2, 0.4},
        {"slide repairs a zero distance to one frame", 1, 0, Kind::slide, 1, 1},
        {"slideFade repairs a negative distance", 1, -0.5, Kind::slideFade, 1, 1},
        {"scale keeps a zero distance", 1, 0, Kind::scale, 1, 0},
        {"the current kind is sent again", 1.5, 0.4, Kind::slide, 1.5, 0.4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The starting kind is sample()'s slide in each row; only the duration and distance vary,
        // so a duration of 0 represents what none leaves behind.
        TimelineAnnotationAnimation shown = sample();
        shown.duration = row.duration;
        shown.slideOffset = row.slideOffset;
        TimelineAnnotationAnimation expected = sample();
        expected.kind = row.kind;
        expected.duration = row.expectedDuration;
        expected.slideOffset = row.expectedOffset;
        EXPECT_EQ(animationSwitchingKind(shown, row.kind), expected);
    }
}

// The second argument gives the direction. One step is 0.1 s for the duration and 0.05 of the
// frame for the distance, and the result is clamped after the step.
TEST(OverlayAnimationEditorValues, SteppersMoveOneStepAndClamp) {
    TimelineAnnotationAnimation a = sample();
    a.duration = 10;
    EXPECT_EQ(animationSteppingDuration(a, 1).duration, 10);
    a.duration = 0.1;
    EXPECT_EQ(animationSteppingDuration(a, -1).duration, 0.1);
    a.duration = 0.5;
    // Sums of tenths are not exact in binary, so stepped values get a tolerance, while clamped
    // ones must equal the bound exactly.
    EXPECT_NEAR(animationSteppingDuration(a, 1).duration, 0.6, 1e-12);
    EXPECT_NEAR(animationSteppingDuration(a, -1).duration, 0.4, 1e-12);

    a.slideOffset = 2;
    EXPECT_EQ(animationSteppingDistance(a, 1).slideOffset, 2);
    a.slideOffset = 0;
    EXPECT_EQ(animationSteppingDistance(a, -1).slideOffset, 0);
    a.slideOffset = 0.29;
    EXPECT_NEAR(animationSteppingDistance(a, 1).slideOffset, 0.34, 1e-12);
    // A stored value beyond the range comes back inside it on the first step.
    a.slideOffset = 4;
    // One step down gives 3.95, which then clamps to 2.
    EXPECT_EQ(animationSteppingDistance(a, -1).slideOffset, 2);

    // Putting the old duration back must restore the sample exactly, which shows that the step
    // touched nothing else.
    TimelineAnnotationAnimation stepped = animationSteppingDuration(sample(), 1);
    stepped.duration = sample().duration;
    EXPECT_EQ(stepped, sample());
}

// Durations keep one decimal even when whole, as in "10.0", and distances show as whole percent
// without a sign. The preview adds the unit to the same number.
TEST(OverlayAnimationEditorValues, FieldAndPreviewTexts) {
    TimelineAnnotationAnimation a = sample();
    a.duration = 0.5;
    EXPECT_EQ(animationDurationFieldText(a), "0.5");
    EXPECT_EQ(animationPreviewDurationText(a), "0.5s");
    a.duration = 10;
    EXPECT_EQ(animationDurationFieldText(a), "10.0");
    a.slideOffset = 0.37;
    EXPECT_EQ(slideDistanceFieldText(a), "37");
    a.slideOffset = 1;
    EXPECT_EQ(slideDistanceFieldText(a), "100");
    // A stored value outside the range is shown as it is.
    a.slideOffset = 4;
    EXPECT_EQ(slideDistanceFieldText(a), "400");
    a.kind = Kind::none;
    // The duration is still 10 here, so the dash comes from the kind and not from a zero duration.
    EXPECT_EQ(animationPreviewDurationText(a), "\u2014");
}

// These tables are written out by hand, so a new enumerator is not covered until it gets its own
// row.
TEST(OverlayAnimationEditorValues, Titles) {
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::none, "None"},     {Kind::fade, "Fade"},
        {Kind::slide, "Slide"},   {Kind::slideFade, "Slide + Fade"},
        {Kind::scale, "Scale"},   {Kind::pop, "Pop"},
        {Kind::bounce, "Bounce"}, {Kind::blur, "Blur"},
    };
    for (auto [kind, title] : kinds) EXPECT_EQ(animationKindTitle(kind), title);
    const std::pair<E, const char*> easings[] = {
        {E::linear, "Linear"},
        {E::easeIn, "Ease In"},
        {E::easeOut, "Ease Out"},
        {E::easeInOut, "Ease In Out"},
        {E::cubicBezier, "Custom Bezier"},
    };
    for (auto [easing, title] : easings) EXPECT_EQ(animationEasingTitle(easing), title);
    const std::pair<Dir, const char*> directions[] = {
        {Dir::up, "Up"}, {Dir::down, "Down"}, {Dir::left, "Left"}, {Dir::right, "Right"}};
    for (auto [direction, title] : directions)
        EXPECT_EQ(animationSlideDirectionTitle(direction), title);
}

// Duration has a sentence of its own; the other labels go in lower case into a shared one, so X1
// appears as "x1".
TEST(OverlayAnimationEditorValues, HelpTextOfTheAnimationFields) {
    EXPECT_EQ(overlayFieldHelpText("Duration"), "Set how long this overlay remains visible.");
    EXPECT_EQ(overlayFieldHelpText("Distance"), "Change distance for the selected overlay.");
    EXPECT_EQ(overlayFieldHelpText("X1"), "Change x1 for the selected overlay.");
    EXPECT_EQ(overlayFieldHelpText("Y2"), "Change y2 for the selected overlay.");
}

// The easing stays easeInOut after the points are set, so writing a curve does not by itself
// select cubicBezier. A Y of 1.3 is kept, since a curve may overshoot.
TEST(OverlayAnimationEditorValues, TheCurveEditorReadsAndSetsOnlyTheFourControlPoints) {
    EXPECT_EQ(animationBezierCurve(sample()), (CubicBezierCurve{0.3, 0.2, 0.7, 0.9}));
    TimelineAnnotationAnimation expected = sample();
    expected.bezierX1 = 0.2;
    expected.bezierY1 = 1.3;
    expected.bezierX2 = 0.4;
    expected.bezierY2 = 1;
    EXPECT_EQ(animationWithBezierCurve(sample(), {0.2, 1.3, 0.4, 1}), expected);
}

}  // namespace
}  // namespace vexelo
