#pragma once

// What the store's coding-agent passes ask of the agent planners: the window takes of a session,
// the chapters, zooms and cuts derived from the agent's beats, the pacing cuts and speed-ups, and
// the typing and response zooms. The planners themselves live with automatic edit planning; the
// store reaches them only through this interface, so the passes can be driven by any planner.
// Every method is pure: it reads its arguments and changes nothing.

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// A stretch of the session recorded in one window.
struct TimelineAgentWindowTake {
    double time = 0;
    std::string windowKey;
    std::string windowName;

    bool operator==(const TimelineAgentWindowTake&) const = default;
};

// What the beat planner derives from the beats the performing agent declared. Each chapter has
// the beat event's id; each zoom segment carries a provenance whose target key begins with
// "agentBeat:"; the suggestions come from the agent session.
struct TimelineAgentBeatPlan {
    std::vector<TimelineChapter> chapters;
    std::vector<TimelineZoomSegment> zoomSegments;
    std::vector<TimelineAutoEditSuggestion> cutSuggestions;
};

// A zoom accepted during one planning run, so later typing zooms avoid it.
struct TimelineAgentZoomRange {
    double start = 0;
    double end = 0;

    bool operator==(const TimelineAgentZoomRange&) const = default;
};

class TimelineAgentPlanning {
public:
    // A typing or response episode as its planner describes it; the store only hands it back.
    using Episode = std::any;

    virtual ~TimelineAgentPlanning() = default;

    // The window takes of the session, in time order.
    virtual std::vector<TimelineAgentWindowTake> windowTakes(
        const std::vector<AgentSessionEvent>& events) const = 0;

    virtual TimelineAgentBeatPlan beatPlan(const TimelineProject& project) const = 0;

    // Cut and speed-up suggestions for the idle stretches of a session without beats.
    virtual std::vector<TimelineAutoEditSuggestion> pacingPlan(
        const std::vector<AgentSessionEvent>& events,
        const std::vector<TimelineActivityPoint>& activityPoints,
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const = 0;

    // Typing episodes that end in a prompt to the agent.
    virtual std::vector<Episode> confirmedTypingEpisodes(
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents,
        const std::vector<AgentSessionEvent>& events) const = 0;
    // Typing episodes from the keys alone.
    virtual std::vector<Episode> typingEpisodes(
        const std::vector<TimelineKeystrokeEvent>& keystrokeEvents) const = 0;
    // A zoom onto the typed input, or none; an accepted zoom is added to `acceptedZooms`.
    virtual std::optional<TimelineAutoEditSuggestion> keyboardZoomSuggestion(
        const Episode& episode, const TimelineProject& project,
        std::vector<TimelineAgentZoomRange>& acceptedZooms) const = 0;

    virtual std::vector<Episode> responseEpisodes(
        const std::vector<AgentSessionEvent>& events) const = 0;
    // A zoom onto the agent's response, or none.
    virtual std::optional<TimelineAutoEditSuggestion> responseZoomSuggestion(
        const Episode& episode, const TimelineProject& project) const = 0;
};

}  // namespace vexelo
