#pragma once

// What lies over a clip follows the clip's edits: the recorded and editable lanes (and the
// privacy items) follow a trimmed or moved screencast clip, the subtitles and transcript words a
// moved microphone clip. Each changes the project in place and returns whether it changed
// anything.

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// `clip` as it was before the edit; newStart and newEnd as the edit left it. A trim lifts the
// lanes over the trimmed-away span; a move carries the lanes of the old span to the new one.
// Clips of other than screencast tracks change nothing.
bool syncLanesWithScreenClipEdit(TimelineProject& project, const TimelineTrackClip& clip,
                                 TimelineClipEditMode mode, double newStart, double newEnd);

// `clip` as it was before the move. Segments and words overlapping its old span by more than
// 0.0001 s move by the same offset, each time clamped into 0…duration; then the subtitles are
// tidied (collapsed ones dropped, both lists sorted).
bool moveSubtitlesWithClip(TimelineProject& project, const TimelineTrackClip& clip,
                           double newStart);

}  // namespace vexelo
