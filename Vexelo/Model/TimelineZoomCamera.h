#pragma once

// Where a zoom segment's camera looks at a time, before any zoom ramp: its region fitted to the
// output's shape, moved to a manual centre, along its camera keyframes, or after the recorded
// activity. The preview, the exporter and the camera-keyframe edit must agree on it, so it lives
// with the model. Pure functions in normalised source coordinates.

#include <optional>

#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

struct TimelineProject;

// The region the segment frames at `time`, sizes within 0.08…4.
TimelineNormalizedRect zoomSegmentCameraRegion(const TimelineZoomSegment& segment,
                                               const TimelineProject& project, double time);

// The region with the output's pixel aspect around the same centre: the stored height governs
// when the output is narrower than the source, the width otherwise.
TimelineNormalizedRect fittedZoomRegion(const TimelineNormalizedRect& region,
                                        const TimelineProject& project);

// Along the segment's camera keyframes, starting from `base` at the segment's start.
TimelineNormalizedRect cameraPathRegion(const TimelineNormalizedRect& base,
                                        const TimelineZoomSegment& segment,
                                        const TimelineProject& project, double time);

// The length of one zoom ramp: the segment's override or the project's transition time, at
// least 0.05 s, at most half the segment.
double zoomRampDuration(const TimelineZoomSegment& segment, const TimelineProject& project);

// Whether a segment without keyframes follows the recorded activity at `time`: only inside long
// enough segments, between the ramps, and never while a browser event pins the frame.
bool zoomFollowsActivity(const TimelineZoomSegment& segment, const TimelineProject& project,
                         double time);

// The point the camera follows at `time`, gliding between the activity fixations inside the
// segment; none when the segment holds no activity.
std::optional<CanvasPoint> zoomActivityFollowCentre(const TimelineZoomSegment& segment,
                                                    const TimelineProject& project, double time);

// A browser event inside the segment that shows an element or a selection pins the frame.
bool browserEventPinsZoom(const BrowserRecordedEventPayload& event,
                          const TimelineZoomSegment& segment);

// The eased progress of `progress` (clamped to 0…1); "spring" overshoots 1 before settling.
double zoomCurveProgress(TimelineZoomCurve curve, double progress);

}  // namespace vexelo
