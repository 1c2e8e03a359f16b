#pragma once

// A slight zoom onto the agent's terminal while it streams a long answer over several turns that
// answer each other, proposed as a reviewable zoom while the terminal or an agent window is in
// front.

#include <optional>
#include <vector>

#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::AgentResponseZoomPlanner {

struct ResponseEpisode {
    // The first assistant turn of the chain.
    Uuid id;
    double start = 0;
    // The last turn's time.
    double end = 0;

    bool operator==(const ResponseEpisode&) const = default;
};

// Chains of at least two assistant turns, each answering the one before, in time order.
std::vector<ResponseEpisode> responseEpisodes(const std::vector<AgentSessionEvent>& events);

std::optional<TimelineAutoEditSuggestion> suggestion(const ResponseEpisode& episode,
                                                     const TimelineProject& project);

bool agentWindowIsFrontmost(const RecordedLane<TimelineContextEvent>& contextEvents, double time);

}  // namespace vexelo::AgentResponseZoomPlanner
