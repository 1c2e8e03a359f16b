#pragma once

// The edit plan of the beats a performing agent declared while it recorded a demo: a chapter per
// beat, zooms that frame each declared region when its action completes, and either cuts of the
// idle gaps (when the session used tools) or speed-ups of long pauses between beats.

#include <vector>

#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::AgentBeatPlanner {

// A stretch that an idle-gap cut must not touch, in seconds.
struct ProtectedRange {
    double start = 0;
    double end = 0;

    bool operator==(const ProtectedRange&) const = default;
};

struct Plan {
    // One per beat, in beat order.
    std::vector<TimelineChapter> chapters;
    // In beat order, beats that follow closely merged into camera moves.
    std::vector<TimelineZoomSegment> zoomSegments;
    std::vector<TimelineAutoEditSuggestion> suggestions;
};

Plan plan(const TimelineProject& project);

// The parts of the plan, on the beats and tool uses as `plan` derives them from the project.
std::vector<AgentSessionEvent> beats(const TimelineProject& project);
std::vector<AgentSessionEvent> toolUses(const TimelineProject& project);
std::vector<TimelineAutoEditSuggestion> idleGapCuts(
    const TimelineProject& project, const std::vector<AgentSessionEvent>& beats,
    const std::vector<AgentSessionEvent>& toolUses,
    const std::vector<TimelineZoomSegment>& zoomSegments);
// Sorted by start and united where they touch or overlap; empty ranges dropped.
std::vector<ProtectedRange> mergeProtectedRanges(std::vector<ProtectedRange> ranges);
std::vector<TimelineAutoEditSuggestion> pauseCompressions(
    const std::vector<AgentSessionEvent>& beats);

}  // namespace vexelo::AgentBeatPlanner
