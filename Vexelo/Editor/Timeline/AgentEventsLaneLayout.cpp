/*
 * Turns agent session events into plain chip values without drawing anything or keeping state.
 * agentEventChips runs through the project's events and passes each one to agentEventChip with the
 * same duration and lane width, so all chips share one time scale. That function places the chip
 * and takes its colour from agentEventChipColor.
 */
#include "Vexelo/Editor/Timeline/AgentEventsLaneLayout.h"

#include <algorithm>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

AgentEventChipColor agentEventChipColor(const AgentSessionEvent& event) {
    using K = AgentSessionEventKind;
    switch (event.kind) {
        case K::prompt:
        case K::decision:
            return AgentEventChipColor::controlActive;
        case K::fileEdit:
            return AgentEventChipColor::success;
        case K::error:
        case K::hookBlock:
            return AgentEventChipColor::failure;
        // Kinds not named above, including ones added later, take the secondary colour.
        default:
            return AgentEventChipColor::iconSecondary;
    }
}

AgentEventChip agentEventChip(const AgentSessionEvent& event, double duration, double laneWidth) {
    constexpr double instantWidth = 5;
    constexpr double labelMinimumWidth = 80;
    const TimelineTimeConversions conversions{duration};
    AgentEventChip chip;
    chip.id = event.id;
    chip.x = conversions.timelineX(event.t, laneWidth);
    // An end before the start counts as the start.
    const double end = std::max(event.endT.value_or(event.t), event.t);
    const double x1 = conversions.timelineX(end, laneWidth);
    // An event without an end has x1 equal to x, so it becomes a chip 5 wide.
    chip.width = std::max(x1 - chip.x, instantWidth);
    // Depths 0 to 3 give y 3, 8, 13 and 18; the deepest chip, 18 high, ends at 36 in the 38 high
    // lane.
    chip.y = 3 + 5 * std::clamp(event.depth, 0, 3);
    chip.color = agentEventChipColor(event);
    chip.opacity = event.isSidechain ? 0.5 : 0.82;
    chip.showsLabel = chip.width > labelMinimumWidth;
    chip.label = event.label;
    chip.toolTip = std::string(rawValue(event.kind)) + ": " + event.label;
    return chip;
}

std::vector<AgentEventChip> agentEventChips(const TimelineProject& project, double laneWidth) {
    std::vector<AgentEventChip> chips;
    chips.reserve(project.agentEvents.size());
    for (const AgentSessionEvent& event : project.agentEvents)
        chips.push_back(agentEventChip(event, project.duration, laneWidth));
    return chips;
}

}  // namespace vexelo
