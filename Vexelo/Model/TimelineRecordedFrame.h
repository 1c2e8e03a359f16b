#pragma once

// Which recorded frame the screen shows at a timeline time, and the binding of a redaction to the
// movie and the seconds of it that it hides. A bound redaction is matched by the frame on show, so
// it stays on its frames however edits lay the clips out; one without a binding (files written
// before redactions had one) is matched on the timeline as it always was.

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

struct TimelineProject;

struct TimelineRecordedFrame {
    // The movie, as its path inside the package.
    std::string media;
    double sourceTime = 0;
    bool operator==(const TimelineRecordedFrame&) const = default;
};

// The screen clip shown at t: of the clips on visible screen tracks that cover t (both ends
// inclusive), the earliest-starting, the first stored of equal starts.
std::optional<TimelineTrackClip> shownScreenClip(const TimelineProject& project, double t);

// The source time of `clip` shown at timeline time t: its timeline range mapped linearly onto its
// source range, clamped to the clip and to the media's length.
double recordedSourceTime(const TimelineTrackClip& clip, const TimelineProject& project, double t);

// The movie a screen clip shows, named as redactions name it: its own path trimmed and normalised,
// else the primary recording's path inside the package (its full path when it lies outside).
std::string recordedMediaKey(const TimelineTrackClip& clip, const TimelineProject& project);

// The frame of the screen clip shown at t; none in a gap.
std::optional<TimelineRecordedFrame> recordedScreenFrameAt(const TimelineProject& project,
                                                           double t);

// `detection` bound to the movie shown at its anchor (else at its start) and to the seconds of
// that movie its timeline span shows now, each sample with the second it was taken on. Nothing
// recorded under it: it stays unbound, on the timeline.
TimelineRedactionDetection boundToRecordedFrames(const TimelineProject& project,
                                                 TimelineRedactionDetection detection);

}  // namespace vexelo
