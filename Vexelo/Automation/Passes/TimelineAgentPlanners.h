#pragma once

// The store's coding-agent passes served by the real agent planners: window takes, the beat
// plan, pacing, and the typing and response zooms.

#include "Vexelo/TimelineEditor/Passes/TimelineAgentPlanning.h"

namespace vexelo {

class TimelineAgentPlanners final : public TimelineAgentPlanning {
public:
    std::vector<TimelineAgentWindowTake> windowTakes(
        const std::vector<AgentSessionEvent>& events) const override;

    TimelineAgentBeatPlan beatPlan(const TimelineProject& project) const override;

    std::vector<TimelineAutoEditSuggestion> pacingPlan(
        const std::vector<AgentSessionEvent>& events,
        const std::vector<TimelineActivityPoint>& activityPoints,
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const override;

    // Episodes are AgentKeyboardZoomPlanner::TypingEpisode values.
    std::vector<Episode> confirmedTypingEpisodes(
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents,
        const std::vector<AgentSessionEvent>& events) const override;
    std::vector<Episode> typingEpisodes(
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const override;
    // An episode of another kind gets no suggestion.
    std::optional<TimelineAutoEditSuggestion> keyboardZoomSuggestion(
        const Episode& episode, const TimelineProject& project,
        std::vector<TimelineAgentZoomRange>& acceptedZooms) const override;

    // Episodes are AgentResponseZoomPlanner::ResponseEpisode values.
    std::vector<Episode> responseEpisodes(
        const std::vector<AgentSessionEvent>& events) const override;
    std::optional<TimelineAutoEditSuggestion> responseZoomSuggestion(
        const Episode& episode, const TimelineProject& project) const override;
};

}  // namespace vexelo
