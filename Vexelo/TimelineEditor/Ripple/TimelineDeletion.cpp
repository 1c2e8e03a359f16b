/*
 * Deletes clips, lane items, transitions and gaps, either by lifting them, which leaves the time
 * empty, or by rippling, which closes it. Deleting a clip also cuts its span from the lanes that
 * follow its track and from the tracks linked to it, while redactions and text replacements
 * deleted on their own never shift their neighbours. The two entries for the selection note where
 * the out point stands before they change anything and refresh the project duration afterwards.
 * The functions for a single item do neither, so their caller must.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineDeletion.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineLinkedClips.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"

namespace vexelo {

namespace {

// Gap ends are compared within this many seconds, each end on its own.
constexpr double gapMatchTolerance = 0.0001;

using Item = TimelineSelectionItem;

const TimelineTrack* trackWithID(const TimelineProject& project, const std::string& id) {
    for (const auto& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// The clips of `trackID` that start at or after `spanEnd` move earlier by `length`.
void closeClipSpan(TimelineProject& project, const std::string& trackID, double spanEnd,
                   double length) {
    for (auto& clip : project.trackClips) {
        // Only clips that start at or after the span's end move. With a span of 4 to 6, a clip at
        // 6 to 9 goes to 4 to 7, while one at 5 to 8 stays where it is.
        if (clip.trackID == trackID && clip.start >= spanEnd) {
            clip.start = std::max(0.0, clip.start - length);
            clip.end = std::max(0.0, clip.end - length);
        }
    }
}

// Gives the lane's end when the ID is absent: indexOfStored answers with the lane's size, and
// begin plus size is the end. Callers rely on that in both branches.
template <class Lane>
auto firstWithID(Lane& lane, const Uuid& id) {
    // A piece-table lane is searched in its arrays: ids are never re-timed.
    if constexpr (requires { lane.indexOfStored([](const auto&) { return true; }); })
        return lane.begin() + static_cast<std::ptrdiff_t>(lane.indexOfStored(
                                  [&](const auto& item) { return item.id == id; }));
    else
        return std::find_if(lane.begin(), lane.end(),
                            [&](const auto& item) { return item.id == id; });
}

template <class Lane>
bool containsID(const Lane& lane, const Uuid& id) {
    return firstWithID(lane, id) != lane.end();
}

// Takes out each item with this ID, whereas firstWithID stops at the first. The result says
// whether there was any.
template <class Lane>
bool removeAllWithID(Lane& lane, const Uuid& id) {
    if constexpr (requires { lane.removeStoredIf([](const auto&) { return true; }); })
        return lane.removeStoredIf([&](const auto& item) { return item.id == id; }) > 0;
    else
        return erase_if(lane, [&](const auto& item) { return item.id == id; }) > 0;
}

// Only detections of manual origin can be deleted through the selection. For one of another origin
// the lookup finds no range and the deletion gives false, even when the ID matches.
bool isManualWithID(const TimelineRedactionDetection& detection, const Uuid& id) {
    return detection.id == id && detection.origin == TimelineRedactionOrigin::manual;
}

std::optional<TimelineTimeRange> manualDetectionRange(const TimelineProject& project,
                                                      const Uuid& id) {
    const auto& lane = project.redactionDetections;
    const std::size_t i = lane.indexOfStored([&](const auto& d) { return isManualWithID(d, id); });
    if (i == lane.size()) return std::nullopt;
    // Stored times are not timeline times in this lane; the map that comes with the item turns one
    // into the other, so both ends have to pass through it.
    const auto [stored, map] = lane.storedAt(i);
    return TimelineTimeRange{map(stored.start), map(stored.end)};
}

bool removeManualDetections(TimelineProject& project, const Uuid& id) {
    return project.redactionDetections.removeStoredIf(
               [&](const auto& d) { return isManualWithID(d, id); }) > 0;
}

template <class Lane>
std::optional<TimelineTimeRange> rangeOf(const Lane& lane, const Uuid& id) {
    auto found = firstWithID(lane, id);
    if (found == lane.end()) return std::nullopt;
    // Lane items name their times in two ways, startTime and endTime or start and end. The probe
    // picks the pair that this item type has.
    if constexpr (requires { found->startTime; })
        return TimelineTimeRange{found->startTime, found->endTime};
    else
        return TimelineTimeRange{found->start, found->end};
}

std::optional<TimelineTimeRange> boundaryTransitionRange(const TimelineProject& project,
                                                         TimelineBoundaryTransitionEdge edge) {
    const auto& transition = edge == TimelineBoundaryTransitionEdge::intro
                                 ? project.introTransition
                                 : project.outroTransition;
    if (!transition) return std::nullopt;
    // The transition may fill at most half the span between in and out point, and that limit is
    // itself held within 0.08 to 5 seconds. With in 0, out 20 and a duration of 0.5, the limit is
    // 5, so the intro covers 0 to 0.5 and the outro 19.5 to 20. A duration that is not finite
    // counts as 0.45.
    const double half = (project.outPoint - project.inPoint) / 2;
    const double spanLimit = half > 0 ? std::clamp(half, 0.08, 5.0) : 0.08;
    const double own =
        std::isfinite(transition->duration) ? std::max(transition->duration, 0.08) : 0.45;
    const double d = std::min(spanLimit, own);
    TimelineTimeRange range;
    if (edge == TimelineBoundaryTransitionEdge::intro)
        range = {project.inPoint, std::min(project.inPoint + d, project.outPoint)};
    else
        range = {std::max(project.inPoint, project.outPoint - d), project.outPoint};
    // If the out point lies before the in point, the range collapses to an empty one at its start
    // instead of running backwards.
    range.end = std::max(range.start, range.end);
    return range;
}

// A redaction or text replacement hides something at fixed recorded frames: deleting one must
// not shift the others off what they hide, so only the item itself goes.
// `matches` reads fields that no edit re-times.
template <class Lane, class Matches>
bool removePrivacyItemKeepingOthers(Lane& lane, Matches matches) {
    const std::size_t i = lane.indexOfStored(matches);
    if (i == lane.size()) return false;
    const auto [stored, map] = lane.storedAt(i);
    // The length is measured in timeline time, after the map. An item with no length left stays,
    // and the result is false.
    if (!(map(stored.end) - map(stored.start) > 0)) return false;
    lane.removeStoredIf(matches);
    return true;
}

// The recording's lanes that follow a clip track: the screen's recorded and editable lanes, the
// microphone's subtitles.
void cutLanesFollowingTrack(TimelineProject& project, const TimelineTrackClip& span,
                            TimelineDeleteMode mode) {
    // Both calls are made for any track. This one returns at once unless the track is a
    // screencast, so callers need not look at the track's kind.
    rippleLanesForDeletedScreenClip(project, span, mode == TimelineDeleteMode::ripple);
    rippleSubtitlesForDeletedClip(project, span, mode);
}

// A deleted clip's span leaves the tracks it carries along too, and a ripple closes it there, so
// the recording's sound and camera stay on its picture.
void cutSpanFromLinkedTracks(TimelineProject& project, const TimelineTrackClip& clip,
                             TimelineDeleteMode mode) {
    const double length = clip.end - clip.start;
    if (!(length > 0)) return;
    for (const std::string& trackID : carriedTrackIDs(project, clip)) {
        // The span has to be cut out before it is closed, because closeClipSpan moves only clips
        // that start at or after the span's end.
        cutTrackClipSpan(project, trackID, clip.start, clip.end);
        // The copy keeps the times but names the carried track, since the lanes to cut depend on
        // the kind of that track, not on the kind of the deleted clip's own.
        TimelineTrackClip span = clip;
        span.trackID = trackID;
        cutLanesFollowingTrack(project, span, mode);
        if (mode == TimelineDeleteMode::ripple) closeClipSpan(project, trackID, clip.end, length);
    }
}

}  // namespace

// ---- The selected clip -------------------------------------------------------------------

void rippleLanesForDeletedScreenClip(TimelineProject& project, const TimelineTrackClip& clip,
                                     bool ripple) {
    const TimelineTrack* track = trackWithID(project, clip.trackID);
    if (!track || track->kind != TimelineTrackKind::screencast) return;
    // These three take the ripple flag second, while cutPrivacyLanes takes it last.
    removeRecordedEvents(project, ripple, clip.start, clip.end);
    removeEditableItems(project, ripple, clip.start, clip.end);
    removeWebcamItems(project, ripple, clip.start, clip.end);
    // What hides the recording's secrets follows its frames (a lift moves none of them).
    cutPrivacyLanes(project, clip.start, clip.end, ripple);
}

bool deleteSelectedClip(TimelineProject& project, TimelineDeleteMode mode) {
    if (!project.selectedClipID) return false;
    auto found = firstWithID(project.trackClips, *project.selectedClipID);
    if (found == project.trackClips.end()) return false;

    // A copy, because the erase below invalidates the iterator and the later steps still need the
    // clip's track and times.
    const TimelineTrackClip clip = *found;
    // A clip without length is still deleted here; it merely leaves nothing to close.
    // rippleDeleteItem refuses such a clip.
    const double length = std::max(0.0, clip.end - clip.start);
    // Must be read before the clip goes, since refreshProjectDuration needs to know how the out
    // point stood in the project as it was.
    const TimelineOutPointPlacement outPoint = outPointPlacement(project);

    project.trackClips.erase(found);
    const bool ripple = mode == TimelineDeleteMode::ripple;
    cutLanesFollowingTrack(project, clip, mode);
    project.selectedClipID.reset();
    if (ripple && length > 0) closeClipSpan(project, clip.trackID, clip.end, length);
    cutSpanFromLinkedTracks(project, clip, mode);
    refreshProjectDuration(project, outPoint);
    return true;
}

// ---- Selected timeline items -------------------------------------------------------------

std::optional<TimelineSelectionItem> singleSelectionItem(const TimelineProject& project) {
    const TimelineProject& p = project;
    // The order of these tests is the order of precedence: with both a clip and an annotation
    // selected, the clip is the answer. The ID is not checked against the lanes, so the caller has
    // to ask whether the item still exists.
    if (p.selectedClipID) return Item::clip(*p.selectedClipID);
    if (p.selectedClipTransitionID) return Item::clipTransition(*p.selectedClipTransitionID);
    if (p.selectedZoomSegmentID) return Item::zoomSegment(*p.selectedZoomSegmentID);
    if (p.selectedPunch3DSegmentID) return Item::punch3DSegment(*p.selectedPunch3DSegmentID);
    if (p.selectedAnnotationID) return Item::annotation(*p.selectedAnnotationID);
    if (p.selectedVisualAssetID) return Item::visualAsset(*p.selectedVisualAssetID);
    if (p.selectedSubtitleSegmentID) return Item::subtitleSegment(*p.selectedSubtitleSegmentID);
    if (p.selectedRedactionDetectionID)
        return Item::redactionDetection(*p.selectedRedactionDetectionID);
    if (p.selectedTextReplacementOverlayID)
        return Item::textReplacementOverlay(*p.selectedTextReplacementOverlayID);
    if (p.selectedWebcamLayoutSegmentID)
        return Item::webcamLayoutSegment(*p.selectedWebcamLayoutSegmentID);
    if (p.selectedCursorVisibilitySegmentID)
        return Item::cursorVisibilitySegment(*p.selectedCursorVisibilitySegmentID);
    return std::nullopt;
}

std::optional<TimelineTimeRange> selectionItemTimeRange(const TimelineProject& project,
                                                        const TimelineSelectionItem& item) {
    const TimelineProject& p = project;
    // The final branch is the gap, the one kind that carries its own times. A new kind of item
    // without a branch of its own would end up there.
    return std::visit(
        [&](const auto& c) -> std::optional<TimelineTimeRange> {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Item::Clip>)
                return rangeOf(p.trackClips, c.value);
            else if constexpr (std::is_same_v<C, Item::ClipTransition>) {
                auto transition = firstWithID(p.clipTransitions, c.value);
                if (transition == p.clipTransitions.end()) return std::nullopt;
                auto leading = firstWithID(p.trackClips, transition->leadingClipID);
                if (leading == p.trackClips.end()) return std::nullopt;
                // A clip transition is centred on the end of its leading clip: with that end at 8
                // and a duration of 1, the range is 7.5 to 8.5. The floor keeps the range from
                // being empty when the duration is 0.
                const double h = std::max(0.001, transition->duration / 2);
                return TimelineTimeRange{leading->end - h, leading->end + h};
            } else if constexpr (std::is_same_v<C, Item::BoundaryTransition>)
                return boundaryTransitionRange(p, c.value);
            else if constexpr (std::is_same_v<C, Item::ZoomSegment>)
                return rangeOf(p.zoomSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Punch3DSegment>)
                return rangeOf(p.punch3DSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Annotation>)
                return rangeOf(p.annotations, c.value);
            else if constexpr (std::is_same_v<C, Item::VisualAsset>)
                return rangeOf(p.visualAssets, c.value);
            else if constexpr (std::is_same_v<C, Item::SubtitleSegment>)
                return rangeOf(p.subtitleSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::RedactionDetection>) {
                return manualDetectionRange(p, c.value);
            } else if constexpr (std::is_same_v<C, Item::TextReplacementOverlay>)
                return rangeOf(p.textReplacementOverlays, c.value);
            else if constexpr (std::is_same_v<C, Item::WebcamLayoutSegment>)
                return rangeOf(p.webcamLayoutSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::CursorVisibilitySegment>)
                return rangeOf(p.cursorVisibilitySegments, c.value);
            else
                return TimelineTimeRange{c.value.start, c.value.end};
        },
        item.value);
}

bool deleteBoundaryTransition(TimelineProject& project, TimelineBoundaryTransitionEdge edge) {
    auto& transition = edge == TimelineBoundaryTransitionEdge::intro ? project.introTransition
                                                                     : project.outroTransition;
    if (!transition) return false;
    transition.reset();
    // The edge is the item's whole identity, so a selection left behind would point at any
    // transition later added on that edge.
    project.selectedTimelineItems.erase(Item::boundaryTransition(edge));
    return true;
}

// Sorts nothing and leaves duration and selection to the caller, apart from a boundary transition,
// which leaves the selected set. False means that nothing was deleted.
bool rippleDeleteItem(TimelineProject& project, const TimelineSelectionItem& item) {
    TimelineProject& p = project;
    return std::visit(
        [&](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Item::Clip>) {
                auto found = firstWithID(p.trackClips, c.value);
                if (found == p.trackClips.end()) return false;
                const TimelineTrackClip clip = *found;
                const double length = clip.end - clip.start;
                // Checked before anything is touched, so a refused clip leaves the project as it
                // was. The negated form refuses NaN as well.
                if (!(length > 0)) return false;
                removeAllWithID(p.trackClips, c.value);
                // The lanes are cut using the saved copy, as the clip itself is gone by now. The
                // linked tracks come last and go through the same cut and close.
                cutLanesFollowingTrack(p, clip, TimelineDeleteMode::ripple);
                closeClipSpan(p, clip.trackID, clip.end, length);
                cutSpanFromLinkedTracks(p, clip, TimelineDeleteMode::ripple);
                return true;
            } else if constexpr (std::is_same_v<C, Item::ClipTransition>)
                return removeAllWithID(p.clipTransitions, c.value);
            else if constexpr (std::is_same_v<C, Item::BoundaryTransition>)
                return deleteBoundaryTransition(p, c.value);
            else if constexpr (std::is_same_v<C, Item::ZoomSegment>)
                return rippleDeleteLaneItem(c.value, p.zoomSegments, &TimelineZoomSegment::start,
                                            &TimelineZoomSegment::end);
            else if constexpr (std::is_same_v<C, Item::Punch3DSegment>)
                return rippleDeleteLaneItem(c.value, p.punch3DSegments,
                                            &TimelinePunch3DSegment::start,
                                            &TimelinePunch3DSegment::end);
            else if constexpr (std::is_same_v<C, Item::Annotation>)
                return rippleDeleteLaneItem(c.value, p.annotations, &TimelineAnnotation::startTime,
                                            &TimelineAnnotation::endTime);
            else if constexpr (std::is_same_v<C, Item::VisualAsset>)
                return rippleDeleteLaneItem(c.value, p.visualAssets,
                                            &TimelineVisualAsset::startTime,
                                            &TimelineVisualAsset::endTime);
            else if constexpr (std::is_same_v<C, Item::SubtitleSegment>)
                return rippleDeleteLaneItem(c.value, p.subtitleSegments,
                                            &TimelineSubtitleSegment::start,
                                            &TimelineSubtitleSegment::end);
            else if constexpr (std::is_same_v<C, Item::RedactionDetection>)
                return removePrivacyItemKeepingOthers(p.redactionDetections, [&](const auto& d) {
                    // The same test as in manualDetectionRange, so what has a range here is also
                    // what can be deleted.
                    return isManualWithID(d, c.value);
                });
            else if constexpr (std::is_same_v<C, Item::TextReplacementOverlay>)
                return removePrivacyItemKeepingOthers(
                    p.textReplacementOverlays, [&](const auto& o) { return o.id == c.value; });
            else if constexpr (std::is_same_v<C, Item::WebcamLayoutSegment>)
                return rippleDeleteLaneItem(c.value, p.webcamLayoutSegments,
                                            &TimelineWebcamLayoutSegment::start,
                                            &TimelineWebcamLayoutSegment::end);
            else if constexpr (std::is_same_v<C, Item::CursorVisibilitySegment>)
                return rippleDeleteLaneItem(c.value, p.cursorVisibilitySegments,
                                            &TimelineCursorVisibilitySegment::start,
                                            &TimelineCursorVisibilitySegment::end);
            else
                return rippleDeleteGap(p, c.value);
        },
        item.value);
}

// Nothing else moves in time, so there is no length test as in the ripple: a clip without length
// is removed, and cutSpanFromLinkedTracks returns early for it.
bool liftDeleteItem(TimelineProject& project, const TimelineSelectionItem& item) {
    TimelineProject& p = project;
    return std::visit(
        [&](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Item::Clip>) {
                auto found = firstWithID(p.trackClips, c.value);
                if (found == p.trackClips.end()) return false;
                const TimelineTrackClip clip = *found;
                removeAllWithID(p.trackClips, c.value);
                cutLanesFollowingTrack(p, clip, TimelineDeleteMode::lift);
                cutSpanFromLinkedTracks(p, clip, TimelineDeleteMode::lift);
                return true;
            } else if constexpr (std::is_same_v<C, Item::ClipTransition>)
                return removeAllWithID(p.clipTransitions, c.value);
            else if constexpr (std::is_same_v<C, Item::BoundaryTransition>)
                return deleteBoundaryTransition(p, c.value);
            else if constexpr (std::is_same_v<C, Item::ZoomSegment>)
                return removeAllWithID(p.zoomSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Punch3DSegment>)
                return removeAllWithID(p.punch3DSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::Annotation>)
                return removeAllWithID(p.annotations, c.value);
            else if constexpr (std::is_same_v<C, Item::VisualAsset>)
                return removeAllWithID(p.visualAssets, c.value);
            else if constexpr (std::is_same_v<C, Item::SubtitleSegment>)
                return removeAllWithID(p.subtitleSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::RedactionDetection>)
                return removeManualDetections(p, c.value);
            else if constexpr (std::is_same_v<C, Item::TextReplacementOverlay>)
                return removeAllWithID(p.textReplacementOverlays, c.value);
            else if constexpr (std::is_same_v<C, Item::WebcamLayoutSegment>)
                return removeAllWithID(p.webcamLayoutSegments, c.value);
            else if constexpr (std::is_same_v<C, Item::CursorVisibilitySegment>)
                return removeAllWithID(p.cursorVisibilitySegments, c.value);
            else
                return false;  // lifting a gap leaves it as it is
        },
        item.value);
}

bool deleteSelectedTimelineItems(TimelineProject& project, TimelineDeleteMode mode) {
    // The selection is copied because deleting a boundary transition erases from
    // selectedTimelineItems, which must not happen while that set is being walked. Items that no
    // longer exist drop out here.
    std::vector<TimelineSelectionItem> candidates;
    for (const auto& item : project.selectedTimelineItems)
        if (selectionItemExists(project, item)) candidates.push_back(item);
    // The single selection counts only when the set holds nothing that still exists; the two are
    // not combined.
    if (candidates.empty()) {
        auto single = singleSelectionItem(project);
        if (single && selectionItemExists(project, *single)) candidates.push_back(*single);
    }
    // Whatever happens, the deletion ends with nothing selected.
    auto clearSelection = [&] {
        project.selectedTimelineItems.clear();
        clearItemSelections(project);
    };
    if (candidates.empty()) {
        clearSelection();
        return false;
    }

    const TimelineOutPointPlacement outPoint = outPointPlacement(project);
    bool deleted = false;
    if (mode == TimelineDeleteMode::ripple) {
        // Latest first: a deletion moves only what starts at or after its end, so nothing that
        // is still waiting to be deleted moves.
        std::vector<std::pair<double, TimelineSelectionItem>> ordered;
        // The starts are all read before the first deletion, so the order rests on the undisturbed
        // timeline. An item without a range gets 0 and so goes towards the end.
        for (const auto& item : candidates) {
            auto range = selectionItemTimeRange(project, item);
            ordered.emplace_back(range ? range->start : 0.0, item);
        }
        // Take clips at 2 to 4, 6 to 9 and 9 to 12 on one track, the first two selected. The one
        // at 6 goes first and moves the last to 6 to 9; then the one at 2 goes and moves it to 4
        // to 7. Stable sorting keeps items with equal starts in the order of the selection.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [key, item] : ordered)
            deleted = rippleDeleteItem(project, item) || deleted;
    } else {
        // The call stands left of the || so that the remaining items are deleted even after one
        // has succeeded.
        for (const auto& item : candidates) deleted = liftDeleteItem(project, item) || deleted;
    }
    // Skipped when nothing was deleted, so a failed deletion neither reorders lanes nor touches
    // the duration. The selection is cleared either way.
    if (deleted) {
        sortZoomSegments(project);
        sortAnnotations(project);
        sortSubtitleSegments(project);
        sortWebcamLayoutSegments(project);
        sortCursorVisibilitySegments(project);
        refreshProjectDuration(project, outPoint);
    }
    clearSelection();
    return deleted;
}

// ---- Selected gaps -----------------------------------------------------------------------

bool gapSelectionExists(const TimelineProject& project, const TimelineGapSelection& gap) {
    // Gaps are worked out afresh from the lane, so a selection made before an edit matches only if
    // the same gap is still there. A gap selected as 4 to 6 matches one at 4.00005 to 6, but not
    // one at 4.0002 to 6.
    for (const auto& candidate : laneGaps(project, gap.lane, gap.trackID)) {
        if (std::abs(candidate.start - gap.start) <= gapMatchTolerance &&
            std::abs(candidate.end - gap.end) <= gapMatchTolerance)
            return true;
    }
    return false;
}

bool rippleDeleteGap(TimelineProject& project, const TimelineGapSelection& gap) {
    // Without this check, a gap that has since been filled would pull later items over whatever
    // now lies in it.
    if (!gapSelectionExists(project, gap)) return false;
    const double length = gap.end - gap.start;
    if (!(length > 0)) return false;

    TimelineProject& p = project;
    // In the lane cases only that lane closes up and the clips stay. A gap between clips goes
    // further, taking the linked tracks with it and, on a screencast track, the lanes over the
    // picture.
    switch (gap.lane) {
        case TimelineGapLane::zoomSegment:
            shiftLaneItems(p.zoomSegments, &TimelineZoomSegment::start, &TimelineZoomSegment::end,
                           gap.start, gap.end);
            return true;
        case TimelineGapLane::punch3DSegment:
            shiftLaneItems(p.punch3DSegments, &TimelinePunch3DSegment::start,
                           &TimelinePunch3DSegment::end, gap.start, gap.end);
            return true;
        case TimelineGapLane::subtitleSegment:
            shiftLaneItems(p.subtitleSegments, &TimelineSubtitleSegment::start,
                           &TimelineSubtitleSegment::end, gap.start, gap.end);
            return true;
        case TimelineGapLane::webcamLayoutSegment:
            shiftLaneItems(p.webcamLayoutSegments, &TimelineWebcamLayoutSegment::start,
                           &TimelineWebcamLayoutSegment::end, gap.start, gap.end);
            return true;
        case TimelineGapLane::cursorVisibilitySegment:
            shiftLaneItems(p.cursorVisibilitySegments, &TimelineCursorVisibilitySegment::start,
                           &TimelineCursorVisibilitySegment::end, gap.start, gap.end);
            return true;
        case TimelineGapLane::clip: {
            // Clips of several tracks share one list, so without a track ID there is no telling
            // which of them should move.
            if (!gap.trackID) return false;
            const TimelineTrack* track = trackWithID(p, *gap.trackID);
            if (track && track->kind == TimelineTrackKind::screencast) {
                // The gap's time is removed from these lanes just as a deleted clip's would be,
                // with true asking for the ripple, so what follows stays over its picture.
                removeRecordedEvents(p, true, gap.start, gap.end);
                removeEditableItems(p, true, gap.start, gap.end);
                removeWebcamItems(p, true, gap.start, gap.end);
                cutPrivacyLanes(p, gap.start, gap.end, true);
            }
            closeClipSpan(p, *gap.trackID, gap.end, length);
            TimelineTrackClip span;
            span.trackID = *gap.trackID;
            span.start = gap.start;
            span.end = gap.end;
            cutSpanFromLinkedTracks(p, span, TimelineDeleteMode::ripple);
            return true;
        }
    }
    return false;
}

}  // namespace vexelo
