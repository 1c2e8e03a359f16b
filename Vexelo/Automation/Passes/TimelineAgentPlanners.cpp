/*
 * Adapts the timeline's agent-planning interface to the separate agent planners, holding no state
 * of its own. Chapters, takes and pacing are one call each, with results moved into the timeline's
 * types. Zooms take two steps: an episode method finds typing or response stretches and returns
 * them type-erased, then the caller hands each one back to the matching suggestion method, which
 * recovers the concrete type. Keyboard zooms also pass a list of accepted ranges that grows from
 * call to call.
 */
#include "Vexelo/Automation/Passes/TimelineAgentPlanners.h"

#include "Vexelo/Automation/Planning/AgentBeatPlanner.h"
#include "Vexelo/Automation/Planning/AgentKeyboardZoomPlanner.h"
#include "Vexelo/Automation/Planning/AgentPacingPlanner.h"
#include "Vexelo/Automation/Planning/AgentResponseZoomPlanner.h"
#include "Vexelo/Automation/Planning/AgentTakePlanner.h"

namespace vexelo {

namespace {

// Wraps each planner value in a type-erased Episode, keeping the order. The stored type is exactly
// T, and the any_cast in the suggestion methods must name that same type to get the value back.
template <class T>
std::vector<TimelineAgentPlanning::Episode> asEpisodes(std::vector<T> values) {
    std::vector<TimelineAgentPlanning::Episode> episodes;
    episodes.reserve(values.size());
    for (T& value : values) episodes.emplace_back(std::move(value));
    return episodes;
}

}  // namespace

std::vector<TimelineAgentWindowTake> TimelineAgentPlanners::windowTakes(
    const std::vector<AgentSessionEvent>& events) const {
    std::vector<TimelineAgentWindowTake> takes;
    for (AgentTakePlanner::WindowTake& take : AgentTakePlanner::takes(events))
        takes.push_back({take.time, std::move(take.windowKey), std::move(take.windowName)});
    return takes;
}

TimelineAgentBeatPlan TimelineAgentPlanners::beatPlan(const TimelineProject& project) const {
    AgentBeatPlanner::Plan plan = AgentBeatPlanner::plan(project);
    return {std::move(plan.chapters), std::move(plan.zoomSegments), std::move(plan.suggestions)};
}

std::vector<TimelineAutoEditSuggestion> TimelineAgentPlanners::pacingPlan(
    const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const {
    return AgentPacingPlanner::plan(events, activityPoints, keystrokeEvents);
}

std::vector<TimelineAgentPlanning::Episode> TimelineAgentPlanners::confirmedTypingEpisodes(
    const std::vector<TimelineKeystrokeEvent>& keystrokeEvents,
    const std::vector<AgentSessionEvent>& events) const {
    return asEpisodes(AgentKeyboardZoomPlanner::confirmedTypingEpisodes(keystrokeEvents, events));
}

std::vector<TimelineAgentPlanning::Episode> TimelineAgentPlanners::typingEpisodes(
    const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const {
    return asEpisodes(AgentKeyboardZoomPlanner::typingEpisodes(keystrokeEvents));
}

std::optional<TimelineAutoEditSuggestion> TimelineAgentPlanners::keyboardZoomSuggestion(
    const Episode& episode, const TimelineProject& project,
    std::vector<TimelineAgentZoomRange>& acceptedZooms) const {
    // The pointer form of any_cast yields null instead of throwing when the episode is empty or
    // holds another type, such as a response episode.
    const auto* typing = std::any_cast<AgentKeyboardZoomPlanner::TypingEpisode>(&episode);
    if (!typing) return std::nullopt;
    // The planner works on start and end pairs, so the accepted zooms are copied into its form in
    // the same order. That order lets the indexes of both lists be compared afterwards.
    AgentKeyboardZoomPlanner::AcceptedRanges ranges;
    ranges.reserve(acceptedZooms.size());
    for (const TimelineAgentZoomRange& zoom : acceptedZooms)
        ranges.emplace_back(zoom.start, zoom.end);
    std::optional<TimelineAutoEditSuggestion> suggestion =
        AgentKeyboardZoomPlanner::suggestion(*typing, project, ranges);
    // Only ranges the planner appended are copied back: with two accepted zooms and three ranges
    // on return, just index 2 is added. A change to an earlier range would not reach the caller.
    for (std::size_t i = acceptedZooms.size(); i < ranges.size(); ++i)
        acceptedZooms.push_back({ranges[i].first, ranges[i].second});
    return suggestion;
}

std::vector<TimelineAgentPlanning::Episode> TimelineAgentPlanners::responseEpisodes(
    const std::vector<AgentSessionEvent>& events) const {
    return asEpisodes(AgentResponseZoomPlanner::responseEpisodes(events));
}

std::optional<TimelineAutoEditSuggestion> TimelineAgentPlanners::responseZoomSuggestion(
    const Episode& episode, const TimelineProject& project) const {
    const auto* response = std::any_cast<AgentResponseZoomPlanner::ResponseEpisode>(&episode);
    if (!response) return std::nullopt;
    return AgentResponseZoomPlanner::suggestion(*response, project);
}

}  // namespace vexelo
