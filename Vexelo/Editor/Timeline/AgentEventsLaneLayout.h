#pragma once

// Where the chips of a coding agent's session sit on its lane: one per event, at its time, as
// long as it lasts, stacked by nesting depth.

#include <string>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

struct AgentSessionEvent;
struct TimelineProject;

// Which colour of the palette a chip takes.
enum class AgentEventChipColor { controlActive, success, failure, iconSecondary };

struct AgentEventChip {
    static constexpr double laneHeight = 38;
    static constexpr double height = 18;

    Uuid id;
    double x = 0;
    // Drawn min(lane width, width) wide.
    double width = 0;
    double y = 0;
    AgentEventChipColor color = AgentEventChipColor::iconSecondary;
    double opacity = 0.82;
    // The label is drawn only on chips wider than 80 points.
    bool showsLabel = false;
    std::string label;
    // "<kind>: <label>", also the accessible name.
    std::string toolTip;
};

AgentEventChipColor agentEventChipColor(const AgentSessionEvent& event);

// The chip of one event on a lane `laneWidth` points wide of a project `duration` long.
AgentEventChip agentEventChip(const AgentSessionEvent& event, double duration, double laneWidth);

// Every event's chip in list order.
std::vector<AgentEventChip> agentEventChips(const TimelineProject& project, double laneWidth);

}  // namespace vexelo
