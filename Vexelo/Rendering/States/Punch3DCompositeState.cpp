/*
 * Turns a project's punch segments into the tilt, zoom and sideways shift at one output time.
 * evaluate picks one segment, reduces the position inside it to a ramp k from 0 to 1, shapes that
 * ramp into the envelope with shapedPunchProgress, and scales the angle, the zoom and the shift by
 * it. Nothing is kept between calls, so times may be asked for in any order.
 */
#include "Vexelo/Rendering/States/Punch3DCompositeState.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Full intensity tilts the recording by this many degrees.
constexpr double punchMaxTiltDegrees = 25;
constexpr double punchMaxZoom = 0.04;
constexpr double punchMaxLateralOffset = 0.25;

double shapedPunchProgress(double k, TimelineInterpolation interpolation) {
    switch (interpolation) {
        case TimelineInterpolation::hold:
            return k > 0 ? 1.0 : 0.0;
        case TimelineInterpolation::linear:
            return k;
        case TimelineInterpolation::easeInOut:
            // Smoothstep, level at both ends: 0.25 gives 0.15625 and 0.5 stays 0.5.
            return k * k * (3 - 2 * k);
    }
    return k;
}

}  // namespace

Punch3DCompositeState Punch3DCompositeState::evaluate(const TimelineProject& project, double t) {
    // The covering segment with the latest start wins; on equal starts the one stored later.
    std::optional<TimelinePunch3DSegment> active;
    // Both ends count as covered, so where one segment ends at 2 and another starts at 2, time 2
    // goes to the one that starts there.
    for (const TimelinePunch3DSegment& segment : project.punch3DSegments)
        if (segment.start <= t && t <= segment.end && (!active || segment.start >= active->start))
            active = segment;
    if (!active) return {};
    const TimelinePunch3DSegment& segment = *active;

    const double length = segment.end - segment.start;
    const double elapsed = t - segment.start;
    double k = 1;
    if (segment.style == TimelinePunch3DStyle::parallax) {
        k = length > 0 ? elapsed / length : 0.0;
    } else {
        const double entry = clampedNaNTo(segment.entryDuration, 0, length, 0);
        // The entry takes its share first and the exit gets what is left, so the ramps never
        // overlap: with length 2, entry 1.5 and exit 1, the exit lasts 0.5.
        const double exit = std::max(0.0, std::min(length - entry, segment.exitDuration));
        if (entry > 0 && elapsed < entry)
            k = elapsed / entry;
        else if (exit > 0 && length - elapsed < exit)
            k = (length - elapsed) / exit;
    }
    const double envelope = shapedPunchProgress(clampedNaNTo(k, 0, 1, 0), segment.interpolation);
    const double angle = clampedOr(segment.intensity, 0, 1, 0) * envelope * punchMaxTiltDegrees;

    Punch3DCompositeState state;
    state.isActive = true;
    switch (segment.style) {
        case TimelinePunch3DStyle::tiltLeft:
            state.rotateYDeg = -angle;
            break;
        case TimelinePunch3DStyle::tiltRight:
            state.rotateYDeg = angle;
            break;
        case TimelinePunch3DStyle::tiltTop:
            state.rotateXDeg = angle;
            break;
        case TimelinePunch3DStyle::tiltBottom:
            state.rotateXDeg = -angle;
            break;
        case TimelinePunch3DStyle::parallax: {
            // One full sway per segment.
            const double phi = length > 0 ? 2 * std::numbers::pi * elapsed / length : 0.0;
            state.rotateXDeg = 0.35 * angle * std::cos(phi);
            state.rotateYDeg = 0.7 * angle * std::sin(phi);
            break;
        }
    }
    // The zoom follows the envelope alone, whatever the intensity: an envelope of 0.5 gives 1.02.
    state.scale = 1 + punchMaxZoom * envelope;
    state.perspective = segment.perspective;
    state.lateralOffset =
        clampedOr(segment.lateralOffset, -punchMaxLateralOffset, punchMaxLateralOffset, 0) *
        envelope;
    state.envelope = envelope;
    return state;
}

}  // namespace vexelo
