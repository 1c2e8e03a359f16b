#pragma once

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

// The editor's timeline tool; the two drawing modes let the preview draw a rectangle.
enum class TimelineInteractionMode { select, blade, drawRedaction, drawTextReplacement };

template <>
struct EnumTraits<TimelineInteractionMode> {
    static constexpr std::string_view name = "TimelineInteractionMode";
    static constexpr EnumCase<TimelineInteractionMode> cases[] = {
        {TimelineInteractionMode::select, "select"},
        {TimelineInteractionMode::blade, "blade"},
        {TimelineInteractionMode::drawRedaction, "drawRedaction"},
        {TimelineInteractionMode::drawTextReplacement, "drawTextReplacement"},
    };
};

}  // namespace vexelo
