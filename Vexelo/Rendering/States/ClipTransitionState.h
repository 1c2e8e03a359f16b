#pragma once

// Which source time of a clip shows at an output time, and which clip transition (a seam
// between two touching clips, or the project's intro or outro) is in progress then. Pure
// functions of a project copy; nothing is cached between frames.

#include <optional>

#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

struct TimelineProject;

struct ClipTransitionState {
    // For a seam the sanitised transition; for an intro or outro one built from the boundary
    // transition, with a fixed id per edge so callers can compare it across frames.
    TimelineClipTransition transition;
    // Set for an intro or outro, absent for a seam between two clips.
    std::optional<TimelineBoundaryTransitionEdge> boundaryEdge;
    // The leading clip's end for a seam; the in point (intro) or out point (outro).
    double seamTime = 0;
    // The clips before and after the seam; both the boundary screen clip for an intro or outro.
    TimelineTrackClip leadingClip;
    TimelineTrackClip trailingClip;
    // Linear position of t in the transition window, 0…1, and the same through its easing.
    double progress = 0;
    double easedProgress = 0;
    // How far the picture is dipped, 0…1.
    double dip = 0;

    ClipTransitionState();
    ClipTransitionState(const ClipTransitionState&);
    ClipTransitionState(ClipTransitionState&&) noexcept;
    ClipTransitionState& operator=(const ClipTransitionState&);
    ClipTransitionState& operator=(ClipTransitionState&&) noexcept;
    ~ClipTransitionState();
    bool operator==(const ClipTransitionState&) const;

    // The transition in progress at t: the intro, else the outro, else the first seam in
    // `clipTransitions` order whose window holds t.
    static std::optional<ClipTransitionState> evaluate(const TimelineProject& project, double t);
    // The intro or outro at t; none without that boundary transition or a screen clip.
    static std::optional<ClipTransitionState> evaluateBoundary(const TimelineProject& project,
                                                               TimelineBoundaryTransitionEdge edge,
                                                               double t);
};

// The source time of `clip` shown at output time t: the clip's timeline range mapped linearly
// onto its source range, clamped to the clip and to the media's length.
double clipSourceTime(const TimelineTrackClip& clip, const TimelineProject& project, double t);

// The screen clip an intro or outro shows at `time` (the in or out point); none when the project
// has no screencast clip.
std::optional<TimelineTrackClip> boundaryScreenClip(const TimelineProject& project,
                                                    TimelineBoundaryTransitionEdge edge,
                                                    double time);

}  // namespace vexelo
