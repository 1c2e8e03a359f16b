#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"

#include <fmt/format.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vexelo {

namespace {

using Kind = TimelineAnnotationAnimationKind;
using Easing = TimelineAnnotationEasing;

// Overflowing text ("1e999") still means a number, clamped like any other; the C locale keeps
// the point the decimal separator whatever the user's locale.
double outOfRangeNumber(std::string_view text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(std::string(text).c_str(), nullptr, cLocale);
}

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
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = char(title[0] - 'a' + 'A');
    return title;
}

bool animationKindHasTiming(TimelineAnnotationAnimationKind kind) {
    return kind != Kind::none;
}

bool animationKindSlides(TimelineAnnotationAnimationKind kind) {
    return kind == Kind::slide || kind == Kind::slideFade;
}

std::optional<double> parseAnimationFieldNumber(std::string_view text) {
    std::string_view body = text;
    // from_chars takes a minus sign only; one leading plus is a sign as well.
    if (!body.empty() && body.front() == '+') {
        body.remove_prefix(1);
        if (!body.empty() && body.front() == '-') return std::nullopt;
    }
    if (body.empty()) return std::nullopt;
    const char* end = body.data() + body.size();
    double value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        value = outOfRangeNumber(text);
    else if (ec != std::errc())
        return std::nullopt;
    if (std::isnan(value)) return std::nullopt;
    return value;
}

double clampedAnimationDuration(double seconds) {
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
        out.duration = 0;
        return out;
    }
    if (!(out.duration > 0)) out.duration = 0.5;
    if (animationKindSlides(kind) && !(out.slideOffset > 0)) out.slideOffset = 1;
    return out;
}

std::string animationDurationFieldText(const TimelineAnnotationAnimation& animation) {
    return fmt::format("{:.1f}", animation.duration);
}

std::optional<TimelineAnnotationAnimation> animationWithDurationText(
    const TimelineAnnotationAnimation& animation, std::string_view text) {
    auto value = parseAnimationFieldNumber(text);
    if (!value) return std::nullopt;
    TimelineAnnotationAnimation out = animation;
    out.duration = clampedAnimationDuration(*value);
    return out;
}

TimelineAnnotationAnimation animationSteppingDuration(const TimelineAnnotationAnimation& animation,
                                                      int steps) {
    TimelineAnnotationAnimation out = animation;
    out.duration = clampedAnimationDuration(animation.duration + steps * animationDurationStep);
    return out;
}

std::string slideDistanceFieldText(const TimelineAnnotationAnimation& animation) {
    return fmt::format("{:.0f}", animation.slideOffset * 100);
}

std::optional<TimelineAnnotationAnimation> animationWithDistanceText(
    const TimelineAnnotationAnimation& animation, std::string_view text) {
    auto value = parseAnimationFieldNumber(text);
    if (!value) return std::nullopt;
    TimelineAnnotationAnimation out = animation;
    out.slideOffset = clampedSlideDistancePercent(*value) / 100;
    return out;
}

TimelineAnnotationAnimation animationSteppingDistance(const TimelineAnnotationAnimation& animation,
                                                      int steps) {
    TimelineAnnotationAnimation out = animation;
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

std::string_view bezierControlFieldLabel(BezierControlField field) {
    switch (field) {
        case BezierControlField::x1:
            return "X1";
        case BezierControlField::y1:
            return "Y1";
        case BezierControlField::x2:
            return "X2";
        case BezierControlField::y2:
            return "Y2";
    }
    return "X1";
}

double bezierControlValue(const TimelineAnnotationAnimation& animation, BezierControlField field) {
    switch (field) {
        case BezierControlField::x1:
            return animation.bezierX1;
        case BezierControlField::y1:
            return animation.bezierY1;
        case BezierControlField::x2:
            return animation.bezierX2;
        case BezierControlField::y2:
            return animation.bezierY2;
    }
    return 0;
}

double clampedBezierControlValue(BezierControlField field, double value) {
    bool isX = field == BezierControlField::x1 || field == BezierControlField::x2;
    return isX ? std::clamp(value, 0.0, 1.0) : std::clamp(value, -0.5, 1.5);
}

std::string bezierControlFieldText(const TimelineAnnotationAnimation& animation,
                                   BezierControlField field) {
    return fmt::format("{:.2f}", bezierControlValue(animation, field));
}

std::optional<TimelineAnnotationAnimation> animationWithBezierText(
    const TimelineAnnotationAnimation& animation, BezierControlField field, std::string_view text) {
    auto value = parseAnimationFieldNumber(text);
    if (!value) return std::nullopt;
    double clamped = clampedBezierControlValue(field, *value);
    TimelineAnnotationAnimation out = animation;
    switch (field) {
        case BezierControlField::x1:
            out.bezierX1 = clamped;
            break;
        case BezierControlField::y1:
            out.bezierY1 = clamped;
            break;
        case BezierControlField::x2:
            out.bezierX2 = clamped;
            break;
        case BezierControlField::y2:
            out.bezierY2 = clamped;
            break;
    }
    return out;
}

const std::array<BezierCurvePreset, 4>& bezierCurvePresets() {
    static const std::array<BezierCurvePreset, 4> presets{{
        {"ease", 0.25, 0.1, 0.25, 1.0},
        {"spring", 0.2, 1.3, 0.4, 1.0},
        {"snap", 0, 1, 0, 1},
        {"slow", 0.4, 0, 0.6, 1},
    }};
    return presets;
}

TimelineAnnotationAnimation animationApplyingBezierPreset(
    const TimelineAnnotationAnimation& animation, const BezierCurvePreset& preset) {
    TimelineAnnotationAnimation out = animation;
    out.bezierX1 = preset.bezierX1;
    out.bezierY1 = preset.bezierY1;
    out.bezierX2 = preset.bezierX2;
    out.bezierY2 = preset.bezierY2;
    return out;
}

std::string animationPreviewDurationText(const TimelineAnnotationAnimation& animation) {
    if (!animationKindHasTiming(animation.kind)) return "\u2014";
    return fmt::format("{:.1f}s", animation.duration);
}

std::vector<AnimationCurvePlotPoint> animationCurvePlotPoints(
    const TimelineAnnotationAnimation& animation, double width, double height) {
    constexpr double inset = 4;
    constexpr int segments = 50;
    const double w = width - 2 * inset;
    const double h = height - 2 * inset;
    std::vector<AnimationCurvePlotPoint> points;
    points.reserve(segments + 1);
    for (int j = 0; j <= segments; ++j) {
        double t = double(j) / segments;
        double e = animation.easedProgress(t);
        points.push_back({inset + t * w, inset + (1 - e) * h});
    }
    return points;
}

}  // namespace vexelo
