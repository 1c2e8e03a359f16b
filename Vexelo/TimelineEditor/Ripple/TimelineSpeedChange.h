#pragma once

// Playing a stretch of the timeline at another speed, with every lane kept in step: the clips of
// the stretch are laid out again at the new speed and every time-stamped item is carried through
// the same time map. Both operations change the project in place inside the edit being applied
// and never throw.

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Plays start…end (brought into 0…duration as a ripple deletion brings its range) at `speed`,
// clamped to 0.2…12: the clip tracks are split at the range's ends, the clips inside it are laid
// out end to end from the first one's start at the new speed, later clips move by the change in
// length, and every lane is remapped with ripple. An out point at the project's end follows the
// new end. False when the range is shorter than 0.08 s (nothing changed), when the project has no
// clip track, when the reference track (the first screencast clip track) has no clip inside the
// range, or when that run spans less than 0.08 s or has no source length; a refusal leaves the
// project as it was.
bool speedUpRange(TimelineProject& project, double start, double end, double speed);

// Maps every time-stamped item through the time map of a speed change of start…end by `speed`,
// the factor by which the range shrinks (its old length over its new one; above 1 speeds up): a
// time up to `start` stays, a time inside becomes start + (t − start) / speed, and a time from
// `end` on moves by the change in length with `ripple`, else stays. A range item is kept only
// while its mapped start lies before its mapped end. Clips, transitions, browser events, the in
// and out points, the playhead and the duration are the caller's. Redactions and text
// replacements keep covering the frames they covered. Nothing happens unless speed > 0 and
// start < end (all finite). True when something changed.
bool remapTimes(TimelineProject& project, bool ripple, double start, double end, double speed);

}  // namespace vexelo
