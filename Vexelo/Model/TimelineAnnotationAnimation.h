#pragma once

// How an annotation or image overlay enters and leaves the picture.

#include <array>
#include <optional>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"

namespace vexelo {

// Written by its case name; reading also accepts older names (see animationKindFromName).
enum class TimelineAnnotationAnimationKind {
    none,
    fade,
    slide,
    slideFade,
    scale,
    pop,
    bounce,
    blur
};

// Every kind in declaration order.
inline constexpr std::array<TimelineAnnotationAnimationKind, 8> allTimelineAnnotationAnimationKinds{
    TimelineAnnotationAnimationKind::none,   TimelineAnnotationAnimationKind::fade,
    TimelineAnnotationAnimationKind::slide,  TimelineAnnotationAnimationKind::slideFade,
    TimelineAnnotationAnimationKind::scale,  TimelineAnnotationAnimationKind::pop,
    TimelineAnnotationAnimationKind::bounce, TimelineAnnotationAnimationKind::blur,
};

// The case name, as written.
std::string_view animationKindName(TimelineAnnotationAnimationKind kind);

// A current case name or a legacy one ("slideUp" … "slideRight" are slides, "typewriter" a
// fade); exact and case-sensitive, nothing for any other string.
std::optional<TimelineAnnotationAnimationKind> animationKindFromName(std::string_view name);

// The direction an entrance travels; an exit plays the motion backwards.
enum class TimelineAnimationSlideDirection { up, down, left, right };

template <>
struct EnumTraits<TimelineAnimationSlideDirection> {
    static constexpr std::string_view name = "TimelineAnimationSlideDirection";
    static constexpr EnumCase<TimelineAnimationSlideDirection> cases[] = {
        {TimelineAnimationSlideDirection::up, "up"},
        {TimelineAnimationSlideDirection::down, "down"},
        {TimelineAnimationSlideDirection::left, "left"},
        {TimelineAnimationSlideDirection::right, "right"},
    };
};

// The direction a legacy kind name ("slideUp", "slideDown", "slideLeft", "slideRight") stood
// for; nothing for any other string.
std::optional<TimelineAnimationSlideDirection> slideDirectionFromLegacyKindName(
    std::string_view name);

struct TimelineAnnotationAnimation {
    TimelineAnnotationAnimationKind kind = TimelineAnnotationAnimationKind::none;
    double duration = 0;
    TimelineAnnotationEasing easing = TimelineAnnotationEasing::easeOut;
    // Control points of the custom curve from (0, 0) to (1, 1); kept whatever the easing.
    double bezierX1 = 0.42;
    double bezierY1 = 0;
    double bezierX2 = 0.58;
    double bezierY2 = 1;
    TimelineAnimationSlideDirection slideDirection = TimelineAnimationSlideDirection::right;
    // Fraction of the frame's width (left, right) or height (up, down).
    double slideOffset = 1;

    bool operator==(const TimelineAnnotationAnimation&) const = default;

    // What new annotations and image overlays get for entrance and exit.
    static const TimelineAnnotationAnimation& defaultFade();

    // Eased progress for linear progress t, solving `cubicBezier` on this animation's own
    // control points. Neither the points nor the result are clamped, so curves may overshoot.
    double easedProgress(double t) const;

    static TimelineAnnotationAnimation fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
    // A number that is not finite takes the value a fresh animation has there.
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
