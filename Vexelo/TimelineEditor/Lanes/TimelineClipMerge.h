#pragma once

// Joining two clips that continue each other (as a split leaves them) back into one.

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// True when both clips exist on one track, are neighbours in start order (in either argument
// order) and continue each other on the timeline, in the source and in speed within 0.0001.
bool canMergeAdjacentClips(const TimelineProject& project, const Uuid& leftID, const Uuid& rightID);

// Extends the earlier clip over the later one, removes the later one and selects the merged
// clip; false and no change when the clips cannot be merged.
bool mergeAdjacentClips(TimelineProject& project, const Uuid& leftID, const Uuid& rightID);

}  // namespace vexelo
