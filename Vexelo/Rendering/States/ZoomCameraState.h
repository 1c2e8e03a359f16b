#pragma once

// The zoom camera at one output time: which part of the screen recording fills the frame.
// The region a segment frames (fitting, manual centre, keyframes, activity follow) is the
// model's (Vexelo/Model/TimelineZoomCamera.h); here are the ramps, the glides between
// segments and the state at t. Pure functions in normalised source coordinates.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

struct TimelineProject;

struct ZoomCameraState {
    // A zoom segment or a glide between two segments is in effect.
    bool isZooming = false;
    // The source region to frame at t.
    TimelineNormalizedRect currentRegion{0, 0, 1, 1};
    // The region the segment zooms to (equal to `currentRegion` while gliding).
    TimelineNormalizedRect targetRegion{0, 0, 1, 1};
    // Eased progress of the zoom, 0…1 (1 while holding or gliding).
    double zoomProgress = 0;

    bool operator==(const ZoomCameraState&) const = default;
};

// The camera moving between a segment and its neighbour across a short gap, without zooming
// out: over [start, end], from (previous glide) or to (next glide) `region`.
struct ZoomGlide {
    double start = 0;
    double end = 0;
    TimelineNormalizedRect region;

    bool operator==(const ZoomGlide&) const = default;
};

// The segment active at t; among overlapping segments the one stored last.
std::optional<TimelineZoomSegment> activeZoomSegment(const TimelineProject& project, double t);

// The camera at t, given the segment `activeZoomSegment` returned for t.
ZoomCameraState zoomCameraState(const TimelineProject& project,
                                const std::optional<TimelineZoomSegment>& activeSegment, double t);

// How much longer a deep zoom ramps than a shallow one: |log2(zoom)| in 0.5…2, at least 1 for
// a segment placed by the agent.
double zoomDepthRampFactor(const TimelineZoomSegment& segment);

// The length of the segment's own zoom ramp: the depth factor times its ramp duration, at most
// half the segment.
double scaledZoomRamp(const TimelineZoomSegment& segment, const TimelineProject& project);

// The glide into `segment` from the segment that ends at most a short gap before it.
std::optional<ZoomGlide> previousZoomGlide(const TimelineZoomSegment& segment,
                                           const TimelineProject& project);
// The glide out of `segment` into the segment that starts at most a short gap after it.
std::optional<ZoomGlide> nextZoomGlide(const TimelineZoomSegment& segment,
                                       const TimelineProject& project);
// The camera region at t inside a short gap between two segments.
std::optional<TimelineNormalizedRect> zoomGapGlide(const TimelineProject& project, double t);

}  // namespace vexelo
