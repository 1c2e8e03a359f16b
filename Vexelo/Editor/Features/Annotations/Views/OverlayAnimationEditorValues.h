#pragma once

// What the animation editor's controls show and the whole animation each edit hands back.
// Plain functions without Qt, so the rules are checked without a screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineAnnotationAnimation.h"

namespace vexelo {

// Shown on the kind selector's button and rows ("Slide + Fade" for `slideFade`).
std::string_view animationKindTitle(TimelineAnnotationAnimationKind kind);

// Shown in the "Easing" menu ("Custom Bezier" for `cubicBezier`).
std::string_view animationEasingTitle(TimelineAnnotationEasing easing);

// The raw name with its first letter capitalised ("Up").
std::string animationSlideDirectionTitle(TimelineAnimationSlideDirection direction);

// Duration and easing are edited for every kind but `none`; direction and distance for slides.
bool animationKindHasTiming(TimelineAnnotationAnimationKind kind);
bool animationKindSlides(TimelineAnnotationAnimationKind kind);

// A typed value: the whole text must be a C-locale number (point decimal, optional sign and
// exponent, no spaces); infinities pass, not-a-number does not.
std::optional<double> parseAnimationFieldNumber(std::string_view text);

inline constexpr double minimumAnimationDuration = 0.1;
inline constexpr double maximumAnimationDuration = 10;
inline constexpr double animationDurationStep = 0.1;
// The distance is edited in percent of the frame; `slideOffset` holds the fraction.
inline constexpr double maximumSlideDistancePercent = 200;
inline constexpr double slideDistancePercentStep = 5;

double clampedAnimationDuration(double seconds);
double clampedSlideDistancePercent(double percent);

// The kind selector's choice: durations and, for slides, distances of zero or less are
// repaired so the picked kind is visible at all; `none` shows at once (duration 0).
TimelineAnnotationAnimation animationSwitchingKind(const TimelineAnnotationAnimation& animation,
                                                   TimelineAnnotationAnimationKind kind);

std::string animationDurationFieldText(const TimelineAnnotationAnimation& animation);
std::optional<TimelineAnnotationAnimation> animationWithDurationText(
    const TimelineAnnotationAnimation& animation, std::string_view text);
// `steps` stepper clicks (negative: decrement), clamped afterwards.
TimelineAnnotationAnimation animationSteppingDuration(const TimelineAnnotationAnimation& animation,
                                                      int steps);

std::string slideDistanceFieldText(const TimelineAnnotationAnimation& animation);
std::optional<TimelineAnnotationAnimation> animationWithDistanceText(
    const TimelineAnnotationAnimation& animation, std::string_view text);
TimelineAnnotationAnimation animationSteppingDistance(const TimelineAnnotationAnimation& animation,
                                                      int steps);

TimelineAnnotationAnimation animationWithSlideDirection(
    const TimelineAnnotationAnimation& animation, TimelineAnimationSlideDirection direction);
// The Bezier values are kept, so switching back to the custom curve restores it.
TimelineAnnotationAnimation animationWithEasing(const TimelineAnnotationAnimation& animation,
                                                TimelineAnnotationEasing easing);

// The four value fields of the curve editor, in their order on screen.
enum class BezierControlField { x1, y1, x2, y2 };
inline constexpr std::array<BezierControlField, 4> allBezierControlFields{
    BezierControlField::x1, BezierControlField::y1, BezierControlField::x2, BezierControlField::y2};

std::string_view bezierControlFieldLabel(BezierControlField field);
double bezierControlValue(const TimelineAnnotationAnimation& animation, BezierControlField field);
// x stays inside 0…1 so the curve is a function of time; y may overshoot to −0.5…1.5.
double clampedBezierControlValue(BezierControlField field, double value);
std::string bezierControlFieldText(const TimelineAnnotationAnimation& animation,
                                   BezierControlField field);
std::optional<TimelineAnnotationAnimation> animationWithBezierText(
    const TimelineAnnotationAnimation& animation, BezierControlField field, std::string_view text);

struct BezierCurvePreset {
    std::string_view name;
    double bezierX1 = 0;
    double bezierY1 = 0;
    double bezierX2 = 0;
    double bezierY2 = 0;
};

// The chips "ease", "spring", "snap" and "slow", in that order.
const std::array<BezierCurvePreset, 4>& bezierCurvePresets();
TimelineAnnotationAnimation animationApplyingBezierPreset(
    const TimelineAnnotationAnimation& animation, const BezierCurvePreset& preset);

// Under a preview tile: "%.1fs" of the duration, or "—" for `none`.
std::string animationPreviewDurationText(const TimelineAnnotationAnimation& animation);

struct AnimationCurvePlotPoint {
    double x = 0;
    double y = 0;

    bool operator==(const AnimationCurvePlotPoint&) const = default;
};

// The curve's polyline in a width × height canvas: 51 samples of the animation's eased
// progress inside a 4-point inset, y downwards, values above 1 above the top grid line.
std::vector<AnimationCurvePlotPoint> animationCurvePlotPoints(
    const TimelineAnnotationAnimation& animation, double width, double height);

}  // namespace vexelo
