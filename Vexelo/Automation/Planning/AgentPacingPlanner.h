#pragma once

// Cuts and speed-ups for the idle stretches of a recorded coding-agent session without beats:
// tools that run long, the wait for the agent's first answer, responses that stream slowly, and
// gaps in which nothing at all is recorded.

#include <optional>
#include <vector>

#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::AgentPacingPlanner {

// A moment that bounds an inactive gap, owned by the event, point or keystroke that marks it.
struct AttentionBoundary {
    Uuid ownerID;
    double t = 0;

    bool operator==(const AttentionBoundary&) const = default;
};

// Every proposal, by ascending start, then end; further ties keep the order tools, responses,
// thinking, gaps.
std::vector<TimelineAutoEditSuggestion> plan(
    const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes);

std::optional<TimelineAutoEditSuggestion> longRunningToolSuggestion(
    const AgentSessionEvent& event, const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes);

// For an earlier turn and the turn after it.
std::optional<TimelineAutoEditSuggestion> responseStreamingSuggestion(
    const AgentSessionEvent& earlier, const AgentSessionEvent& later);

// For one prompt, given the sorted main-line prompts and assistant turns.
std::optional<TimelineAutoEditSuggestion> thinkingSuggestion(
    const AgentSessionEvent& prompt, const std::vector<AgentSessionEvent>& sortedPrompts,
    const std::vector<AgentSessionEvent>& sortedTurns, const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes);

std::vector<TimelineAutoEditSuggestion> inactiveGapSuggestions(
    const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes);

// Whether a tool use is real work rather than the recorder's own or the agent's bookkeeping.
bool isSubstantiveTool(const AgentSessionEvent& event);

}  // namespace vexelo::AgentPacingPlanner
