#pragma once

// Removing a span of timeline time from the whole project and closing the hole: the clips inside
// it go, the clips after it move earlier, and every lane loses the same span the same way.

#include <set>
#include <string>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Removes start…end, first brought into 0…duration; false, with nothing changed, when what is
// left is shorter than 0.08 s. An out point at the project's end follows the new end.
bool rippleDeleteRange(TimelineProject& project, double start, double end);

// Splits every clip of a clip track that strictly contains `time` (where the split rule allows),
// leaving the clip selection alone.
bool splitClipTracks(TimelineProject& project, double time);
// The same at `first`, then at `second`.
bool splitClipTracks(TimelineProject& project, double first, double second);

// The ids of the tracks whose clips the range operations cut and move: screencast, audio, webcam.
std::set<std::string> clipTrackIDs(const TimelineProject& project);

}  // namespace vexelo
