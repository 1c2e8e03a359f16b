#pragma once

// Splitting clips and zoom segments in two at a time: the item keeps its id as the left part
// and the right part gets a new one. Times are clamped into 0…duration (not finite: 0). Each
// operation changes the project in place and returns whether it split anything.

#include <cstddef>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// How far inside both ends of a clip a split must lie.
constexpr double clipSplitMargin = 0.25;

// Splits the clip when `time` lies more than clipSplitMargin inside both its ends; the right part
// follows it directly in `trackClips` and, unless the mode is allAtPlayhead, becomes the selected
// clip.
bool splitClip(TimelineProject& project, const Uuid& clipID, double time, TimelineSplitMode mode);

// Splits the zoom segment when `time` lies more than 0.08 s inside both its ends; both parts
// count as edited by the user, the camera target at the split time goes to both parts.
bool splitZoomSegment(TimelineProject& project, const Uuid& segmentID, bool selectsRightPart,
                      double time);

// Splits every clip and zoom segment that spans `time`; when any split, the clip and zoom
// selections are cleared.
bool splitAllClips(TimelineProject& project, double time);

// Marks the zoom segment at `index` as edited by the user (a manual provenance when it had
// none); nothing for an index out of range.
bool markZoomSegmentUserEdited(TimelineProject& project, std::ptrdiff_t index);

}  // namespace vexelo
