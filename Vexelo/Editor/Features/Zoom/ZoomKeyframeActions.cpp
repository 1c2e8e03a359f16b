/*
 * Turns gestures and typed field text into edit operations that the store applies, and keeps the
 * selected keyframe id, which lives in the editor state outside those operations, in step with
 * them. Adding a keyframe ends in the same open-for-editing path that selects its segment, moves
 * the playhead and brings up its row. Field edits parse the text first, then rebuild the
 * keyframe's whole region from a centre and a zoom factor, so the X, Y and level fields share one
 * route. Segments and keyframes arrive as the caller's snapshots, so code that needs the result of
 * an edit reads the project again.
 */
#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeActions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/TimelineLaneActions.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// NaN is tested first because std::clamp would hand it straight back. It can come from typed text,
// since std::from_chars also accepts "nan".
double clampUnit(double value) {
    return std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0);
}

// Only the id is taken from `keyframe`. The region is replaced as a whole, so callers must also
// pass the centre coordinate or factor that they mean to keep.
bool applyKeyframeRegion(ZoomEditing& editing, const Uuid& segmentID,
                         const TimelineZoomCameraPathTarget& keyframe, double centerX,
                         double centerY, double factor) {
    return editing.store.apply(
        zoomCameraKeyframeRegionEdit(segmentID, keyframe.id, centerX, centerY, factor));
}

double centerXOf(const TimelineNormalizedRect& r) {
    return r.x + r.width / 2;
}

double centerYOf(const TimelineNormalizedRect& r) {
    return r.y + r.height / 2;
}

}  // namespace

// A search without a match yields the list's size, which becomes nullopt. A match is returned by
// value, so the caller's segment stays as it was when later edits change the project.
std::optional<TimelineZoomSegment> zoomSegmentWithID(const TimelineProject& project,
                                                     const Uuid& id) {
    const std::size_t index = project.zoomSegments.indexOfStored(
        [&](const TimelineZoomSegment& s) { return s.id == id; });
    if (index == project.zoomSegments.size()) return std::nullopt;
    return project.zoomSegments[index];
}

ZoomEditing ZoomEditing::of(EditorContext& context,
                            InspectorDisclosureSectionSet* expandedSections) {
    ZoomEditing editing{context.store, context.state};
    // Each wrapper is set even when the context's port is empty. A caller's test of `editing.save`
    // therefore passes, and the test inside decides at call time, which also picks up a port
    // assigned after this function ran.
    editing.save = [&context] {
        if (context.save) context.save();
    };
    editing.focusInspector = [&context](InspectorTab tab) {
        if (context.focusInspector) context.focusInspector(tab);
    };
    editing.itemClick = [&context](const TimelineSelectionItem& item,
                                   TimelineClickModifiers modifiers) {
        // Unlike the other ports, an empty one here still does something: the click falls back to
        // the timeline's own selection rules.
        if (context.itemClick)
            context.itemClick(item, modifiers);
        else
            applyTimelineItemClick(context.store, item, modifiers);
    };
    editing.setItemDragging = [&context](bool dragging) {
        if (context.setItemDragging) context.setItemDragging(dragging);
    };
    editing.expandedSections = expandedSections;
    editing.focusKeyframeRow = [&context](const Uuid& keyframe) {
        if (context.focusCameraKeyframe) context.focusCameraKeyframe(keyframe);
    };
    return editing;
}

double zoomFactorOfRegion(const TimelineNormalizedRect& region) {
    return zoomKeyframeScale(region.width);
}

