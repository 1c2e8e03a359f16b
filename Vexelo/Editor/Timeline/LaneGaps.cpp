/*
 * A pointer position on a lane is turned into a time, the time is looked up among the lane's gaps
 * and items, and the answer becomes a selection, a cleared selection, a new segment or a pointing
 * hand. The tap handlers check the select tool and the pinned header before they try anything, and
 * the order in which they try things decides what a click does. Gap lookups go through an index
 * that caches each lane's gaps for one project revision. Edits are applied through the store,
 * while the selection anchor and the interaction mode live in the editor state.
 */
#include "Vexelo/Editor/Timeline/LaneGaps.h"

#include <algorithm>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Gaps are kept per track only on the clip lane. The other lanes are looked up without a track id,
// so their tracks share one cache entry.
std::optional<std::string> gapTrackID(TimelineGapLane lane, const TimelineTrack& track) {
    if (lane == TimelineGapLane::clip) return track.id;
    return std::nullopt;
}

// Both ends count, so at the moment where an item ends and a gap begins, the item and the gap both
// hold t.
bool covers(double start, double end, double t) {
    return start <= t && t <= end;
}

bool anyCovers(const std::vector<TimelineTimeRange>& ranges, double t) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [t](const TimelineTimeRange& r) { return covers(r.start, r.end, t); });
}

bool isScreencast(const TimelineTrack& track) {
    return track.kind == TimelineTrackKind::screencast;
}

// Alt is dropped here: it only marks the click as meant for a gap, so Alt alone reaches the
// item-click rules as an unmodified click.
TimelineClickModifiers itemClickModifiers(LaneClickModifiers modifiers) {
    return {modifiers.shift, modifiers.ctrl};
}

// Shift alone does not reach gaps; it takes effect only together with Alt or Ctrl.
bool selectsGaps(LaneClickModifiers modifiers) {
    return modifiers.alt || modifiers.ctrl;
}

void selectGapUnderPointer(TimelineEditorStore& store, TimelineEditorState& state,
                           const TimelineTrack& track, const LanePoint& point,
                           LaneClickModifiers modifiers) {
    if (state.interactionMode != TimelineInteractionMode::select) return;
    const TimelineProject& project = store.project();
    const auto gap =
        gapUnderPointer(project, track, laneTime(project, point), point.y, point.laneHeight);
    if (!gap) return;
    handleTimelineItemClick(store, state, TimelineSelectionItem::gap(*gap), std::nullopt,
                            itemClickModifiers(modifiers));
}

}  // namespace

std::optional<TimelineGapLane> trackGapLane(TimelineTrackKind kind) {
    return timelineLaneKind(kind).gapLane;
}

// The band is 34% of the lane but at least 12 points, plus 4 points of slack above. A lane 20 high
// uses the minimum, so the band starts at y = 4; a lane 60 high gives 20.4 and starts at 35.6.
bool isInCursorVisibilityBand(double y, double laneHeight) {
    return y >= laneHeight - std::max(0.34 * laneHeight, 12.0) - 4;
}

// The header stays in place while the lane scrolls beneath it, so in lane coordinates the covered
// part moves along with scrollX.
bool isUnderLaneHeader(const LanePoint& point) {
    return point.x < point.scrollX + TimelineEditorMetrics::laneHeaderWidth;
}

// Points outside the lane count as its nearest edge: on a lane 800 wide, x = -5 is read as 0 and x
// = 900 as 800.
double laneTime(const TimelineProject& project, const LanePoint& point) {
    const double x = std::min(point.laneWidth, std::max(0.0, point.x));
    return TimelineTimeConversions{project.duration}.timelineTime(x, point.laneWidth);
}

std::optional<TimelineGapSelection> LaneGapIndex::gapAt(const TimelineProject& project,
                                                        TimelineGapLane lane,
                                                        const std::optional<std::string>& trackID,
                                                        double t) {
    // The revision starts out empty and so differs from any number, which makes the first call
    // take this path too. A change drops all lanes at once, and each is read again when next asked
    // for. The revision is the only thing compared, so one index should serve one project.
    if (m_revision != project.revision) {
        m_gaps.clear();
        m_revision = project.revision;
    }
    // A lane without gaps is stored as an empty list, so it too is read only once per revision.
    auto [it, added] = m_gaps.try_emplace({lane, trackID});
    if (added) it->second = laneGaps(project, lane, trackID);
    const std::vector<TimelineGapSelection>& gaps = it->second;
    // Gaps lie between items, so both their starts and their ends ascend: the first gap ending
    // at t or later is the first that can hold t.
    auto first =
        std::lower_bound(gaps.begin(), gaps.end(), t,
                         [](const TimelineGapSelection& g, double v) { return g.end < v; });
    // The gap found ends at t or later but may also start after it. With gaps 2 to 4 and 6 to 9, t
    // = 4 gives the first, while t = 5 finds the second, whose start rejects it.
    if (first != gaps.end() && first->start <= t) return *first;
    return std::nullopt;
}

