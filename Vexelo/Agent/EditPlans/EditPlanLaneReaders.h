#pragma once

// Readings shared by the families that place and edit items on the timeline's lanes: a time
// brought into the working project, and the agent's colour and rectangle records as the
// project's.

#include <optional>
#include <string_view>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

struct TimelineProject;

// Inside 0...duration; a time that is not finite is 0, and so is every time of a project whose
// duration is not above 0.
double laneTimeInProject(double time, const TimelineProject& project);
// "time" when it is a finite number, else the playhead, inside the project.
double laneTimeOrPlayhead(const VexelEditPlanOperation& operation, const TimelineProject& project);

TimelineRGBAColor laneColor(const VexelRGBAColorPayload& color);
// The member decoded as a colour; absent when it does not decode.
std::optional<TimelineRGBAColor> laneColorParameter(const VexelEditPlanOperation& operation,
                                                    std::string_view key);
TimelineNormalizedRect laneRect(const VexelRectPayload& rect);

}  // namespace vexelo