// `keyframe.id` is read again after both store edits, so the caller's keyframe must outlive them.
// insertZoomCameraKeyframe meets this by passing an element of its own copy of the segment.
void editZoomCameraKeyframe(ZoomEditing& editing, const TimelineZoomCameraPathTarget& keyframe,
                            const TimelineZoomSegment& segment) {
    editing.state.selectedZoomCameraKeyframeID = keyframe.id;
    if (editing.expandedSections)
        editing.expandedSections->insert(InspectorDisclosureSectionID::zoomKeyframes);
    const double t = keyframe.t;
    editing.store.notifying([&] {
        editing.store.apply(Op::SelectZoomSegment{segment.id});
        editing.store.apply(Op::SetPlayhead{t});
    });
    if (editing.focusInspector) editing.focusInspector(InspectorTab::zoom);
    if (editing.focusKeyframeRow) editing.focusKeyframeRow(keyframe.id);
}

void insertZoomCameraKeyframe(ZoomEditing& editing, const TimelineZoomSegment& segment,
                              double time) {
    // NaN falls back to the segment's start. The upper bound is never below the start, because
    // std::clamp is undefined for reversed bounds. In a segment from 2 to 5, a time of 7 becomes
    // 5.
    const double t = std::clamp(std::isnan(time) ? segment.start : time, segment.start,
                                std::max(segment.start, segment.end));
    editing.store.apply(Op::AddZoomCameraKeyframe{segment.id, t});
    // `segment` predates the edit and lacks the new keyframe, so the segment is looked up again.
    const std::optional<TimelineZoomSegment> updated =
        zoomSegmentWithID(editing.store.project(), segment.id);
    if (!updated || updated->cameraPath.empty()) return;
    const TimelineZoomCameraPathTarget* nearest = nullptr;
    // The search goes by time, not by a new id, so it finds a keyframe whether or not the edit
    // added one. The strict comparison keeps the earlier element: with t = 2 and keyframes stored
    // at 1 and 3, the one at 1 opens.
    for (const TimelineZoomCameraPathTarget& target : updated->cameraPath)
        if (!nearest || std::abs(target.t - t) < std::abs(nearest->t - t)) nearest = &target;
    editZoomCameraKeyframe(editing, *nearest, *updated);
}

void removeZoomCameraKeyframe(ZoomEditing& editing, const Uuid& segmentID, const Uuid& keyframeID) {
    editing.store.apply(Op::DeleteZoomCameraKeyframe{segmentID, keyframeID});
    // A different selected keyframe stays selected.
    if (editing.state.selectedZoomCameraKeyframeID == keyframeID)
        editing.state.selectedZoomCameraKeyframeID.reset();
}

// The selection is cleared as soon as this is called, before the returned edit is applied. A
// region with x 0.2 and width 0.5 gives a manual centre x of 0.45.
TimelineEditOperation zoomSegmentModeEdit(TimelineEditorState& state,
                                          const TimelineZoomSegment& segment, bool manual) {
    state.selectedZoomCameraKeyframeID.reset();
    if (manual)
        return Op::SetZoomSegmentManualCenter{segment.id, centerXOf(segment.region),
                                              centerYOf(segment.region)};
    // Two empty coordinates mean automatic framing, as zoomSegmentMode reports manual only when
    // both are set.
    return Op::SetZoomSegmentManualCenter{segment.id, std::nullopt, std::nullopt};
}

void setZoomSegmentMode(ZoomEditing& editing, const TimelineZoomSegment& segment, bool manual) {
    editing.store.apply(zoomSegmentModeEdit(editing.state, segment, manual));
}

void setProjectEndToZoomSegmentEnd(ZoomEditing& editing, const TimelineZoomSegment& segment) {
    editing.store.apply(Op::SetProjectLength{segment.end});
    // The save runs whatever the edit returned.
    if (editing.save) editing.save();
}

// Only the centre is limited here; the factor reaches zoomRegionRect as given.
TimelineEditOperation zoomCameraKeyframeRegionEdit(const Uuid& segmentID, const Uuid& keyframeID,
                                                   double centerX, double centerY, double factor) {
    return Op::UpdateZoomCameraKeyframeRegion{
        segmentID, keyframeID, zoomRegionRect(clampUnit(centerX), clampUnit(centerY), factor)};
}

