#pragma once

// Zooms onto the terminal's input line while a command for the coding agent is typed: typing
// episodes, confirmed by the prompt the agent received or found from bursts of keys, each
// proposed as a reviewable zoom while a terminal is in front.

#include <optional>
#include <utility>
#include <vector>

#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::AgentKeyboardZoomPlanner {

struct TypingEpisode {
    // The prompt event's id (confirmed) or the first keystroke's (unconfirmed).
    Uuid id;
    double start = 0;
    // The prompt's time (confirmed) or the last keystroke's (unconfirmed).
    double end = 0;
    int keyCount = 0;
    bool isConfirmedSubmission = false;

    bool operator==(const TypingEpisode&) const = default;
};

// Zoom ranges already proposed during one planning call.
using AcceptedRanges = std::vector<std::pair<double, double>>;

// Keys typed before each prompt, in prompt order.
std::vector<TypingEpisode> confirmedTypingEpisodes(
    const std::vector<TimelineKeystrokeEvent>& keystrokes,
    const std::vector<AgentSessionEvent>& events);

// Bursts of at least three keys, in time order.
std::vector<TypingEpisode> typingEpisodes(const std::vector<TimelineKeystrokeEvent>& keystrokes);

// A zoom onto the terminal input, or none; a proposed range joins `acceptedRanges`.
std::optional<TimelineAutoEditSuggestion> suggestion(const TypingEpisode& episode,
                                                     const TimelineProject& project,
                                                     AcceptedRanges& acceptedRanges);

bool terminalIsFrontmost(const RecordedLane<TimelineContextEvent>& contextEvents, double time);

// The front-application change in force at `time`: the latest at or before it, else the
// nearest after it (first in list order on ties); none when there is none.
std::optional<TimelineContextEvent> contextInForce(
    const RecordedLane<TimelineContextEvent>& contextEvents, double time);

}  // namespace vexelo::AgentKeyboardZoomPlanner
