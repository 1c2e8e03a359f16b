/*
 * Insets and centres a scroll bar's knob within the part it is given, returning an empty rectangle
 * for an empty part.
 */
#include "Vexelo/Editor/Timeline/TimelineScrollerKnob.h"

#include <algorithm>

namespace vexelo {

TimelineKnobRect timelineScrollerKnobRect(const TimelineKnobRect& part, bool vertical) {
    if (part.isEmpty()) return {};
    if (vertical) {
        const double t = std::min(part.width, timelineScrollerKnobThickness);
        // A part 6 wide and 100 tall at the origin gives x 1, y 1, width 4, height 98.
        return {part.x + part.width / 2 - t / 2, part.y + 1, t, std::max(0.0, part.height - 2)};
    }
    const double t = std::min(part.height, timelineScrollerKnobThickness);
    return {part.x + 1, part.y + part.height / 2 - t / 2, std::max(0.0, part.width - 2), t};
}

}  // namespace vexelo