std::optional<double> zoomKeyframeFieldNumber(std::string_view text) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes no leading plus sign, so one is skipped. The comparison before it
    // keeps an empty text from being dereferenced.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Stopping short of the end rejects trailing characters, as in "12s", and an out-of-range
    // number fails through `error`. A lone "+" leaves nothing to convert.
    if (error != std::errc{} || end != last || first == last) return std::nullopt;
    return value;
}

// The number is passed on without limiting it to the segment.
bool applyZoomCameraKeyframeTime(ZoomEditing& editing, const Uuid& segmentID,
                                 const TimelineZoomCameraPathTarget& keyframe,
                                 std::string_view text) {
    const std::optional<double> value = zoomKeyframeFieldNumber(text);
    if (!value) return false;
    return editing.store.apply(Op::MoveZoomCameraKeyframe{segmentID, keyframe.id, *value});
}

// "25" becomes 0.25, while "130" becomes 1.3 and is then limited to 1. The factor is derived from
// the region's width and capped at 4, so a region 0.1 wide is rebuilt at factor 4, not 10.
bool applyZoomCameraKeyframeCenterX(ZoomEditing& editing, const Uuid& segmentID,
                                    const TimelineZoomCameraPathTarget& keyframe,
                                    std::string_view text) {
    const std::optional<double> value = zoomKeyframeFieldNumber(text);
    if (!value) return false;
    return applyKeyframeRegion(editing, segmentID, keyframe, *value / 100,
                               centerYOf(keyframe.region), zoomFactorOfRegion(keyframe.region));
}

bool applyZoomCameraKeyframeCenterY(ZoomEditing& editing, const Uuid& segmentID,
                                    const TimelineZoomCameraPathTarget& keyframe,
                                    std::string_view text) {
    const std::optional<double> value = zoomKeyframeFieldNumber(text);
    if (!value) return false;
    return applyKeyframeRegion(editing, segmentID, keyframe, centerXOf(keyframe.region),
                               *value / 100, zoomFactorOfRegion(keyframe.region));
}

// A level of 6 is applied as 4, and one of 0.1 as 0.25.
bool applyZoomCameraKeyframeLevel(ZoomEditing& editing, const Uuid& segmentID,
                                  const TimelineZoomCameraPathTarget& keyframe, double level) {
    return applyKeyframeRegion(editing, segmentID, keyframe, centerXOf(keyframe.region),
                               centerYOf(keyframe.region), std::clamp(level, 0.25, 4.0));
}

bool applyZoomCameraKeyframeEase(ZoomEditing& editing, const Uuid& segmentID,
                                 const TimelineZoomCameraPathTarget& keyframe, double ease) {
    return editing.store.apply(Op::SetZoomCameraKeyframeEase{segmentID, keyframe.id, ease});
}

bool applyZoomCameraKeyframeCurve(ZoomEditing& editing, const Uuid& segmentID,
                                  const TimelineZoomCameraPathTarget& keyframe,
                                  TimelineZoomCurve curve) {
    return editing.store.apply(Op::SetZoomCameraKeyframeCurve{segmentID, keyframe.id, curve});
}

// `index` counts in the path's stored order, whereas row values follow time order, so the keyframe
// is handed over by id. An index past the end gives the default slider, 0 to 0.01 at value 0.
ZoomKeyframeEaseSlider zoomKeyframeEaseSlider(const TimelineZoomSegment& segment,
                                              std::size_t index) {
    if (index >= segment.cameraPath.size()) return {};
    const ZoomCameraKeyframeRowValues row =
        zoomCameraKeyframeRowValues(segment, segment.cameraPath[index].id);
    // A keyframe at the segment's start can have a gap of 0; the floor keeps the slider's range
    // from collapsing.
    return {std::max(0.01, row.gap), row.shownEase};
}

// A region 0.5 wide has factor 2 and reads "200%".
std::string zoomKeyframeLevelText(const TimelineZoomCameraPathTarget& keyframe) {
    return zoomLevelPercentText(zoomFactorOfRegion(keyframe.region));
}

}  // namespace vexelo
