#pragma once

// Where every range-selectable item lies: its lane, counted in lane order over the lanes that
// take part in range selection, and the time it covers there. Built from the project when a
// Shift range spans lanes, never kept.

#include <cstdint>
#include <optional>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct TimelineSelectionFrame {
    TimelineSelectionItem item;
    std::int64_t laneIndex = 0;
    double start = 0;
    double end = 0;
};

// The lanes that get a row: visible, not the browser track, the webcam layout track only while
// layouts are on, the 3D punch track only with segments. Collapse plays no part.
bool isRangeSelectableLane(const TimelineProject& project, const TimelineTrack& track);

// Centred on the end of the transition's leading clip, at least 0.002 s wide; none without
// that clip.
std::optional<TimelineSelectionFrame> clipTransitionSelectionFrame(
    const TimelineProject& project, const TimelineClipTransition& transition,
    std::int64_t laneIndex);

// Annotations and visual assets by start; starts within 0.0001 s put annotations first.
std::vector<TimelineSelectionFrame> overlaysLaneSelectionFrames(const TimelineProject& project,
                                                                std::int64_t laneIndex);
// Manual redactions and text replacements alike; scanned redactions have no frame.
std::vector<TimelineSelectionFrame> redactionsLaneSelectionFrames(const TimelineProject& project,
                                                                  std::int64_t laneIndex);

// Lanes top to bottom; an item may occur on several lanes (every screen lane lists all
// transitions and cursor visibility segments), and readers take its first frame.
std::vector<TimelineSelectionFrame> timelineSelectionFrames(const TimelineProject& project);

}  // namespace vexelo
