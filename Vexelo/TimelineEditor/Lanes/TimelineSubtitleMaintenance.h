#pragma once

// Keeping subtitles and transcript words in step with the narration on the microphone track:
// tidying them, cutting a range out of them, following a deleted microphone clip, and showing
// the subtitles lane. Each operation changes the project in place and returns whether it
// changed anything.

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// The audio track that holds the narration: id "microphone", a source naming the microphone
// ("Microphone", "Mic", "Default Mic"), or, without a source, an id containing "microphone".
bool isMicrophoneTrack(const TimelineTrack& track);

// Drops segments and words not longer than 0.0001 s, sorts both lists by start and clears a
// subtitle selection that names a segment no longer there.
bool normalizeSubtitles(TimelineProject& project);

// Cuts start…end out of the segments and words and closes it; nothing when end <= start.
bool rippleSubtitleRange(TimelineProject& project, double start, double end);

// What deleting a microphone clip does to the subtitles: ripple closes its span, lift empties it
// (an item across it splits in two). Clips of other tracks change nothing.
bool rippleSubtitlesForDeletedClip(TimelineProject& project, const TimelineTrackClip& clip,
                                   TimelineDeleteMode mode);

// Makes the first subtitles track visible.
bool revealSubtitlesTrack(TimelineProject& project);

}  // namespace vexelo
