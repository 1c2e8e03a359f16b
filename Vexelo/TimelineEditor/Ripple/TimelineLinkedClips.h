#pragma once

// Keeping a picture track and its audio partner in step: what one loses or retimes, the other
// loses or retimes over the same timeline span, so the recording's sound stays on its picture.

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The partner of the track with `trackID`, or none (the track is missing or unlinked).
std::optional<std::string> linkedTrackIDOfTrack(const TimelineProject& project,
                                                const std::string& trackID);

// Splits every clip of `trackID` that strictly contains `time` exactly there (no margin: the
// partner's cut must fall where the edited clip's does); the right part gets a new id and follows
// the left one in `trackClips`. True when anything split.
bool splitTrackClipsAt(TimelineProject& project, const std::string& trackID, double time);

// Removes start…end from the clips of `trackID` (split at both ends, the parts inside removed);
// nothing after the span moves. True when a clip changed.
bool cutTrackClipSpan(TimelineProject& project, const std::string& trackID, double start,
                      double end);

}  // namespace vexelo
