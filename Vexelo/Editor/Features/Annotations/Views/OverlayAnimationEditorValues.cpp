/*
 * Turns an overlay animation into the text an editor shows, and turns user input into a changed
 * copy of that animation. The editing functions copy the animation they are given, alter the
 * fields concerned and return the copy, so an edit takes effect only once the caller stores the
 * result. Typed and stepped numbers go through the same two clamp helpers, which keeps both ways
 * of editing within the same limits. No state is held between calls.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"

namespace vexelo {

namespace {

using Kind = TimelineAnnotationAnimationKind;
using Easing = TimelineAnnotationEasing;

}  // namespace

std::string_view animationKindTitle(TimelineAnnotationAnimationKind kind) {
    switch (kind) {
        case Kind::none:
            return "None";
        case Kind::fade:
            return "Fade";
        case Kind::slide:
            return "Slide";
        case Kind::slideFade:
            return "Slide + Fade";
        case Kind::scale:
            return "Scale";
        case Kind::pop:
            return "Pop";
        case Kind::bounce:
            return "Bounce";
        case Kind::blur:
            return "Blur";
    }
    // Reached by a value that none of the cases lists; it reads like `none`.
    return "None";
}

std::string_view animationEasingTitle(TimelineAnnotationEasing easing) {
    switch (easing) {
        case Easing::linear:
            return "Linear";
        case Easing::easeIn:
            return "Ease In";
        case Easing::easeOut:
            return "Ease Out";
        case Easing::easeInOut:
            return "Ease In Out";
        case Easing::cubicBezier:
            return "Custom Bezier";
    }
    return "Linear";
}

std::string animationSlideDirectionTitle(TimelineAnimationSlideDirection direction) {
    std::string title(rawValue(direction));
    // Works on ASCII only: "up" becomes "Up" through 'u' - 'a' + 'A'. The range test leaves a name
    // that starts with anything else as it is, and an empty name stays empty.
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = char(title[0] - 'a' + 'A');
    return title;
}

bool animationKindHasTiming(TimelineAnnotationAnimationKind kind) {
    return kind != Kind::none;
}

bool animationKindSlides(TimelineAnnotationAnimationKind kind) {
    return kind == Kind::slide || kind == Kind::slideFade;
}

double clampedAnimationDuration(double seconds) {
    // 0 becomes 0.1 and 25 becomes 10, so a typed or stepped duration cannot reach the zero that
    // stands for `none`.
    return std::clamp(seconds, minimumAnimationDuration, maximumAnimationDuration);
}

double clampedSlideDistancePercent(double percent) {
    return std::clamp(percent, 0.0, maximumSlideDistancePercent);
}

TimelineAnnotationAnimation animationSwitchingKind(const TimelineAnnotationAnimation& animation,
                                                   TimelineAnnotationAnimationKind kind) {
    TimelineAnnotationAnimation out = animation;
    out.kind = kind;
    if (kind == Kind::none) {
        // The old duration is lost here: a 4 s fade switched to `none` and back to fade comes out
        // at 0.5 s.
        out.duration = 0;
        return out;
    }
    // Written as a negated comparison so that NaN is replaced too, not just zero and negative
    // durations.
    if (!(out.duration > 0)) out.duration = 0.5;
    // 1 is a distance of 100 percent. Kinds that do not slide keep whatever offset is stored, so
    // it is there again when a slide is picked later.
    if (animationKindSlides(kind) && !(out.slideOffset > 0)) out.slideOffset = 1;
    return out;
}

std::string animationDurationFieldText(const TimelineAnnotationAnimation& animation) {
    return fmt::format("{:.1f}", animation.duration);
}

std::optional<TimelineAnnotationAnimation> animationWithDurationText(
    const TimelineAnnotationAnimation& animation, std::string_view text) {
    // No value means the text was rejected and there is no edit to store. A number outside the
    // limits is still accepted and clamped: 25 gives an animation of 10 s.
    auto value = parseTypedNumber(text);
    if (!value) return std::nullopt;
    TimelineAnnotationAnimation out = animation;
    out.duration = clampedAnimationDuration(*value);
    return out;
}

TimelineAnnotationAnimation animationSteppingDuration(const TimelineAnnotationAnimation& animation,
                                                      int steps) {
    TimelineAnnotationAnimation out = animation;
    // Steps from the stored duration, not from text in the field. From 0.5 s, -7 steps give -0.2,
    // which is clamped to 0.1.
    out.duration = clampedAnimationDuration(animation.duration + steps * animationDurationStep);
    return out;
}

std::string slideDistanceFieldText(const TimelineAnnotationAnimation& animation) {
    // Rounds to whole percent for display only; an offset of 0.35 shows as "35".
    return fmt::format("{:.0f}", animation.slideOffset * 100);
}

std::optional<TimelineAnnotationAnimation> animationWithDistanceText(
    const TimelineAnnotationAnimation& animation, std::string_view text) {
    auto value = parseTypedNumber(text);
    if (!value) return std::nullopt;
    TimelineAnnotationAnimation out = animation;
    // The clamp works in percent, so it has to come before the division: 250 becomes 200 and is
    // stored as 2.
    out.slideOffset = clampedSlideDistancePercent(*value) / 100;
    return out;
}

TimelineAnnotationAnimation animationSteppingDistance(const TimelineAnnotationAnimation& animation,
                                                      int steps) {
    TimelineAnnotationAnimation out = animation;
    // Goes from fraction to percent and back, because step and limit are both in percent: 0.5 with
    // two steps is 50 + 10 = 60, stored as 0.6.
    out.slideOffset = clampedSlideDistancePercent(animation.slideOffset * 100 +
                                                  steps * slideDistancePercentStep) /
                      100;
    return out;
}

TimelineAnnotationAnimation animationWithSlideDirection(
    const TimelineAnnotationAnimation& animation, TimelineAnimationSlideDirection direction) {
    TimelineAnnotationAnimation out = animation;
    out.slideDirection = direction;
    return out;
}

TimelineAnnotationAnimation animationWithEasing(const TimelineAnnotationAnimation& animation,
                                                TimelineAnnotationEasing easing) {
    TimelineAnnotationAnimation out = animation;
    out.easing = easing;
    return out;
}

CubicBezierCurve animationBezierCurve(const TimelineAnnotationAnimation& animation) {
    // Filled by position, first control point and then second; animationWithBezierCurve copies the
    // same four numbers back by name.
    return {animation.bezierX1, animation.bezierY1, animation.bezierX2, animation.bezierY2};
}

TimelineAnnotationAnimation animationWithBezierCurve(const TimelineAnnotationAnimation& animation,
                                                     const CubicBezierCurve& curve) {
    // The easing stays as it was, so storing a curve does not by itself switch the animation to
    // `cubicBezier`.
    TimelineAnnotationAnimation out = animation;
    out.bezierX1 = curve.x1;
    out.bezierY1 = curve.y1;
    out.bezierX2 = curve.x2;
    out.bezierY2 = curve.y2;
    return out;
}

std::string animationPreviewDurationText(const TimelineAnnotationAnimation& animation) {
    // Decided by the kind and not by the duration, so `none` shows the dash even if a duration is
    // still stored.
    if (!animationKindHasTiming(animation.kind)) return "\u2014";
    return fmt::format("{:.1f}s", animation.duration);
}

}  // namespace vexelo
