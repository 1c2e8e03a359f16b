#pragma once

// Moving things by dragging the preview's picture: the webcam picture-in-picture, and the zoom
// framing, panned by dragging the screen recording. While a drag runs the preview shows its
// edit on a copy of the project; releasing the pointer applies it once, so one drag is one undo
// step and one save. Points in the canvas (picture-in-picture) or the screen frame (pan), origin
// top-left, y downward.

#include <optional>

#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

struct TimelineProject;

// ---- Webcam picture-in-picture ----------------------------------------------------------------

struct PreviewPipDragTarget {
    // The picture's frame in canvas points.
    CanvasRect frame;
    // A full-frame webcam is not moved.
    bool isFullFrame = false;
};

// The picture-in-picture shown at t that a drag can take hold of: a webcam clip plays there on a
// visible track and its state is visible. `canvas` is the preview canvas the frame is laid in.
std::optional<PreviewPipDragTarget> previewPipDragTarget(const TimelineProject& project, double t,
                                                         CanvasSize canvas);

// The layout segment a drag at t moves: the selected one when it covers t, else the one with the
// latest start that does (which the drag then selects).
struct WebcamLayoutDragSegment {
    TimelineWebcamLayoutSegment segment;
    bool needsSelection = false;
};
std::optional<WebcamLayoutDragSegment> webcamLayoutSegmentForDrag(const TimelineProject& project,
                                                                  double t);

// The normalised centre of a picture of `pipSize` dragged by `translation` from `startCenter`,
// kept so that the whole picture stays inside the canvas (centred where it is larger).
CanvasPoint pipDragCenter(CanvasPoint startCenter, CanvasPoint translation, CanvasSize pipSize,
                          CanvasSize canvas);

// The edit that puts the picture's centre at `center` at t: the covering layout segment's
// position while layouts are on, else the project-wide position.
TimelineEditOperation webcamPipMoveOperation(const TimelineProject& project, double t,
                                             CanvasPoint center);

struct PreviewPipDrag {
    // The picture's centre in canvas points when the drag began; none while no drag runs.
    std::optional<CanvasPoint> startCenter;
    // The edit the drag would make now; applied on release.
    std::optional<TimelineEditOperation> pending;
};

// A drag change: the start is kept from the first change on, and `pending` follows the pointer.
// Nothing happens over a full-frame webcam. Returns whether the drag runs.
bool updatePipDrag(PreviewPipDrag& drag, const TimelineProject& project, double t,
                   const PreviewPipDragTarget& target, CanvasPoint translation, CanvasSize canvas);

// ---- Zoom framing pan ---------------------------------------------------------------------------

// The selected camera keyframe of `segment`, when `keyframeID` names one of its path.
std::optional<TimelineZoomCameraPathTarget> selectedCameraKeyframe(
    const TimelineZoomSegment& segment, const std::optional<Uuid>& keyframeID);

// The framing controls show in the select mode while the selected zoom segment covers t and has
// either the selected keyframe or a manual centre on both axes.
bool showsZoomFramingControls(const TimelineProject& project, double t,
                              TimelineInteractionMode mode,
                              const std::optional<Uuid>& selectedKeyframeID);

struct ZoomFocusDrag {
    // The framing when the drag began.
    std::optional<TimelineNormalizedRect> seedRegion;
    // The focus centre the drag would commit, normalised.
    std::optional<CanvasPoint> previewCenter;
    bool isDragging() const { return seedRegion.has_value(); }
};

// A pan change; nothing outside the select mode. The centre moves against the drag, so the
// picture follows the pointer, and stays inside 0…1 on each axis.
void updateZoomFocusDrag(ZoomFocusDrag& drag, TimelineInteractionMode mode,
                         const TimelineZoomSegment& segment,
                         const std::optional<TimelineZoomCameraPathTarget>& keyframe,
                         CanvasPoint translation, CanvasSize screenFrame);

// The square region a keyframe gets around `center` at the zoom level of its current region,
// kept inside the frame.
TimelineNormalizedRect keyframeRegionAround(CanvasPoint center,
                                            const TimelineNormalizedRect& current);

// The edit a pan ends in: the keyframe's region when it is still in the segment, else the
// segment's manual centre; none without a preview centre or once the segment is gone. The drag
// is cleared in every case.
std::optional<TimelineEditOperation> finishZoomFocusDrag(ZoomFocusDrag& drag,
                                                         const TimelineProject& project,
                                                         const Uuid& segmentID,
                                                         const std::optional<Uuid>& keyframeID);

// Where the committed focus lies at t, normalised: the keyframe's centre, else the manual centre
// per axis, else the centre of the camera's region at t.
CanvasPoint zoomFocusPoint(const TimelineProject& project, const TimelineZoomSegment& segment,
                           const std::optional<TimelineZoomCameraPathTarget>& keyframe, double t);

// ---- Live preview -------------------------------------------------------------------------------

// `project` with `operation` applied by the edit rules, for showing a drag before it is committed.
TimelineProject projectWithPendingEdit(const TimelineProject& project,
                                       const TimelineEditOperation& operation);

}  // namespace vexelo
