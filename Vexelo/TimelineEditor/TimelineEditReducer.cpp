/*
 * Routes an edit operation to the handler of its group and returns that handler's flag unaltered,
 * and clamps requested times to the project's length.
 */
#include "Vexelo/TimelineEditor/TimelineEditReducer.h"

#include <cmath>
#include <cstdlib>

namespace vexelo {

bool reduceTimelineEdit(TimelineEditContext& context, const TimelineEditOperation& operation) {
    switch (operation.handlerGroup()) {
        case TimelineEditHandlerGroup::projectSettings:
            return reduceProjectSettings(context, operation);
        case TimelineEditHandlerGroup::selectionAndClips:
            return reduceSelectionAndClips(context, operation);
        case TimelineEditHandlerGroup::transitions:
            return reduceTransitions(context, operation);
        case TimelineEditHandlerGroup::zoomAndCursor:
            return reduceZoomAndCursor(context, operation);
        case TimelineEditHandlerGroup::overlaysAndPrivacy:
            return reduceOverlaysAndPrivacy(context, operation);
        case TimelineEditHandlerGroup::styleSettings:
            return reduceStyleSettings(context, operation);
        case TimelineEditHandlerGroup::webcamLayout:
            return reduceWebcamLayout(context, operation);
    }
    // Reached only by a value outside the listed groups. With no default label, compilers can warn
    // about a group left out of the switch.
    std::abort();
}

double clampedTimelineTime(const TimelineProject& project, double time) {
    // Positive infinity gives 0 too, not the duration. With a duration of 10, a time of 12 gives
    // 10.
    if (!std::isfinite(time) || time <= 0) return 0;
    return time < project.duration ? time : project.duration;
}

}  // namespace vexelo
