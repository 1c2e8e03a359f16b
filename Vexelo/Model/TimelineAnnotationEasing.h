#pragma once

#include <algorithm>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

// The easing of annotation animations and of clip and boundary transitions.
enum class TimelineAnnotationEasing { linear, easeIn, easeOut, easeInOut, cubicBezier };

template <>
struct EnumTraits<TimelineAnnotationEasing> {
    static constexpr std::string_view name = "TimelineAnnotationEasing";
    static constexpr EnumCase<TimelineAnnotationEasing> cases[] = {
        {TimelineAnnotationEasing::linear, "linear"},
        {TimelineAnnotationEasing::easeIn, "easeIn"},
        {TimelineAnnotationEasing::easeOut, "easeOut"},
        {TimelineAnnotationEasing::easeInOut, "easeInOut"},
        {TimelineAnnotationEasing::cubicBezier, "cubicBezier"},
    };
};

// Linear progress clamped to 0…1. NaN (a zero-length animation's 0/0) counts as not started,
// so no NaN ever reaches an opacity or an offset.
inline double clampedEasingProgress(double t) {
    return t > 0 ? std::min(t, 1.0) : 0.0;
}

// Eased progress of the easing's curve. The easing alone has no control points, so
// `cubicBezier` runs linearly here; an animation solves its own curve.
inline double easedProgress(TimelineAnnotationEasing easing, double t) {
    t = clampedEasingProgress(t);
    switch (easing) {
        case TimelineAnnotationEasing::linear:
            return t;
        case TimelineAnnotationEasing::easeIn:
            return t * t * t;
        case TimelineAnnotationEasing::easeOut: {
            double u = 1 - t;
            return 1 - u * u * u;
        }
        case TimelineAnnotationEasing::easeInOut: {
            if (t < 0.5) return 4 * t * t * t;
            double u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case TimelineAnnotationEasing::cubicBezier:
            return t;
    }
    return t;
}

}  // namespace vexelo