std::optional<TimelineGapSelection> LaneGapIndex::gapUnderPointer(const TimelineProject& project,
                                                                  const TimelineTrack& track,
                                                                  double t, double y,
                                                                  double laneHeight) {
    // The strip lies over the bottom of the screen lane, so it is asked first. When it has no gap
    // at t, the search goes on to the track's own lane.
    if (isScreencast(track) && isCursorVisibilityStripShown(project) &&
        isInCursorVisibilityBand(y, laneHeight)) {
        if (auto gap = gapAt(project, TimelineGapLane::cursorVisibilitySegment, std::nullopt, t))
            return gap;
    }
    const auto lane = trackGapLane(track.kind);
    if (!lane) return std::nullopt;
    return gapAt(project, *lane, gapTrackID(*lane, track), t);
}

// The index lives for this call only, so the gaps are read afresh each time. For repeated lookups,
// as during a hover, keep a LaneGapIndex instead.
std::optional<TimelineGapSelection> gapUnderPointer(const TimelineProject& project,
                                                    const TimelineTrack& track, double t, double y,
                                                    double laneHeight) {
    return LaneGapIndex{}.gapUnderPointer(project, track, t, y, laneHeight);
}

bool laneHasItemAt(const TimelineProject& project, const TimelineTrack& track, double t, double y,
                   double laneHeight) {
    // This check and the strip's below return only on a hit; a miss falls through to the rules for
    // the track's kind.
    if (laneHoldsClips(track.kind) &&
        anyCovers(occupiedIntervals(project, TimelineGapLane::clip, track.id), t))
        return true;
    if (isScreencast(track) && isCursorVisibilityStripShown(project) &&
        isInCursorVisibilityBand(y, laneHeight) &&
        anyCovers(
            occupiedIntervals(project, TimelineGapLane::cursorVisibilitySegment, std::nullopt), t))
        return true;
    switch (track.kind) {
        case TimelineTrackKind::zoom:
        case TimelineTrackKind::punch3D:
        case TimelineTrackKind::webcamLayout:
        case TimelineTrackKind::subtitles:
            // The dereference requires trackGapLane to name a lane for each kind listed above, so
            // a kind added to these cases needs a gap lane first.
            return anyCovers(occupiedIntervals(project, *trackGapLane(track.kind), std::nullopt),
                             t);
        case TimelineTrackKind::overlays:
            for (const auto& annotation : project.annotations)
                if (covers(annotation.startTime, annotation.endTime, t)) return true;
            for (const auto& asset : project.visualAssets)
                if (covers(asset.startTime, asset.endTime, t)) return true;
            return false;
        case TimelineTrackKind::redactions:
            // Detected redactions are drawn as the scan's, not as items a click lands on.
            for (const auto& redaction : project.redactionDetections)
                if (redaction.origin == TimelineRedactionOrigin::manual &&
                    covers(redaction.start, redaction.end, t))
                    return true;
            for (const auto& overlay : project.textReplacementOverlays)
                if (covers(overlay.start, overlay.end, t)) return true;
            return false;
        default:
            return false;
    }
}

// On a segment lane this also decides whether a plain click is used up by clearing. A selected id
// that is not listed here does not keep such a click from adding a segment.
bool hasTimelineSelection(const TimelineProject& project) {
    return !project.selectedTimelineItems.empty() || project.selectedClipID ||
           project.selectedZoomSegmentID || project.selectedPunch3DSegmentID ||
           project.selectedAnnotationID || project.selectedVisualAssetID ||
           project.selectedSubtitleSegmentID || project.selectedRedactionDetectionID ||
           project.selectedTextReplacementOverlayID || project.selectedWebcamLayoutSegmentID ||
           project.selectedCursorVisibilitySegmentID;
}

bool selectGapWithModifiers(TimelineEditorStore& store, TimelineEditorState& state,
                            const TimelineTrack& track, const LanePoint& point,
                            LaneClickModifiers modifiers) {
    if (!selectsGaps(modifiers)) return false;
    selectGapUnderPointer(store, state, track, point, modifiers);
    const TimelineProject& project = store.project();
    // The answer is whether a gap lies under the point, not whether the selection changed, so a
    // Ctrl click that toggles a gap off still counts as used.
    return gapUnderPointer(project, track, laneTime(project, point), point.y, point.laneHeight)
        .has_value();
}

bool clearSelectionOnEmptyClick(TimelineEditorStore& store, TimelineEditorState& state,
                                const TimelineTrack& track, const LanePoint& point,
                                LaneClickModifiers modifiers) {
    if (state.interactionMode != TimelineInteractionMode::select) return false;
    if (modifiers.shift || modifiers.alt || modifiers.ctrl) return false;
    const TimelineProject& project = store.project();
    // A click on an item leaves the selection alone, since the item answers it.
    if (laneHasItemAt(project, track, laneTime(project, point), point.y, point.laneHeight))
        return false;
    // With nothing to clear the click is reported as unused, which lets the segment lanes go on to
    // add a segment.
    if (!hasTimelineSelection(project)) return false;
    store.apply(TimelineEditOperation::ClearTimelineSelection{});
    // The anchor is kept in the editor state, not in the project, so it is reset separately; a
    // later Shift click then has no cleared item to extend from.
    state.timelineSelectionAnchor.reset();
    return true;
}

