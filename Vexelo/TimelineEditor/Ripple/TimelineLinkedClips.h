#pragma once

// Keeping the tracks of one recorded take in step: what one loses or retimes, the others lose or
// retime over the same timeline span, so the recording's sound and camera stay on its picture.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The tracks that a speed change or deletion of `clip` carries over to, in project order. A clip
// of the recording's screen takes every other track recorded with it: the system audio, the
// microphone and the webcam. A clip of another recorded track takes its partner (as
// linkedTrackID pairs them) only. A voice-over take's tracks neither follow the recording nor
// carry it along.
std::vector<std::string> carriedTrackIDs(const TimelineProject& project,
                                         const TimelineTrackClip& clip);

// Splits every clip of `trackID` that strictly contains `time` exactly there (no margin: the
// partner's cut must fall where the edited clip's does); the right part gets a new id and follows
// the left one in `trackClips`. True when anything split.
bool splitTrackClipsAt(TimelineProject& project, const std::string& trackID, double time);

// Removes start…end from the clips of `trackID` (split at both ends, the parts inside removed);
// nothing after the span moves. True when a clip changed.
bool cutTrackClipSpan(TimelineProject& project, const std::string& trackID, double start,
                      double end);

}  // namespace vexelo
