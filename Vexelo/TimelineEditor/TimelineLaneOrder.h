#pragma once

// The fixed orders of the project's lists: every time-ordered lane, the clips grouped by track,
// the presets and library images by date, and the tracks by lane. Every order is stable, so items
// the order cannot tell apart keep their places. Each project sort returns whether the list's
// order changed; a list already in order is left untouched.

#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The place of a track kind among the lanes: screen first, the recorded-only lanes last.
int laneOrderRank(TimelineTrackKind kind);

// Clips grouped by track id in text order, each group by start (starts within 0.0001 s count as
// equal and go by end).
bool sortTrackClips(TimelineProject& project);
bool sortZoomSegments(TimelineProject& project);
bool sortZoomKeyframes(TimelineProject& project);
bool sortPunch3DSegments(TimelineProject& project);
bool sortSubtitleSegments(TimelineProject& project);
bool sortTranscriptWords(TimelineProject& project);
bool sortWebcamLayoutSegments(TimelineProject& project);
bool sortCursorVisibilitySegments(TimelineProject& project);
bool sortAnnotations(TimelineProject& project);
bool sortVisualAssets(TimelineProject& project);
bool sortChapters(TimelineProject& project);
// Most recently updated first.
bool sortAnnotationPresets(TimelineProject& project);
// Oldest import first.
bool sortVisualAssetLibrary(TimelineProject& project);
// By seam time (see clipTransitionSeamOrder).
bool sortClipTransitions(TimelineProject& project);

void sortAgentEventsByTime(std::vector<AgentSessionEvent>& events);
// Most recently updated first.
void sortAnnotationPresetList(std::vector<TimelineAnnotationPreset>& presets);
// By lane rank, then id in text order.
void sortTracksByLaneOrder(std::vector<TimelineTrack>& tracks);

// Shows the first track of `kind`. False when there is none or it already shows.
bool revealTrack(TimelineProject& project, TimelineTrackKind kind);

// Whether `a` goes before `b`: by the end of each one's leading clip in `project.trackClips`, 0
// when that clip no longer exists.
bool clipTransitionSeamOrder(const TimelineProject& project, const TimelineClipTransition& a,
                             const TimelineClipTransition& b);

}  // namespace vexelo