void handleLaneBackgroundTap(TimelineEditorStore& store, TimelineEditorState& state,
                             const TimelineTrack& track, const LanePoint& point,
                             LaneClickModifiers modifiers) {
    if (state.interactionMode != TimelineInteractionMode::select || isUnderLaneHeader(point))
        return;
    if (selectsGaps(modifiers)) {
        selectGapUnderPointer(store, state, track, point, modifiers);
    } else {
        clearSelectionOnEmptyClick(store, state, track, point, modifiers);
    }
}

void handleSegmentLaneBackgroundClick(TimelineEditorStore& store, TimelineEditorState& state,
                                      const TimelineTrack& track, const LanePoint& point,
                                      LaneClickModifiers modifiers) {
    if (state.interactionMode != TimelineInteractionMode::select || isUnderLaneHeader(point))
        return;
    // The order matters: a gap selection comes first, and clearing uses up the click. With
    // something selected, the first plain click on empty space only clears it and the second adds
    // a segment. The item test inside the clearing step does not prevent the add below, so callers
    // must pass only clicks on empty space.
    if (selectGapWithModifiers(store, state, track, point, modifiers)) return;
    if (clearSelectionOnEmptyClick(store, state, track, point, modifiers)) return;
    const double t = laneTime(store.project(), point);
    if (track.kind == TimelineTrackKind::zoom) {
        store.apply(TimelineEditOperation::AddZoomSegment{t, "manual"});
    } else if (track.kind == TimelineTrackKind::punch3D) {
        store.apply(TimelineEditOperation::AddPunch3DSegment{t, TimelinePunch3DStyle::tiltRight});
    }
}

LaneBackgroundRoute laneBackgroundRoute(TimelineTrackKind kind, bool hasLaneWidget) {
    switch (timelineLaneKind(kind).emptyClick) {
        case TimelineLaneEmptyClick::lanesOwn:
            return LaneBackgroundRoute::none;
        // These lanes' own views take their background clicks (and add what they add).
        case TimelineLaneEmptyClick::addsSegmentUnlessItsView:
            // With a lane view present the row must stay out, or one click would be handled twice.
            return hasLaneWidget ? LaneBackgroundRoute::none : LaneBackgroundRoute::segmentAdd;
        case TimelineLaneEmptyClick::selectsUnlessItsView:
            return hasLaneWidget ? LaneBackgroundRoute::none : LaneBackgroundRoute::backgroundTap;
        // Every other lane's view leaves presses on its empty space to the row.
        case TimelineLaneEmptyClick::selects:
            return LaneBackgroundRoute::backgroundTap;
    }
    return LaneBackgroundRoute::backgroundTap;
}

void rippleDeleteGap(TimelineEditorStore& store, const TimelineGapSelection& gap) {
    // The delete acts on whatever is selected, so the gap has to be selected before it.
    store.apply(TimelineEditOperation::SelectTimelineItem{TimelineSelectionItem::gap(gap)});
    store.apply(TimelineEditOperation::DeleteSelectedTimelineItems{TimelineDeleteMode::ripple});
}

LaneGapCursor::LaneGapCursor(std::function<void()> push, std::function<void()> pop)
    : m_push(std::move(push)), m_pop(std::move(pop)) {}

// A lane can go away while the pointer is still over a gap; popping here keeps pushes and pops
// balanced. The pop callback must therefore stay callable until this object is destroyed.
LaneGapCursor::~LaneGapCursor() {
    pop();
}

void LaneGapCursor::update(const TimelineProject& project, const TimelineEditorState& state,
                           const TimelineTrack& track, const LanePoint& point, bool ended) {
    // This index is discarded after the update; the overload that takes one lets hover updates
    // share the cached gaps.
    LaneGapIndex gaps;
    update(project, state, track, point, ended, gaps);
}

void LaneGapCursor::update(const TimelineProject& project, const TimelineEditorState& state,
                           const TimelineTrack& track, const LanePoint& point, bool ended,
                           LaneGapIndex& gaps) {
    // The cheap tests come first, so gaps are looked up only in select mode and clear of the
    // header. Any failed test, including the pointer leaving the lane, pops the hand.
    show(!ended && state.interactionMode == TimelineInteractionMode::select &&
         !isUnderLaneHeader(point) &&
         gaps.gapUnderPointer(project, track, laneTime(project, point), point.y, point.laneHeight));
}

void LaneGapCursor::show(bool pointing) {
    if (pointing == m_pushed) return;
    // The flag is set before the callback runs, so a callback that calls show again with the same
    // value returns at once. It also changes when the callback is empty.
    m_pushed = pointing;
    if (pointing && m_push) m_push();
    if (!pointing && m_pop) m_pop();
}

}  // namespace vexelo
