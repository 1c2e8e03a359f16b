#pragma once

// The occupied time and the empty gaps of one lane, and where the zoom lane has room for a new
// segment. Pure reads of the project.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// The spans of the lane's items ordered by start (stable); overlaps are kept as they are. The
// clip lane needs a track id and reads only that track's clips.
std::vector<TimelineTimeRange> occupiedIntervals(const TimelineProject& project,
                                                 TimelineGapLane lane,
                                                 const std::optional<std::string>& trackID);

// The gaps before and between the lane's items that are longer than 0.0001 s, in time order;
// the time after the last item is no gap.
std::vector<TimelineGapSelection> laneGaps(const TimelineProject& project, TimelineGapLane lane,
                                           const std::optional<std::string>& trackID);

// The stretches of 0…duration no zoom segment covers, in time order, as if the segment with
// `excludedSegmentID` were not there.
std::vector<TimelineTimeRange> zoomLaneFreeIntervals(const TimelineProject& project,
                                                     const std::optional<Uuid>& excludedSegmentID);

// A span of at most `length` centred on `time` inside the free stretch holding it (else the
// nearest one) of at least 0.08 s; none when the zoom lane has no such stretch.
std::optional<TimelineTimeRange> freeZoomInterval(const TimelineProject& project,
                                                  const std::optional<Uuid>& excludedSegmentID,
                                                  double time, double length);

}  // namespace vexelo
