#pragma once

// The compact picture of the open project that goes with every planner request: counts, the
// selection, the webcam and subtitle look, the first smart-edit suggestions and the words spoken
// around the playhead. Read from the project as it is when the request is sent; nothing here
// changes it, and nothing is kept between requests.

#include <cstddef>
#include <optional>
#include <string>

#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

struct TimelineAutoEditSuggestion;
struct TimelineProject;

inline constexpr std::size_t assistantSmartEditSummaryLimit = 8;
inline constexpr std::size_t assistantTranscriptExcerptWordLimit = 80;
// Words whose middle lies this close to the playhead, bounds included, make the excerpt.
inline constexpr double assistantTranscriptExcerptReach = 20;

TimelineAssistantPlannerContext assistantPlannerContext(const TimelineProject& project);

// One line about the selected clip, zoom, 3D punch, webcam segment, subtitle or annotation, the
// first of them (in that order) whose id names an item; none when no id does.
std::optional<std::string> assistantSelectedItemSummary(const TimelineProject& project);
// "enabled=true, shape=circle, position=(0.80, default)".
std::string assistantWebcamStateSummary(const TimelineProject& project);
// "position=bottom, fontSize=42, background=true, stroke=false, shadow=true".
std::string assistantSubtitleStyleSummary(const TimelineProject& project);
// "speed-up 0:12.00-0:19.50: Speed up the typing burst".
std::string assistantSmartEditSummary(const TimelineAutoEditSuggestion& suggestion);
// The first `wordLimit` words around the playhead, in stored order, joined by spaces; none when
// that is blank.
std::optional<std::string> assistantTranscriptExcerpt(const TimelineProject& project,
                                                      std::size_t wordLimit);

}  // namespace vexelo
