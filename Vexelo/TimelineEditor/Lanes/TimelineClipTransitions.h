#pragma once

// Clip transitions kept consistent with the clips they join: finding the seam between two
// touching clips of a screen track, and dropping or re-clamping transitions after clips were
// edited.

#include <optional>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The two clips that meet at a seam: the leading clip ends where the trailing clip starts.
struct TimelineClipPair {
    TimelineTrackClip leading;
    TimelineTrackClip trailing;
};

// The pair of touching clips of one screencast track (ends within 0.001 s) whose seam lies
// nearest to `time`, at most 0.25 s away. The time is brought onto the timeline first (not
// finite: 0). Among equally near seams the first in track-then-start order wins.
std::optional<TimelineClipPair> clipPairAtSeam(const TimelineProject& project, double time);

// Re-validates every transition against the current clips: those whose clips are gone, sit on
// another track or no longer touch are dropped, the rest re-clamped and kept in seam order; a
// selection of a dropped transition is cleared. Returns whether anything changed.
bool revalidateClipTransitions(TimelineProject& project);

}  // namespace vexelo
