/*
 * Turns an animation's settings into an eased progress value and moves those settings to and from
 * JSON. Reading maps a current or legacy kind name to the enum and can take a missing slide
 * direction from a legacy name, while writing uses current names only. Easing clamps progress
 * first, then either passes it to the shared easing function or solves the animation's own curve.
 * One table of number members drives both the check for non-finite values and their replacement.
 */
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

namespace {

using Kind = TimelineAnnotationAnimationKind;
using Direction = TimelineAnimationSlideDirection;

struct KindName {
    std::string_view name;
    Kind kind;
};

constexpr KindName kindNames[] = {
    {"none", Kind::none},           {"fade", Kind::fade},   {"slide", Kind::slide},
    {"slideFade", Kind::slideFade}, {"scale", Kind::scale}, {"pop", Kind::pop},
    {"bounce", Kind::bounce},       {"blur", Kind::blur},
};

// Read but never written. The direction in a slide name is lost here, so fromJSON asks
// slideDirectionFromLegacyKindName for it.
constexpr KindName legacyKindNames[] = {
    {"slideUp", Kind::slide},    {"slideDown", Kind::slide}, {"slideLeft", Kind::slide},
    {"slideRight", Kind::slide}, {"typewriter", Kind::fade},
};

// Searching the bracket on the curve's parameter is fixed at 20 halvings so every caller
// (renderer, preview, canvas) lands on the same value.
constexpr int bezierBisectionSteps = 20;

// One coordinate of a cubic Bézier with end points 0 and 1, so the first term drops out and the
// last has no factor. With p1 = 0.42, p2 = 0.58 and s = 0.5 it gives 0.1575 + 0.2175 + 0.125 =
// 0.5.
double bezierComponent(double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * p1 * s * u * u + 3 * p2 * s * s * u + s * s * s;
}

}  // namespace

std::string_view animationKindName(TimelineAnnotationAnimationKind kind) {
    for (const KindName& k : kindNames)
        if (k.kind == kind) return k.name;
    return "none";
}

std::optional<TimelineAnnotationAnimationKind> animationKindFromName(std::string_view name) {
    for (const KindName& k : kindNames)
        if (k.name == name) return k.kind;
    for (const KindName& k : legacyKindNames)
        if (k.name == name) return k.kind;
    return std::nullopt;
}

std::optional<TimelineAnimationSlideDirection> slideDirectionFromLegacyKindName(
    std::string_view name) {
    if (name == "slideUp") return Direction::up;
    if (name == "slideDown") return Direction::down;
    if (name == "slideLeft") return Direction::left;
    if (name == "slideRight") return Direction::right;
    return std::nullopt;
}

const TimelineAnnotationAnimation& TimelineAnnotationAnimation::defaultFade() {
    static const TimelineAnnotationAnimation value{
        .kind = Kind::fade,
        .duration = 0.5,
        .easing = TimelineAnnotationEasing::easeOut,
        .bezierX1 = 0.42,
        .bezierY1 = 0,
        .bezierX2 = 0.58,
        .bezierY2 = 1,
        .slideDirection = Direction::right,
        .slideOffset = 1,
    };
    return value;
}

double TimelineAnnotationAnimation::easedProgress(double t) const {
    t = clampedEasingProgress(t);
    // The qualifier is needed because this member hides the free function of the same name.
    if (easing != TimelineAnnotationEasing::cubicBezier) return vexelo::easedProgress(easing, t);
    double low = 0;
    double high = 1;
    for (int i = 0; i < bezierBisectionSteps; ++i) {
        double m = (low + high) / 2;
        // The search relies on x rising with the parameter, which holds while both x control
        // points lie in 0…1. With the default points and t = 0.25, m = 0.5 gives x = 0.5 and m =
        // 0.25 gives about 0.274, so high drops to 0.25 before low first moves.
        if (t > bezierComponent(bezierX1, bezierX2, m))
            low = m;
        else
            high = m;
    }
    double s = (low + high) / 2;
    return bezierComponent(bezierY1, bezierY2, s);
}

TimelineAnnotationAnimation TimelineAnnotationAnimation::fromJSON(const JSONReader& r) {
    r.requireObject();
    TimelineAnnotationAnimation a;
    // An unknown kind name shows the overlay at once rather than failing the whole document.
    const auto kindName = r.required<std::string>("kind");
    a.kind = animationKindFromName(kindName).value_or(Kind::none);
    a.duration = r.required<double>("duration");
    a.easing = r.value("easing", TimelineAnnotationEasing::easeOut);
    a.bezierX1 = r.value("bezierX1", 0.42);
    a.bezierY1 = r.value("bezierY1", 0.0);
    a.bezierX2 = r.value("bezierX2", 0.58);
    a.bezierY2 = r.value("bezierY2", 1.0);
    // A stored direction wins over the one in a legacy name. "slideUp" without a direction becomes
    // slide plus up, and toJSON then writes those as two separate values.
    if (auto direction = r.optional<Direction>("slideDirection"))
        a.slideDirection = *direction;
    else
        a.slideDirection = slideDirectionFromLegacyKindName(kindName).value_or(Direction::right);
    a.slideOffset = r.value("slideOffset", 1.0);
    // Past four frames an offset is no slide anyone meant; it falls back to one frame.
    if (a.slideOffset > 4) a.slideOffset = 1;
    return a;
}

JSON TimelineAnnotationAnimation::toJSON() const {
    JSON out = JSON::object();
    out["kind"] = std::string(animationKindName(kind));
    out["duration"] = encodeJSON(duration);
    out["easing"] = encodeJSON(easing);
    out["bezierX1"] = encodeJSON(bezierX1);
    out["bezierY1"] = encodeJSON(bezierY1);
    out["bezierX2"] = encodeJSON(bezierX2);
    out["bezierY2"] = encodeJSON(bezierY2);
    out["slideDirection"] = encodeJSON(slideDirection);
    out["slideOffset"] = encodeJSON(slideOffset);
    return out;
}

namespace {

// A new floating-point member must be added here, or both functions below will pass over it.
constexpr double TimelineAnnotationAnimation::*animationNumbers[] = {
    &TimelineAnnotationAnimation::duration, &TimelineAnnotationAnimation::bezierX1,
    &TimelineAnnotationAnimation::bezierY1, &TimelineAnnotationAnimation::bezierX2,
    &TimelineAnnotationAnimation::bezierY2, &TimelineAnnotationAnimation::slideOffset,
};

}  // namespace

bool TimelineAnnotationAnimation::hasNonFiniteNumber() const {
    return std::any_of(std::begin(animationNumbers), std::end(animationNumbers),
                       [this](auto member) { return !std::isfinite(this->*member); });
}

bool TimelineAnnotationAnimation::replaceNonFiniteNumbers() {
    // Replacements come from the member initialisers, so a non-finite duration becomes 0, not
    // defaultFade's 0.5.
    static const TimelineAnnotationAnimation fresh{};
    bool changed = false;
    for (const auto member : animationNumbers) {
        if (std::isfinite(this->*member)) continue;
        this->*member = fresh.*member;
        changed = true;
    }
    return changed;
}

// Covers the same members as the defaulted operator==; a new member belongs here too.
void TimelineAnnotationAnimation::hashInto(Hasher& h) const {
    h.combine(kind);
    h.combine(duration);
    h.combine(easing);
    h.combine(bezierX1);
    h.combine(bezierY1);
    h.combine(bezierX2);
    h.combine(bezierY2);
    h.combine(slideDirection);
    h.combine(slideOffset);
}

}  // namespace vexelo
