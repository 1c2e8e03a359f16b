#pragma once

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

}  // namespace vexelo
