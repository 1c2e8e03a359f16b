#pragma once

// What the animation editor's controls show and the whole animation each edit hands back.
// Plain functions without Qt, so the rules are checked without a screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Inspector/CubicBezierCurve.h"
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

// The custom curve the curve editor shows, and the animation with the curve it hands back.
CubicBezierCurve animationBezierCurve(const TimelineAnnotationAnimation& animation);
TimelineAnnotationAnimation animationWithBezierCurve(const TimelineAnnotationAnimation& animation,
                                                     const CubicBezierCurve& curve);

// Under a preview tile: "%.1fs" of the duration, or "—" for `none`.
std::string animationPreviewDurationText(const TimelineAnnotationAnimation& animation);

}  // namespace vexelo
