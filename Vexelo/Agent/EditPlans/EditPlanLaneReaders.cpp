/*
 * Brings agent times, colours and rectangles into the project's own types. Time readings end in
 * laneTimeInProject, so one clamp rules them all, while colours and rectangles are copied member
 * by member without range checks.
 */
#include "Vexelo/Agent/EditPlans/EditPlanLaneReaders.h"

#include <cmath>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

double laneTimeInProject(double time, const TimelineProject& project) {
    // Tested before the clamp, since positive infinity would otherwise land on the project's end.
    if (!std::isfinite(time)) return 0;
    const double t = time > 0 ? time : 0;
    const double duration = project.duration > 0 ? project.duration : 0;
    return t > duration ? duration : t;
}

double laneTimeOrPlayhead(const VexelEditPlanOperation& operation, const TimelineProject& project) {
    // The playhead is clamped too: at 12 in a 10 second project it gives 10.
    return laneTimeInProject(operation.time().value_or(project.playhead), project);
}

TimelineRGBAColor laneColor(const VexelRGBAColorPayload& color) {
    return {color.r, color.g, color.b, color.a};
}

std::optional<TimelineRGBAColor> laneColorParameter(const VexelEditPlanOperation& operation,
                                                    std::string_view key) {
    if (const auto color = operation.readDecoded<VexelRGBAColorPayload>(key))
        return laneColor(*color);
    return std::nullopt;
}

TimelineNormalizedRect laneRect(const VexelRectPayload& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace vexelo
