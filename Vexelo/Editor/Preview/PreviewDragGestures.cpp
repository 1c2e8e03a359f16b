/*
 * Computes what a pointer drag on the preview would change, and expresses it as an edit operation
 * without touching the project passed in. The caller owns the drag structs and passes them to the
 * update functions on each pointer change; the first change fixes the starting point and later
 * ones measure their translation from it. A picture-in-picture drag leaves its edit in `pending`,
 * while a zoom pan keeps only a centre and has its edit built by finishZoomFocusDrag. Either edit
 * can be shown early through projectWithPendingEdit.
 */
#include "Vexelo/Editor/Preview/PreviewDragGestures.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/States/ZoomCameraState.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo {

namespace {

// A centre that keeps `extent` (a fraction of the side) inside 0…1; the middle when it cannot.
double keptInside(double center, double extent) {
    // With an extent of 0.3 the centre may lie in 0.15…0.85.
    const double half = extent / 2;
    // Written as a negation so that a NaN extent also lands in the middle. It also keeps the clamp
    // below valid, since its lower bound must not exceed its upper one.
    if (!(half < 0.5)) return 0.5;
    if (!std::isfinite(center)) return 0.5;
    return std::clamp(center, half, 1 - half);
}

double unitClamped(double value) {
    // std::clamp would hand a NaN straight through, so non-finite values are caught first.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5;
}

CanvasPoint regionCenter(const TimelineNormalizedRect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

bool covers(double start, double end, double t) {
    // Both ends count, so two segments that meet at t both cover it; callers that need one must
    // choose.
    return start <= t && t <= end;
}

}  // namespace

std::optional<PreviewPipDragTarget> previewPipDragTarget(const TimelineProject& project, double t,
                                                         CanvasSize canvas) {
    const std::optional<TimelineTrackClip> clip =
        TimelineExporter::activeClip(TimelineTrackKind::webcam, project, t);
    if (!clip) return std::nullopt;
    const WebcamCompositeState state = WebcamCompositeState::evaluate(project, clip, t);
    if (!state.isVisible) return std::nullopt;
    // The compositor measures y upward; the canvas downward.
    const CanvasRect up = state.pipFrame(canvas.width, canvas.height);
    // The flip uses the frame's top edge: on a canvas 540 high, a frame 100 high at y = 20 from
    // the bottom lands at y = 420 from the top.
    return PreviewPipDragTarget{{up.x, canvas.height - up.y - up.height, up.width, up.height},
                                state.isFullFrame};
}

std::optional<WebcamLayoutDragSegment> webcamLayoutSegmentForDrag(const TimelineProject& project,
                                                                  double t) {
    // A selected segment that does not cover t is passed over, so the drag changes what is visible
    // at t and not a segment elsewhere on the timeline.
    if (const auto selected = selectedWebcamLayoutSegment(project);
        selected && covers(selected->start, selected->end, t))
        return WebcamLayoutDragSegment{*selected, false};
    std::optional<TimelineWebcamLayoutSegment> latest;
    for (const TimelineWebcamLayoutSegment& segment : project.webcamLayoutSegments) {
        // Scans all segments and relies on no stored order. With segments 0…5 and 3…8 and t = 4,
        // both cover t and the second is taken for its later start.
        if (!covers(segment.start, segment.end, t)) continue;
        // Of equal starts the later stored wins, as a scan of the sorted list from its end does.
        if (!latest || segment.start >= latest->start) latest = segment;
    }
    if (!latest) return std::nullopt;
    return WebcamLayoutDragSegment{*latest, true};
}

CanvasPoint pipDragCenter(CanvasPoint startCenter, CanvasPoint translation, CanvasSize pipSize,
                          CanvasSize canvas) {
    // The floor of 1 keeps the divisions below defined for a canvas that has no size yet.
    const double W = std::max(1.0, canvas.width);
    const double H = std::max(1.0, canvas.height);
    // Worked through for a canvas 960 wide and a picture 192 wide: the extent is 0.2, so a start
    // of 800 moved by 200 gives 1000 / 960 ≈ 1.04, which is held at 0.9.
    return {keptInside((startCenter.x + translation.x) / W, pipSize.width / W),
            keptInside((startCenter.y + translation.y) / H, pipSize.height / H)};
}

TimelineEditOperation webcamPipMoveOperation(const TimelineProject& project, double t,
                                             CanvasPoint center) {
    // Layouts being on is not enough: when no segment covers t, control falls through to the
    // project-wide position.
    if (project.webcamLayoutEnabled)
        if (std::optional<WebcamLayoutDragSegment> target =
                webcamLayoutSegmentForDrag(project, t)) {
            // `target` holds a copy of the segment, so the project stays as it was, and the
            // operation carries the segment's other fields along unchanged.
            target->segment.positionX = center.x;
            target->segment.positionY = center.y;
            return TimelineEditOperation::UpdateWebcamLayoutSegment{target->segment};
        }
    return TimelineEditOperation::SetWebcamPipPosition{center.x, center.y};
}

bool updatePipDrag(PreviewPipDrag& drag, const TimelineProject& project, double t,
                   const PreviewPipDragTarget& target, CanvasPoint translation, CanvasSize canvas) {
    // Leaves before anything is written, so `startCenter` and `pending` keep their values.
    if (target.isFullFrame) return false;
    const CanvasRect& f = target.frame;
    // Set once per drag. `translation` counts from the start of the drag, so adding it to a frame
    // that already follows the pending edit would count the movement twice.
    if (!drag.startCenter) drag.startCenter = CanvasPoint{f.x + f.width / 2, f.y + f.height / 2};
    const CanvasPoint center =
        pipDragCenter(*drag.startCenter, translation, {f.width, f.height}, canvas);
    // Replaces the previous edit instead of adding to it; each one holds an absolute position, so
    // only the last is needed.
    drag.pending = webcamPipMoveOperation(project, t, center);
    return true;
}

std::optional<TimelineZoomCameraPathTarget> selectedCameraKeyframe(
    const TimelineZoomSegment& segment, const std::optional<Uuid>& keyframeID) {
    if (!keyframeID) return std::nullopt;
    for (const TimelineZoomCameraPathTarget& keyframe : segment.cameraPath)
        if (keyframe.id == *keyframeID) return keyframe;
    return std::nullopt;
}

bool showsZoomFramingControls(const TimelineProject& project, double t,
                              TimelineInteractionMode mode,
                              const std::optional<Uuid>& selectedKeyframeID) {
    // Checks the mode first, then the segment's span. A manual centre on one axis alone does not
    // count, although zoomFocusPoint does use a single axis.
    if (mode != TimelineInteractionMode::select) return false;
    const std::optional<TimelineZoomSegment> segment = selectedZoomSegment(project);
    if (!segment || !covers(segment->start, segment->end, t)) return false;
    return selectedCameraKeyframe(*segment, selectedKeyframeID).has_value() ||
           (segment->manualCenterX && segment->manualCenterY);
}

void updateZoomFocusDrag(ZoomFocusDrag& drag, TimelineInteractionMode mode,
                         const TimelineZoomSegment& segment,
                         const std::optional<TimelineZoomCameraPathTarget>& keyframe,
                         CanvasPoint translation, CanvasSize screenFrame) {
    if (mode != TimelineInteractionMode::select) return;
    // Later changes reuse the seed even if the segment or keyframe passed in has changed
    // meanwhile; the drag must be cleared before a new one can take a fresh seed.
    if (!drag.seedRegion) {
        if (keyframe) {
            drag.seedRegion = keyframe->region;
        } else {
            const TimelineNormalizedRect& r = segment.region;
            const CanvasPoint c = regionCenter(r);
            // Each axis falls back to the region's centre by itself, so one manual axis is kept
            // while the other comes from the region.
            const double cx = segment.manualCenterX.value_or(c.x);
            const double cy = segment.manualCenterY.value_or(c.y);
            // Rebuilds the rectangle around that centre, so that regionCenter below returns
            // exactly cx and cy in exact arithmetic.
            drag.seedRegion =
                TimelineNormalizedRect{cx - r.width / 2, cy - r.height / 2, r.width, r.height};
        }
    }
    const CanvasPoint seed = regionCenter(*drag.seedRegion);
    // A seed at 0.5 dragged 96 points to the right in a frame 960 wide gives 0.5 - 0.1 = 0.4. The
    // centre is limited to the unit range, but room for the region's size is not taken into
    // account here.
    drag.previewCenter =
        CanvasPoint{unitClamped(seed.x - translation.x / std::max(screenFrame.width, 1.0)),
                    unitClamped(seed.y - translation.y / std::max(screenFrame.height, 1.0))};
}

TimelineNormalizedRect keyframeRegionAround(CanvasPoint center,
                                            const TimelineNormalizedRect& current) {
    // Only the width of the current region is read, as the source of the zoom level; its height
    // and position have no effect on the result.
    return zoomRegionRect(unitClamped(center.x), unitClamped(center.y),
                          zoomKeyframeScale(current.width));
}

std::optional<TimelineEditOperation> finishZoomFocusDrag(ZoomFocusDrag& drag,
                                                         const TimelineProject& project,
                                                         const Uuid& segmentID,
                                                         const std::optional<Uuid>& keyframeID) {
    // The centre is taken out before the reset, which would otherwise erase it. Resetting ahead of
    // the early returns means that no path leaves a drag half open.
    const std::optional<CanvasPoint> center = drag.previewCenter;
    drag = {};
    if (!center) return std::nullopt;
    for (const TimelineZoomSegment& segment : project.zoomSegments) {
        if (segment.id != segmentID) continue;
        // The keyframe is looked up again in the project as it is now, so one removed during the
        // drag turns the result into a manual centre. The region's size also comes from this
        // current keyframe.
        if (const auto keyframe = selectedCameraKeyframe(segment, keyframeID))
            return TimelineEditOperation::UpdateZoomCameraKeyframeRegion{
                segment.id, keyframe->id, keyframeRegionAround(*center, keyframe->region)};
        return TimelineEditOperation::SetZoomSegmentManualCenter{segment.id, center->x, center->y};
    }
    return std::nullopt;
}

CanvasPoint zoomFocusPoint(const TimelineProject& project, const TimelineZoomSegment& segment,
                           const std::optional<TimelineZoomCameraPathTarget>& keyframe, double t) {
    // A keyframe decides both axes, and the camera is then not evaluated.
    if (keyframe) return regionCenter(keyframe->region);
    // Fills in for whichever manual axis is missing, so x may come from the segment and y from the
    // camera.
    const CanvasPoint camera =
        regionCenter(zoomCameraState(project, activeZoomSegment(project, t), t).currentRegion);
    return {segment.manualCenterX.value_or(camera.x), segment.manualCenterY.value_or(camera.y)};
}

TimelineProject projectWithPendingEdit(const TimelineProject& project,
                                       const TimelineEditOperation& operation) {
    // The whole project is copied on each call. The context must be built on the copy, since that
    // is what the reducer changes and what is returned.
    TimelineProject copy = project;
    TimelineEditContext context{copy};
    reduceTimelineEdit(context, operation);
    return copy;
}

}  // namespace vexelo
