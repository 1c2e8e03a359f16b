/*
 * Applies the edits for zooming, 3D punches and cursor visibility to the project held in the
 * context. The reduce overloads find their item through indexOf and change it with a small edit
 * helper that takes a lambda; range changes of three lanes share boundedRangeEdit. Indexes hold
 * only until a lane is sorted or inserted into, so edits come first, marking as user-edited next
 * and sorting last. Camera keyframes carry absolute timeline times and have to be shifted or
 * dropped along with their segment. Selecting reports false, because it leaves the document as it
 * is.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/Model/TimelineSmartZoomHeuristics.h"
#include "Vexelo/Model/TimelineZoomCamera.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceZoomAndCursorCases.h"

// The zoom lane with its camera keyframes, the 3D punch lane, the legacy zoom keyframes, the
// cursor and zoom settings and the cursor visibility lane. Every case clamps rather than refuses;
// an id that names nothing changes nothing and reports false, except the punch, keyframe and
// cursor-visibility deletes, which report a change whatever they found.

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// Applies to range edits of punches; the zoom and cursor lanes pass timelineMinimumRangeLength
// instead.
constexpr double punchMinimumLength = 0.6;
constexpr double addedZoomLength = 2.4;
// Serves twice: as the ease of a camera keyframe that has none, and as the upper limit for the
// ease of a newly added one.
constexpr double defaultCameraEase = 0.9;
// Adding a camera keyframe closer than this to an existing one is refused.
constexpr double cameraKeyframeSpacing = 0.01;
constexpr double minimumRegionSize = 0.08;
// Segment and camera keyframe regions may exceed the full frame's size of 1, unlike the regions of
// the separate zoom keyframes.
constexpr double maximumRegionSize = 4;
// The floor for a segment's own transition time. It also wins over half the segment's length when
// the segment is very short.
constexpr double minimumZoomTransition = 0.05;
constexpr double addedCursorVisibilityLength = 0.5;
constexpr double zoomKeyframeDuplicateOffset = 4.5;

// Gives the position of the item with this id, or -1. The lane type decides at compile time which
// branch exists: the lambda inside the requires expression is never run, it only tests whether the
// lane offers indexOfStored. Plain vectors take the other branch.
template <class Lane>
std::ptrdiff_t indexOf(const Lane& lane, const Uuid& id) {
    // A piece-table lane is searched in its arrays: ids are never re-timed.
    if constexpr (requires { lane.indexOfStored([](const auto&) { return true; }); }) {
        // This search reports a miss with the lane's size, which is turned into the -1 that
        // callers test for.
        const std::size_t i = lane.indexOfStored([&](const auto& item) { return item.id == id; });
        return i == lane.size() ? -1 : static_cast<std::ptrdiff_t>(i);
    } else {
        auto found =
            std::find_if(lane.begin(), lane.end(), [&](const auto& i) { return i.id == id; });
        return found == lane.end() ? -1 : found - lane.begin();
    }
}

// `visit(id, start, end)` for each item of a lane, a piece-table lane's read in its arrays.
template <class Lane, class Visit>
void forEachSpan(const Lane& lane, Visit visit) {
    // Stored times in such a lane are not timeline times until the map passed along has converted
    // them. The visiting order has to match the lane's indexes, because boundedRangeEdit finds its
    // item by counting visits.
    if constexpr (requires { lane.forEachStored([](const auto&, const LaneTimeMap&) {}); })
        lane.forEachStored([&](const auto& item, const LaneTimeMap& at) {
            visit(item.id, at(item.start), at(item.end));
        });
    else
        for (const auto& item : lane) visit(item.id, item.start, item.end);
}

// The mark given to segments that the user adds or duplicates.
TimelineZoomGenerationProvenance manualUserEditedProvenance() {
    TimelineZoomGenerationProvenance provenance;
    provenance.kind = TimelineZoomGenerationKind::manual;
    provenance.isUserEdited = true;
    return provenance;
}

// ---- Rules shared by the lanes ----------------------------------------------------------------

// Sets the one selection a select case names; a real selection clears every other per-kind
// selection but the clip transition and the visual asset. Selecting is no document change.
bool selectSingleKind(TimelineProject& project, std::optional<Uuid> TimelineProject::*field,
                      const std::optional<Uuid>& value) {
    // Clearing has to come before the assignment below, since it would otherwise wipe the value
    // just set. Without a value nothing else is cleared; only this one field becomes empty.
    if (value)
        clearSelectionsExcept(
            project, {TimelineSelectionKind::clipTransition, TimelineSelectionKind::visualAsset});
    project.*field = value;
    return false;
}

// What a caller still needs after the range has been overwritten: where the item sits, valid until
// the lane is sorted, and where it used to start, from which a move's shift is worked out.
struct RangeEdit {
    std::size_t index;
    double previousStart;
};

// Moves or trims one item of a lane within its neighbours and the timeline, keeping the lane's
// minimum length. Neighbours are the nearest items that end before, or start after, the item's
// current range; items overlapping it bound nothing. The caller sorts the lane.
template <class Lane>
std::optional<RangeEdit> boundedRangeEdit(const TimelineProject& project, Lane& lane,
                                          const Uuid& id, double start, double end,
                                          TimelineClipEditMode mode, double minimumLength) {
    const std::ptrdiff_t found = indexOf(lane, id);
    if (found < 0) return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(found);
    double currentStart = 0, currentEnd = 0;
    // Reads the item's current range in timeline time. The counter lives in the lambda, and the
    // comma makes both assignments depend on the one condition.
    forEachSpan(lane, [&, i = std::size_t{0}](const Uuid&, double s, double e) mutable {
        if (i++ == index) currentStart = s, currentEnd = e;
    });

    std::optional<double> previousEnd;
    std::optional<double> nextStart;
    forEachSpan(lane, [&](const Uuid& otherID, double otherStart, double otherEnd) {
        if (otherID == id) return;
        // Touching counts as being a neighbour: for an item from 4 to 8, one ending at 4 limits it
        // on the left, while one from 3 to 5 is ignored. The value_or lets the first match start
        // the running maximum.
        if (otherEnd <= currentStart)
            previousEnd = std::max(previousEnd.value_or(otherEnd), otherEnd);
        if (otherStart >= currentEnd)
            nextStart = std::min(nextStart.value_or(otherStart), otherStart);
    });

    // Both ends are clamped to the timeline and then put in order, so a request dragged backwards
    // works like a forward one.
    const double s = clampedTimelineTime(project, start);
    const double e = clampedTimelineTime(project, end);
    const double lo = std::min(s, e);
    const double hi = std::max(s, e);
    const double length = std::max(minimumLength, hi - lo);
    // Without a previous neighbour the item may go back to the timeline's start.
    const double floor = previousEnd.value_or(0);

    double newStart = lo;
    double newEnd = hi;
    switch (mode) {
        case TimelineClipEditMode::move:
            // The start is limited on the right by the next neighbour and the timeline's end, then
            // on the left by the floor. With the next neighbour at 10, a duration of 20 and a
            // request for 8 to 11, the smallest of 8, 7 and 17 puts the item at 7 to 10.
            newStart = std::max(floor, std::min({lo, nextStart.value_or(project.duration) - length,
                                                 project.duration - length}));
            newEnd = newStart + length;
            break;
        case TimelineClipEditMode::trimStart:
            // The end comes from the request and the start gives way. With a minimum of 0.6, a
            // request for 3.8 to 4 starts at 3.4. If the previous neighbour ends at 5 and the
            // request is 1 to 3, the start becomes 5, the end of 3 lies before it, and the result
            // is 5 to 5.6.
            newStart = std::max(floor, std::min(lo, hi - minimumLength));
            // A request lying wholly before the previous neighbour would turn the item inside
            // out; it keeps the minimum length after that neighbour instead.
            if (newEnd < newStart) newEnd = newStart + minimumLength;
            break;
        case TimelineClipEditMode::trimEnd:
            // The mirror image of trimming the start. With a minimum of 0.6, the next neighbour at
            // 5 and a request for 7 to 9, the end becomes 5 and the start is pulled back to 4.4.
            newEnd =
                std::min(nextStart.value_or(project.duration), std::max(hi, lo + minimumLength));
            // Likewise for a request wholly after the next neighbour.
            if (newEnd < newStart) newStart = std::max(0.0, newEnd - minimumLength);
            break;
    }
    // A piece-table lane has to be written through its update method, while a vector's elements
    // can be assigned directly.
    if constexpr (requires { lane.storedAt(index); }) {
        lane.update(index, [&](auto& item) {
            item.start = newStart;
            item.end = newEnd;
        });
    } else {
        lane[index].start = newStart;
        lane[index].end = newEnd;
    }
    // The old start, read before the write above.
    return RangeEdit{index, currentStart};
}

// Caps every camera keyframe's ease at the time since the keyframe before it (the segment's
// start for the first); a keyframe without an ease gets the default, capped alike.
void clampCameraPathEases(TimelineZoomSegment& segment) {
    // Relies on the path being sorted by time, so callers that move keyframes sort first; a
    // keyframe out of order would get a gap of 0. For a segment starting at 2 with keyframes at
    // 2.5 and 4 that have no ease, the gaps are 0.5 and 1.5 and the eases become 0.5 and 0.9.
    double previous = segment.start;
    for (TimelineZoomCameraPathTarget& target : segment.cameraPath) {
        const double gap = std::max(target.t - previous, 0.0);
        // A stored ease that is not finite counts as 0, as does a negative one.
        const double wanted =
            std::max(finiteOr(target.easeDuration.value_or(defaultCameraEase), 0), 0.0);
        target.easeDuration = std::min(gap, wanted);
        previous = target.t;
    }
}

void sortCameraPath(TimelineZoomSegment& segment) {
    // Stable, so keyframes that share a time keep their order; moving a keyframe may place it
    // exactly on another.
    std::stable_sort(segment.cameraPath.begin(), segment.cameraPath.end(),
                     [](const TimelineZoomCameraPathTarget& a,
                        const TimelineZoomCameraPathTarget& b) { return a.t < b.t; });
}

// ---- Zoom segments ----------------------------------------------------------------------------

bool addZoomSegment(TimelineProject& project, const Op::AddZoomSegment& op) {
    // Asks for a free stretch around the clamped time and gives up with false, before touching the
    // project, if there is none. The segment therefore takes its range from the placement and not
    // directly from the request.
    const double t = clampedTimelineTime(project, op.at);
    const std::optional<TimelineTimeRange> placement =
        freeZoomInterval(project, std::nullopt, t, addedZoomLength);
    if (!placement) return false;

    TimelineZoomSegment segment;
    segment.id = Uuid::random();
    segment.start = placement->start;
    segment.end = placement->end;
    segment.source = op.source;
    segment.confidence = 1;
    // The region is worked out for the requested time and the wished length, not for the
    // placement's start.
    segment.region = TimelineSmartZoomHeuristics::region(project, t, addedZoomLength).region;
    segment.interpolation = TimelineInterpolation::easeInOut;
    segment.rampStyle = TimelineZoomRampStyle::holdInOut;
    segment.curve = TimelineZoomCurve::smooth;
    segment.textClarityEnabled = false;
    segment.generationProvenance = manualUserEditedProvenance();

    // Saved because the segment is moved into the lane next, and its position there is not known
    // after the sort.
    const Uuid id = segment.id;
    project.zoomSegments.insertByTime(std::move(segment));
    sortZoomSegments(project);
    // A hidden zoom track would otherwise not show the new segment.
    revealTrack(project, TimelineTrackKind::zoom);
    project.selectedZoomSegmentID = id;
    project.selectedPunch3DSegmentID.reset();
    return true;
}

bool setZoomSegmentRange(TimelineProject& project, const Op::SetZoomSegmentRange& op) {
    const std::optional<RangeEdit> edit =
        boundedRangeEdit(project, project.zoomSegments, op.id, op.start, op.end, op.mode,
                         timelineMinimumRangeLength);
    if (!edit) return false;
    // The lane already holds the new range here, so segment.start is the new start. Keyframes then
    // follow the kind of edit: a move carries them along, a trim removes those now outside.
    project.zoomSegments.update(edit->index, [&](TimelineZoomSegment& segment) {
        if (op.mode == TimelineClipEditMode::move) {
            // Moving a segment from 4 to 8 onto 6 to 10 gives a shift of 2, and a keyframe at 5
            // goes to 7. Without this the keyframes would stay behind at their old times.
            const double shift = segment.start - edit->previousStart;
            for (TimelineZoomCameraPathTarget& target : segment.cameraPath) target.t += shift;
        } else {
            // Keyframes exactly on either edge stay.
            erase_if(segment.cameraPath, [&](const TimelineZoomCameraPathTarget& target) {
                return target.t < segment.start || target.t > segment.end;
            });
        }
        // The first keyframe's gap is measured from the segment's start, and dropping keyframes
        // changes the gaps of those after them, so the eases have to be capped anew.
        clampCameraPathEases(segment);
    });
    // Has to precede the sort, after which the index may belong to another segment.
    markZoomSegmentUserEdited(project, static_cast<std::ptrdiff_t>(edit->index));
    sortZoomSegments(project);
    return true;
}

// Finds the segment, lets `change` edit it and marks it as edited by the user.
template <class Change>
bool editZoomSegment(TimelineProject& project, const Uuid& id, Change change) {
    // Does not sort, so `change` must leave the start and end alone; setZoomSegmentRange is the
    // way to alter those.
    const std::ptrdiff_t index = indexOf(project.zoomSegments, id);
    if (index < 0) return false;
    project.zoomSegments.update(static_cast<std::size_t>(index), change);
    markZoomSegmentUserEdited(project, index);
    return true;
}

// An absent coordinate stays absent, which is different from 0. A present one is held within 0 to
// 1, so 1.4 becomes 1, and one that is NaN or infinite becomes 0.
std::optional<double> manualCentreCoordinate(const std::optional<double>& value) {
    if (!value) return std::nullopt;
    if (!std::isfinite(*value)) return 0.0;
    return std::min(1.0, std::max(0.0, *value));
}

bool setZoomSegmentTransitionDuration(TimelineProject& project,
                                      const Op::SetZoomSegmentTransitionDuration& op) {
    return editZoomSegment(project, op.id, [&](TimelineZoomSegment& segment) {
        // An unreadable duration leaves the project's own transition time in charge.
        if (!op.duration || std::isnan(*op.duration)) {
            segment.transitionDurationOverride.reset();
            return;
        }
        // The override lies between 0.05 and half the segment's length. In a 3 second segment a
        // request of 2 becomes 1.5 and one of 0.01 becomes 0.05. In a segment of 0.06 the floor
        // outranks the half length of 0.03, so the result is 0.05.
        const double length = std::max(segment.end - segment.start, 0.0);
        segment.transitionDurationOverride =
            std::min(std::max(minimumZoomTransition, length / 2),
                     std::max(*op.duration, minimumZoomTransition));
    });
}

bool deleteZoomSegment(TimelineProject& project, const Uuid& id) {
    // Checked first, so that an unknown id neither touches the selection nor recalculates the
    // duration.
    if (indexOf(project.zoomSegments, id) < 0) return false;
    // Recorded while the segment still exists: the removal may shorten the project, and afterwards
    // it could no longer be told whether the out point sat at the end.
    const TimelineOutPointPlacement outPoint = outPointPlacement(project);
    project.zoomSegments.removeStoredIf([&](const TimelineZoomSegment& s) { return s.id == id; });
    // The segment may belong to a multiple selection without being the single selected one, so the
    // two are cleaned up separately.
    project.selectedTimelineItems.erase(TimelineSelectionItem::zoomSegment(id));
    if (project.selectedZoomSegmentID == id) {
        project.selectedZoomSegmentID.reset();
        project.selectedPunch3DSegmentID.reset();
    }
    // An out point at the end follows the project as it shrinks; any other stays.
    refreshProjectDuration(project, outPoint);
    return true;
}

// Looks for free space from the source's end on, asking for the source's length, and changes
// nothing when there is none. The copy takes over the look but counts as made by hand, with full
// confidence and a provenance of its own.
bool duplicateZoomSegment(TimelineProject& project, const Uuid& id) {
    const std::ptrdiff_t index = indexOf(project.zoomSegments, id);
    if (index < 0) return false;
    const TimelineZoomSegment source = project.zoomSegments[static_cast<std::size_t>(index)];
    const double length = std::max(source.end - source.start, 0.0);
    const std::optional<TimelineTimeRange> placement =
        freeZoomInterval(project, std::nullopt, source.end, length);
    if (!placement) return false;

    TimelineZoomSegment copy = source;
    copy.id = Uuid::random();
    copy.start = placement->start;
    copy.end = placement->end;
    copy.source = "manual";
    copy.confidence = 1;
    copy.generationProvenance = manualUserEditedProvenance();
    // Keyframe times are absolute, so they move by the same distance as the segment: copying 2 to
    // 5 onto a place starting at 5 shifts a keyframe from 4 to 7.
    const double shift = copy.start - source.start;
    for (TimelineZoomCameraPathTarget& target : copy.cameraPath) {
        // New ids keep the copied keyframes distinct from those of the source.
        target.id = Uuid::random();
        target.t += shift;
    }

    const Uuid copyID = copy.id;
    project.zoomSegments.insertByTime(std::move(copy));
    sortZoomSegments(project);
    project.selectedZoomSegmentID = copyID;
    return true;
}

// ---- Camera keyframes inside a zoom segment ---------------------------------------------------

bool addZoomCameraKeyframe(TimelineProject& project, const Op::AddZoomCameraKeyframe& op) {
    // Works on a copy of the segment and writes it back at the end, so the early returns leave the
    // lane as it was.
    const std::ptrdiff_t index = indexOf(project.zoomSegments, op.segmentID);
    if (index < 0) return false;
    TimelineZoomSegment segment = project.zoomSegments[static_cast<std::size_t>(index)];
    // Held within the segment, with NaN falling back to its start. The max keeps the upper bound
    // from dropping below the lower one if the range is reversed.
    const double t =
        clampedNaNTo(op.t, segment.start, std::max(segment.start, segment.end), segment.start);
    // Keyframes practically at the same moment would compete for it: with one at 3, a request at
    // 3.005 is refused and one at 3.02 goes through.
    for (const TimelineZoomCameraPathTarget& target : segment.cameraPath)
        if (std::abs(target.t - t) < cameraKeyframeSpacing) return false;

    std::optional<double> latestEarlier;
    // Finds the closest earlier keyframe; without one, the ease is measured from the segment's
    // start.
    for (const TimelineZoomCameraPathTarget& target : segment.cameraPath)
        if (target.t < t) latestEarlier = std::max(latestEarlier.value_or(target.t), target.t);
    const double previous = latestEarlier.value_or(segment.start);

    TimelineZoomCameraPathTarget keyframe;
    keyframe.id = Uuid::random();
    keyframe.t = t;
    // What the camera already frames there, so adding a keyframe leaves the picture as it was.
    keyframe.region = zoomSegmentCameraRegion(segment, project, t);
    // The ease may not reach back past the previous keyframe: 0.4 seconds after it the ease is
    // 0.4, and 2 seconds after it the default of 0.9 applies.
    keyframe.easeDuration = std::min(defaultCameraEase, std::max(0.0, t - previous));
    keyframe.curve = TimelineZoomCurve::smooth;
    segment.cameraPath.push_back(keyframe);
    // The keyframe was appended at the end, so the path has to be brought back into time order
    // before it is stored.
    sortCameraPath(segment);
    project.zoomSegments.set(static_cast<std::size_t>(index), std::move(segment));
    markZoomSegmentUserEdited(project, index);
    return true;
}

// Finds the segment and its keyframe, lets `change` edit them and marks the segment as edited.
template <class Change>
bool editCameraKeyframe(TimelineProject& project, const Uuid& segmentID, const Uuid& id,
                        Change change) {
    // Both lookups come before any change, and the edit is made on a copy, so a missing segment or
    // keyframe leaves the project alone.
    const std::ptrdiff_t index = indexOf(project.zoomSegments, segmentID);
    if (index < 0) return false;
    TimelineZoomSegment segment = project.zoomSegments[static_cast<std::size_t>(index)];
    const std::ptrdiff_t keyframe = indexOf(segment.cameraPath, id);
    if (keyframe < 0) return false;
    // The second argument refers into the path itself. Once `change` sorts or erases, that
    // reference may name another keyframe or none, so it has to be used before then.
    change(segment, segment.cameraPath[static_cast<std::size_t>(keyframe)]);
    project.zoomSegments.set(static_cast<std::size_t>(index), std::move(segment));
    markZoomSegmentUserEdited(project, index);
    return true;
}

bool moveZoomCameraKeyframe(TimelineProject& project, const Op::MoveZoomCameraKeyframe& op) {
    return editCameraKeyframe(project, op.segmentID, op.id,
                              [&](TimelineZoomSegment& segment, TimelineZoomCameraPathTarget& k) {
                                  // The order is fixed: set the time while k still refers to the
                                  // right keyframe, sort, then cap the eases, whose gaps depend on
                                  // the sorted order.
                                  k.t = clampedNaNTo(op.t, segment.start,
                                                     std::max(segment.start, segment.end),
                                                     segment.start);
                                  sortCameraPath(segment);
                                  clampCameraPathEases(segment);
                              });
}

bool deleteZoomCameraKeyframe(TimelineProject& project, const Op::DeleteZoomCameraKeyframe& op) {
    return editCameraKeyframe(
        project, op.segmentID, op.id,
        [&](TimelineZoomSegment& segment, TimelineZoomCameraPathTarget&) {
            // Compares with the id from the payload; the keyframe's own reference is left unnamed
            // because erasing makes it unusable.
            erase_if(segment.cameraPath,
                     [&](const TimelineZoomCameraPathTarget& k) { return k.id == op.id; });
            // The keyframe after the deleted one now has a longer gap. A stored ease does not grow
            // with it, since the cap can only lower a value that is there.
            clampCameraPathEases(segment);
        });
}

// ---- 3D punch segments ------------------------------------------------------------------------

bool addPunch3DSegment(TimelineProject& project, const Op::AddPunch3DSegment& op) {
    // Reaches one second to either side of the time and is cut at the timeline's ends: at 9.5 in a
    // 10 second project it covers 8.5 to 10. No free space is looked for, unlike for a zoom
    // segment.
    const double t = clampedTimelineTime(project, op.at);
    TimelinePunch3DSegment segment;
    segment.id = Uuid::random();
    segment.start = std::max(t - 1, 0.0);
    segment.end = std::min(t + 1, project.duration);
    segment.style = op.style;
    // Starting values; the intensity and perspective lie within the ranges that the update cases
    // further down enforce.
    segment.intensity = 0.6;
    segment.entryDuration = 0.4;
    segment.exitDuration = 0.4;
    segment.perspective = 1500;
    segment.lateralOffset = 0;
    segment.interpolation = TimelineInterpolation::easeInOut;

    const Uuid id = segment.id;
    project.punch3DSegments.insertByTime(segment);
    sortPunch3DSegments(project);
    revealTrack(project, TimelineTrackKind::punch3D);
    project.selectedPunch3DSegmentID = id;
    return true;
}

bool setPunch3DSegmentRange(TimelineProject& project, const Op::SetPunch3DSegmentRange& op) {
    const std::optional<RangeEdit> edit = boundedRangeEdit(
        project, project.punch3DSegments, op.id, op.start, op.end, op.mode, punchMinimumLength);
    if (!edit) return false;
    // The ramps shrink in proportion so that they never outlast the segment.
    const TimelinePunch3DSegment segment = project.punch3DSegments[edit->index];
    // The new length, since boundedRangeEdit has already written the range.
    const double length = std::max(segment.end - segment.start, 0.0);
    const double ramps = segment.entryDuration + segment.exitDuration;
    if (ramps > length) {
        // Both ramps are scaled by the same factor, which keeps their ratio. Two ramps of 0.4 in a
        // segment trimmed to 0.6 give 0.6 / 0.8 = 0.75, so each becomes 0.3 and together they fill
        // the segment.
        const double f = length / std::max(ramps, 0.0001);
        project.punch3DSegments.update(edit->index, [&](TimelinePunch3DSegment& shrunk) {
            shrunk.entryDuration = std::max(0.0, segment.entryDuration * f);
            shrunk.exitDuration = std::max(0.0, segment.exitDuration * f);
        });
    }
    // Left until the index is no longer needed.
    sortPunch3DSegments(project);
    return true;
}

// Finds the punch and lets `change` edit it in place. It does not sort, so the edit must not alter
// the times.
template <class Change>
bool editPunch3DSegment(TimelineProject& project, const Uuid& id, Change change) {
    const std::ptrdiff_t index = indexOf(project.punch3DSegments, id);
    if (index < 0) return false;
    project.punch3DSegments.update(static_cast<std::size_t>(index), change);
    return true;
}

// A reversed range counts as length 0, so the ramp limits built on it do not go negative.
double punchLength(const TimelinePunch3DSegment& segment) {
    return std::max(segment.end - segment.start, 0.0);
}

// A ramp never longer than what the other ramp leaves of the segment.
double punchRamp(double requested, double length, double otherRamp) {
    // With a length of 2 and another ramp of 0.5, a request of 3 becomes 1.5. NaN and negative
    // requests become 0, and so does any request when the other ramp already fills the segment.
    const double wanted = std::isnan(requested) ? 0 : std::max(requested, 0.0);
    return std::min(wanted, std::max(length - otherRamp, 0.0));
}

bool deletePunch3DSegment(TimelineProject& project, const Uuid& id) {
    erase_if(project.punch3DSegments, [&](const TimelinePunch3DSegment& s) { return s.id == id; });
    // Comparing with an empty optional gives false, so nothing happens when no punch is selected.
    if (project.selectedPunch3DSegmentID == id) project.selectedPunch3DSegmentID.reset();
    return true;
}

bool duplicatePunch3DSegment(TimelineProject& project, const Uuid& id) {
    const std::ptrdiff_t index = indexOf(project.punch3DSegments, id);
    if (index < 0) return false;
    TimelinePunch3DSegment copy = project.punch3DSegments[static_cast<std::size_t>(index)];
    const double length = punchLength(copy);
    copy.id = Uuid::random();
    // The copy starts where its source ends and is cut at the end of the timeline: copying 7 to 9
    // in a 10 second project gives 9 to 10.
    copy.start = copy.end;
    copy.end = std::min(project.duration, copy.start + length);

    const Uuid copyID = copy.id;
    project.punch3DSegments.insertByTime(copy);
    sortPunch3DSegments(project);
    revealTrack(project, TimelineTrackKind::punch3D);
    project.selectedPunch3DSegmentID = copyID;
    return true;
}

// ---- Zoom keyframes ---------------------------------------------------------------------------

void appendZoomKeyframe(TimelineProject& project, TimelineZoomKeyframe keyframe) {
    // Overwrites the id, source and confidence whatever the caller passed, so a duplicated
    // keyframe gets its own identity and counts as made by hand. Time, region and interpolation
    // have to be filled in beforehand.
    keyframe.id = Uuid::random();
    keyframe.source = "manual";
    keyframe.confidence = 1;
    const Uuid id = keyframe.id;
    project.zoomKeyframes.push_back(std::move(keyframe));
    sortZoomKeyframes(project);
    project.selectedZoomKeyframeID = id;
}

bool addZoomKeyframe(TimelineProject& project, double time) {
    TimelineZoomKeyframe keyframe;
    keyframe.t = clampedTimelineTime(project, time);
    // The whole frame, so a new keyframe shows the picture without magnification until its region
    // is edited.
    keyframe.region = {0, 0, 1, 1};
    keyframe.interpolation = TimelineInterpolation::easeInOut;
    appendZoomKeyframe(project, std::move(keyframe));
    return true;
}

bool duplicateZoomKeyframe(TimelineProject& project, const Uuid& id) {
    const std::ptrdiff_t index = indexOf(project.zoomKeyframes, id);
    if (index < 0) return false;
    TimelineZoomKeyframe copy = project.zoomKeyframes[static_cast<std::size_t>(index)];
    // Placed 4.5 seconds later but not past the end: in a 10 second project a keyframe at 2 is
    // copied to 6.5 and one at 8 to 10.
    copy.t = std::min(project.duration, copy.t + zoomKeyframeDuplicateOffset);
    appendZoomKeyframe(project, std::move(copy));
    return true;
}

// Hands the stored keyframe to `change` directly. Sorting is left to the caller, and of the
// callers here only the move case needs it.
template <class Change>
bool editZoomKeyframe(TimelineProject& project, const Uuid& id, Change change) {
    const std::ptrdiff_t index = indexOf(project.zoomKeyframes, id);
    if (index < 0) return false;
    change(project.zoomKeyframes[static_cast<std::size_t>(index)]);
    return true;
}

// ---- Cursor and zoom settings, cursor visibility ----------------------------------------------

// Stored as given; only numbers that are not finite take the default's value.
bool addCursorVisibilitySegment(TimelineProject& project,
                                const Op::AddCursorVisibilitySegment& op) {
    // The ends may be given in either order.
    const double s = clampedTimelineTime(project, op.start);
    const double e = clampedTimelineTime(project, op.end);
    double lo = std::min(s, e);
    double hi = std::max(s, e);
    // At least half a second where the timeline allows, pulled back from its end.
    if (hi - lo < addedCursorVisibilityLength) {
        // In a 10 second project, 3 to 3.2 becomes 3 to 3.5, while 9.8 to 9.9 first reaches to 10
        // and is then pulled back to 9.5 to 10. The end is set first because the start is derived
        // from it; a timeline shorter than half a second is covered whole.
        hi = std::min(project.duration, lo + addedCursorVisibilityLength);
        lo = std::max(0.0, hi - addedCursorVisibilityLength);
    }
    // Filled by position: id, start, end, then the flag.
    const TimelineCursorVisibilitySegment segment{Uuid::random(), lo, hi, op.hidesCursor};
    project.cursorVisibilitySegments.insertByTime(segment);
    sortCursorVisibilitySegments(project);
    project.selectedCursorVisibilitySegmentID = segment.id;
    // A hidden strip comes back to show what was just made on it.
    revealTrack(project, TimelineTrackKind::cursor);
    return true;
}

bool splitCursorVisibilitySegment(TimelineProject& project,
                                  const Op::SplitCursorVisibilitySegment& op) {
    // Cuts a segment in two. The left part keeps the id, and the right part gets a new one and
    // becomes the selection.
    const std::ptrdiff_t index = indexOf(project.cursorVisibilitySegments, op.id);
    if (index < 0) return false;
    const TimelineCursorVisibilitySegment segment =
        project.cursorVisibilitySegments[static_cast<std::size_t>(index)];
    // Each part has to stay longer than the minimum range, and a cut exactly at that distance is
    // refused. The negated form turns down NaN as well.
    if (!(segment.start + timelineMinimumRangeLength < op.at &&
          op.at < segment.end - timelineMinimumRangeLength))
        return false;
    const TimelineCursorVisibilitySegment right{Uuid::random(), op.at, segment.end,
                                                segment.hidesCursor};
    // The left part is shortened before the right one is inserted, because the insert may shift
    // the index. The right part was built from a copy and so still has the original end.
    project.cursorVisibilitySegments.update(
        static_cast<std::size_t>(index),
        [&](TimelineCursorVisibilitySegment& left) { left.end = op.at; });
    project.cursorVisibilitySegments.insertByTime(right);
    sortCursorVisibilitySegments(project);
    project.selectedCursorVisibilitySegmentID = right.id;
    return true;
}

}  // namespace

namespace zoom_and_cursor {

// Zoom segments

bool reduce(TimelineEditContext& context, const Op::AddZoomSegment& payload) {
    TimelineProject& project = context.project;
    return addZoomSegment(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentRange& payload) {
    TimelineProject& project = context.project;
    return setZoomSegmentRange(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::UpdateZoomSegmentRegion& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id, [&](TimelineZoomSegment& s) {
        // The limits are those shared with camera keyframe regions, so a segment's region and its
        // keyframes obey the same sizes.
        s.region = clampNormalizedRegion(op.region, minimumRegionSize, maximumRegionSize);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdateZoomSegmentInterpolation& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id,
                           [&](TimelineZoomSegment& s) { s.interpolation = op.interpolation; });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentManualCenter& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id, [&](TimelineZoomSegment& s) {
        // The coordinates are independent: one may be set while the other is absent.
        s.manualCenterX = manualCentreCoordinate(op.x);
        s.manualCenterY = manualCentreCoordinate(op.y);
    });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentRampStyle& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id, [&](TimelineZoomSegment& s) { s.rampStyle = op.style; });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentCurve& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id, [&](TimelineZoomSegment& s) { s.curve = op.curve; });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentTransitionDuration& payload) {
    TimelineProject& project = context.project;
    return setZoomSegmentTransitionDuration(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentTextClarity& op) {
    TimelineProject& project = context.project;
    return editZoomSegment(project, op.id,
                           [&](TimelineZoomSegment& s) { s.textClarityEnabled = op.enabled; });
}

bool reduce(TimelineEditContext& context, const Op::SelectZoomSegment& payload) {
    // The id is not looked up here; selectSingleKind stores it as given.
    TimelineProject& project = context.project;
    return selectSingleKind(project, &TimelineProject::selectedZoomSegmentID, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteZoomSegment& payload) {
    TimelineProject& project = context.project;
    // Besides removing the segment this may shorten the project, since the duration is refreshed
    // afterwards.
    return deleteZoomSegment(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::DuplicateZoomSegment& payload) {
    TimelineProject& project = context.project;
    return duplicateZoomSegment(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::SplitZoomSegment& op) {
    TimelineProject& project = context.project;
    return splitZoomSegment(project, op.id, true, op.at);
}

// Camera keyframes

bool reduce(TimelineEditContext& context, const Op::AddZoomCameraKeyframe& payload) {
    TimelineProject& project = context.project;
    return addZoomCameraKeyframe(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::MoveZoomCameraKeyframe& payload) {
    TimelineProject& project = context.project;
    return moveZoomCameraKeyframe(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::UpdateZoomCameraKeyframeRegion& op) {
    TimelineProject& project = context.project;
    // Only the framing changes, so neither sorting nor capping the eases is needed.
    return editCameraKeyframe(
        project, op.segmentID, op.id, [&](TimelineZoomSegment&, TimelineZoomCameraPathTarget& k) {
            k.region = clampNormalizedRegion(op.region, minimumRegionSize, maximumRegionSize);
        });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomCameraKeyframeEase& op) {
    TimelineProject& project = context.project;
    return editCameraKeyframe(
        project, op.segmentID, op.id, [&](TimelineZoomSegment& s, TimelineZoomCameraPathTarget& k) {
            // NaN and negative durations become 0 here. The cap that follows limits the rest to
            // the gap before the keyframe, so a request of 2 with a gap of 0.5 ends as 0.5; an
            // infinite request is turned into 0 there.
            k.easeDuration = std::isnan(op.duration) ? 0 : std::max(0.0, op.duration);
            clampCameraPathEases(s);
        });
}

bool reduce(TimelineEditContext& context, const Op::SetZoomCameraKeyframeCurve& op) {
    TimelineProject& project = context.project;
    return editCameraKeyframe(
        project, op.segmentID, op.id,
        [&](TimelineZoomSegment&, TimelineZoomCameraPathTarget& k) { k.curve = op.curve; });
}

bool reduce(TimelineEditContext& context, const Op::DeleteZoomCameraKeyframe& payload) {
    TimelineProject& project = context.project;
    return deleteZoomCameraKeyframe(project, payload);
}

// 3D punch segments

bool reduce(TimelineEditContext& context, const Op::AddPunch3DSegment& payload) {
    TimelineProject& project = context.project;
    return addPunch3DSegment(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::SetPunch3DSegmentRange& payload) {
    TimelineProject& project = context.project;
    return setPunch3DSegmentRange(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentStyle& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id,
                              [&](TimelinePunch3DSegment& s) { s.style = op.style; });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentIntensity& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id, [&](TimelinePunch3DSegment& s) {
        s.intensity = clampedOr(op.intensity, 0, 1, 0);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentEntryDuration& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id, [&](TimelinePunch3DSegment& s) {
        // The other ramp keeps its value and the edited one gives way: in a 2 second punch with an
        // exit of 0.4, an entry of 1.8 is stored as 1.6.
        s.entryDuration = punchRamp(op.duration, punchLength(s), s.exitDuration);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentExitDuration& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id, [&](TimelinePunch3DSegment& s) {
        // The same rule with the roles exchanged, so the two ramps edited this way cannot overlap.
        s.exitDuration = punchRamp(op.duration, punchLength(s), s.entryDuration);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentPerspective& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id, [&](TimelinePunch3DSegment& s) {
        // NaN falls back to 400, the lower bound, and not to the 1500 that a new punch starts
        // with.
        s.perspective = clampedNaNTo(op.perspective, 400, 4000, 400);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentLateralOffset& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(project, op.id, [&](TimelinePunch3DSegment& s) {
        // Held within a quarter to either side; NaN falls back to the centre value 0.
        s.lateralOffset = clampedNaNTo(op.offset, -0.25, 0.25, 0);
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentInterpolation& op) {
    TimelineProject& project = context.project;
    return editPunch3DSegment(
        project, op.id, [&](TimelinePunch3DSegment& s) { s.interpolation = op.interpolation; });
}

bool reduce(TimelineEditContext& context, const Op::SelectPunch3DSegment& payload) {
    TimelineProject& project = context.project;
    return selectSingleKind(project, &TimelineProject::selectedPunch3DSegmentID, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeletePunch3DSegment& payload) {
    TimelineProject& project = context.project;
    return deletePunch3DSegment(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::DuplicatePunch3DSegment& payload) {
    TimelineProject& project = context.project;
    return duplicatePunch3DSegment(project, payload.id);
}

// Zoom keyframes

bool reduce(TimelineEditContext& context, const Op::AddZoomKeyframe& payload) {
    TimelineProject& project = context.project;
    return addZoomKeyframe(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::MoveZoomKeyframe& op) {
    TimelineProject& project = context.project;
    // An unknown id returns before the sort. For a known one the sort below is needed, since the
    // keyframe may have passed others.
    if (!editZoomKeyframe(project, op.id, [&](TimelineZoomKeyframe& k) {
            k.t = clampedTimelineTime(project, op.t);
        }))
        return false;
    sortZoomKeyframes(project);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateZoomKeyframeRegion& payload) {
    TimelineProject& project = context.project;
    // Each component on its own: no minimum size, and the frame may reach past the edge.
    const auto& op = payload;
    return editZoomKeyframe(project, op.id, [&](TimelineZoomKeyframe& k) {
        // An x of 0.8 with a width of 0.5 is kept, though it reaches to 1.3. This differs from
        // segment regions, which go through clampNormalizedRegion with a minimum size.
        k.region = {clampedOr(op.region.x, 0, 1, 0), clampedOr(op.region.y, 0, 1, 0),
                    clampedOr(op.region.width, 0, 1, 0), clampedOr(op.region.height, 0, 1, 0)};
    });
}

bool reduce(TimelineEditContext& context, const Op::UpdateZoomInterpolation& op) {
    TimelineProject& project = context.project;
    return editZoomKeyframe(project, op.id,
                            [&](TimelineZoomKeyframe& k) { k.interpolation = op.interpolation; });
}

bool reduce(TimelineEditContext& context, const Op::SelectZoomKeyframe& payload) {
    TimelineProject& project = context.project;
    return selectSingleKind(project, &TimelineProject::selectedZoomKeyframeID, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteZoomKeyframe& payload) {
    TimelineProject& project = context.project;
    const Uuid id = payload.id;
    // Erasing keeps the remaining keyframes in order, so no sort is needed.
    erase_if(project.zoomKeyframes, [&](const TimelineZoomKeyframe& k) { return k.id == id; });
    if (project.selectedZoomKeyframeID == id) project.selectedZoomKeyframeID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DuplicateZoomKeyframe& payload) {
    TimelineProject& project = context.project;
    return duplicateZoomKeyframe(project, payload.id);
}

// Cursor and zoom settings, cursor visibility

bool reduce(TimelineEditContext& context, const Op::SetCursorSettings& payload) {
    TimelineProject& project = context.project;
    // From an inspector, an edit plan or a saved file alike: what the renderer can draw.
    project.cursorSettings = normalization::normalizedCursorSettings(payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetZoomSettings& payload) {
    TimelineProject& project = context.project;
    // Only the transition duration is taken from the payload. It is the project's own transition
    // time, which counts for segments without an override; NaN falls back to the default.
    project.zoomSettings.transitionDuration = clampedNaNTo(
        payload.value.transitionDuration, TimelineZoomSettings::minimumTransitionDuration,
        TimelineZoomSettings::maximumTransitionDuration,
        TimelineZoomSettings::defaultTransitionDuration);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::AddCursorVisibilitySegment& payload) {
    TimelineProject& project = context.project;
    return addCursorVisibilitySegment(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::SetCursorVisibilitySegmentRange& op) {
    TimelineProject& project = context.project;
    // Only success matters here: cursor segments have no keyframes or ramps to adjust, so the
    // returned index and old start go unused.
    if (!boundedRangeEdit(project, project.cursorVisibilitySegments, op.id, op.start, op.end,
                          op.mode, timelineMinimumRangeLength))
        return false;
    sortCursorVisibilitySegments(project);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateCursorVisibilitySegment& op) {
    TimelineProject& project = context.project;
    const std::ptrdiff_t index = indexOf(project.cursorVisibilitySegments, op.id);
    if (index < 0) return false;
    // The range stays the same, so the lane remains in order without a sort.
    project.cursorVisibilitySegments.update(
        static_cast<std::size_t>(index),
        [&](TimelineCursorVisibilitySegment& segment) { segment.hidesCursor = op.hidesCursor; });
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SelectCursorVisibilitySegment& payload) {
    TimelineProject& project = context.project;
    return selectSingleKind(project, &TimelineProject::selectedCursorVisibilitySegmentID,
                            payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteCursorVisibilitySegment& payload) {
    TimelineProject& project = context.project;
    const Uuid id = payload.id;
    erase_if(project.cursorVisibilitySegments,
             [&](const TimelineCursorVisibilitySegment& s) { return s.id == id; });
    // Leaves a selection of another segment in place; only one naming the deleted id is cleared.
    if (project.selectedCursorVisibilitySegmentID == id)
        project.selectedCursorVisibilitySegmentID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SplitCursorVisibilitySegment& payload) {
    TimelineProject& project = context.project;
    return splitCursorVisibilitySegment(project, payload);
}

}  // namespace zoom_and_cursor

}  // namespace vexelo
