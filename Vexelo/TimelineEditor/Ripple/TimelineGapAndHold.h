#pragma once

// Opening time in the timeline: a gap that pushes everything from a time onwards later, and the
// frame hold that fills such a gap with one frozen frame of the screen recording.

#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// ---- Gap insertion -----------------------------------------------------------------------

// Moves everything that starts at or after `at` later by `duration`, in every lane; ranges that
// span `at` stretch, clips that span it stay (callers split them first). Nothing is validated;
// the in and out points, the playhead and the duration are left to the caller.
void rippleInsertGap(TimelineProject& project, double at, double duration);

// The three steps of the gap insertion: clips; the point lanes (zoom keyframes, recorded events,
// webcam switches and styles, chapters, agent events); the range lanes (segments, overlays,
// subtitles, words, suggestions and the privacy lanes).
void shiftClipsForGap(TimelineProject& project, double at, double duration);
void shiftTimedEventsForGap(TimelineProject& project, double at, double duration);
void shiftRangeLanesForGap(TimelineProject& project, double at, double duration);

// ---- Frame holds -------------------------------------------------------------------------

// Freezes the screencast track `trackID` at `at` for `duration` seconds (at least 0.08): the
// clip there is split, everything later moves on by the hold, and a hold clip showing the frame
// fills the gap and becomes the selected clip. False, and the project as it was, for a duration
// that is not positive and finite, a track that is missing or not a screencast track, no
// non-hold clip at the time, or a hold that would overlap a clip of the track.
bool insertFrameHold(TimelineProject& project, const std::string& trackID, double at,
                     double duration);

// Splits every clip of every track that strictly contains `time` (when both parts keep 0.08 s).
void splitClipsForHold(TimelineProject& project, double time);
// Splits the clip `id` at `time` when both parts keep at least 0.08 s; the right part goes
// directly after it with a new id.
bool splitClipForHold(TimelineProject& project, const Uuid& id, double time);

}  // namespace vexelo
