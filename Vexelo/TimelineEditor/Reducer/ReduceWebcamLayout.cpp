/*
 * Edits the lane of segments that say where and how the webcam picture appears over time. The
 * reduce overloads at the end forward to helpers, which find a segment by id, change it through
 * the lane's own methods and re-sort after changes of time. New segments start from the look the
 * webcam has at that moment, so switching the lane on or adding a segment does not begin from an
 * arbitrary placement. An index into the lane holds only until the next insert or sort. Selecting
 * reports false, since it is no document change.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceWebcamLayoutCases.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// The wished length in seconds; a timeline shorter than this gives a shorter segment.
constexpr double addedSegmentLength = 5;
// The distance from the frame's edges handed to webcamCornerCenter when a corner has to be turned
// into a centre point.
constexpr double cornerMargin = 0.03;
constexpr double defaultTransitionDuration = 0.3;
// A split leaves at least this much on either side.
constexpr double splitClearance = 0.5;

// The look a new segment starts from: the webcam as it shows at t, placed where it sits.
struct WebcamLook {
    // The order of the fields matters: currentLook fills them by position, so swapping two of the
    // doubles would still compile and mix up their values.
    double positionX = 0;
    double positionY = 0;
    double size = 0;
    std::string shape;
    double cornerRadius = 0;
};

// Translates one corner enumeration into the other. There is no default label, so compilers that
// warn about unhandled enumerators can point here when a corner is added; the return at the end
// serves bottomRight and any value outside the list.
RecordingWebcamPosition recordingCorner(WebcamCorner corner) {
    switch (corner) {
        case WebcamCorner::bottomLeft:
            return RecordingWebcamPosition::bottomLeft;
        case WebcamCorner::topLeft:
            return RecordingWebcamPosition::topLeft;
        case WebcamCorner::topRight:
            return RecordingWebcamPosition::topRight;
        case WebcamCorner::bottomRight:
            break;
    }
    return RecordingWebcamPosition::bottomRight;
}

// Evaluates the webcam at t and resolves its placement to a centre point. The corner's centre is
// worked out from the evaluated size and the output's aspect ratio, and serves as the fallback:
// with a custom x of 0.5 and no custom y, the result is 0.5 across and the corner's own height.
WebcamLook currentLook(const TimelineProject& project, double t) {
    const WebcamCompositeState state = WebcamCompositeState::evaluate(project, std::nullopt, t);
    const CanvasPoint corner =
        webcamCornerCenter(recordingCorner(webcamCorner(state.position)), state.size,
                           project.outputAspectRatio(), cornerMargin);
    // Each coordinate of a custom centre counts on its own.
    return {state.customX.value_or(corner.x), state.customY.value_or(corner.y), state.size,
            state.shape, state.cornerRadius};
}

// Builds a visible, fully opaque segment that is not full frame, with a fresh id. The given
// transition is used at both ends, entering with direction right and leaving with direction left.
TimelineWebcamLayoutSegment newSegment(const WebcamLook& look, double start, double end,
                                       TimelineWebcamLayoutTransition transition) {
    TimelineWebcamLayoutSegment segment;
    segment.id = Uuid::random();
    segment.start = start;
    segment.end = end;
    segment.positionX = look.positionX;
    segment.positionY = look.positionY;
    segment.size = look.size;
    segment.shape = look.shape;
    segment.opacity = 1;
    segment.cornerRadius = look.cornerRadius;
    segment.isVisible = true;
    segment.isFullFrame = false;
    segment.transitionIn = transition;
    segment.transitionInDirection = TimelineWebcamLayoutSlideDirection::right;
    segment.transitionInDuration = defaultTransitionDuration;
    segment.transitionOut = transition;
    segment.transitionOutDirection = TimelineWebcamLayoutSlideDirection::left;
    segment.transitionOutDuration = defaultTransitionDuration;
    return segment;
}

// The track is ensured before it is revealed, so that there is one to show.
void showLayoutLane(TimelineProject& project) {
    ensureWebcamLayoutTrack(project);
    revealTrack(project, TimelineTrackKind::webcamLayout);
}

// The index of the segment, searched in the lane's arrays (ids are never re-timed).
std::optional<std::size_t> segmentWithID(const TimelineProject& project, const Uuid& id) {
    const std::size_t i = project.webcamLayoutSegments.indexOfStored(
        [&](const TimelineWebcamLayoutSegment& s) { return s.id == id; });
    // The lane answers with its size when nothing matches, which becomes an empty optional here.
    if (i == project.webcamLayoutSegments.size()) return std::nullopt;
    return i;
}

// Inserts the segment, restores the lane's order and selects it by the id saved before the move.
// Only the webcam selection is set; other kinds of selection are left alone.
void appendAndSelect(TimelineProject& project, TimelineWebcamLayoutSegment segment) {
    const Uuid id = segment.id;
    project.webcamLayoutSegments.insertByTime(std::move(segment));
    sortWebcamLayoutSegments(project);
    project.selectedWebcamLayoutSegmentID = id;
}

bool setWebcamLayoutEnabled(TimelineProject& project, bool enabled) {
    // Taken before the flag changes, because the evaluation reads the project: afterwards it would
    // no longer describe the webcam as it showed until now.
    const WebcamLook look = currentLook(project, project.playhead);
    project.webcamLayoutEnabled = enabled;
    if (!enabled) return true;
    showLayoutLane(project);
    // Segments kept from an earlier time on come back as they were.
    if (project.webcamLayoutSegments.empty()) {
        // The first segment spans the whole timeline and uses cuts, so switching the lane on adds
        // no animation.
        TimelineWebcamLayoutSegment first =
            newSegment(look, 0, project.duration, TimelineWebcamLayoutTransition::cut);
        project.selectedWebcamLayoutSegmentID = first.id;
        project.webcamLayoutSegments.push_back(std::move(first));
    }
    return true;
}

// Centres a segment on the requested time and slides it inwards at the timeline's ends. With a
// duration of 20, a request at 1 first gives 0 to 3.5 and is widened to 0 to 5; a request at 19
// gives 16.5 to 20 and becomes 15 to 20. On a timeline of 4 seconds the segment covers 0 to 4.
bool addWebcamLayoutSegment(TimelineProject& project, double at) {
    const double duration = project.duration;
    // A time that is not finite counts as 0. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow.
    const double t = std::isfinite(at) ? std::clamp(at, 0.0, std::max(duration, 0.0)) : 0.0;
    // Read before the new segment enters the lane, so the segment cannot influence the look it
    // copies.
    const WebcamLook look = currentLook(project, t);
    double start = std::max(0.0, t - addedSegmentLength / 2);
    double end = std::min(t + addedSegmentLength / 2, duration);
    if (end - start < addedSegmentLength) {
        if (start <= 0)
            end = std::min(addedSegmentLength, duration);
        else if (end >= duration)
            start = std::max(0.0, duration - addedSegmentLength);
    }
    showLayoutLane(project);
    appendAndSelect(project, newSegment(look, start, end, TimelineWebcamLayoutTransition::fade));
    return true;
}

bool setWebcamLayoutSegmentRange(TimelineProject& project,
                                 const Op::SetWebcamLayoutSegmentRange& r) {
    const std::optional<std::size_t> found = segmentWithID(project, r.id);
    if (!found) return false;
    // A copy, so the old range stays available for finding the neighbours.
    const TimelineWebcamLayoutSegment current = project.webcamLayoutSegments[*found];
    const double currentStart = current.start;
    const double currentEnd = current.end;

    std::optional<double> prev;
    std::optional<double> next;
    for (const TimelineWebcamLayoutSegment& other : project.webcamLayoutSegments) {
        // Neighbours are judged by the stored range, not the requested one. Touching counts: for a
        // segment from 4 to 8, one ending at exactly 4 is the previous neighbour, while one from 3
        // to 5 bounds nothing.
        if (other.id == r.id) continue;
        if (other.end <= currentStart) prev = std::max(prev.value_or(other.end), other.end);
        if (other.start >= currentEnd) next = std::min(next.value_or(other.start), other.start);
    }

    const double duration = project.duration;
    const double s = clampedTimelineTime(project, r.start);
    const double e = clampedTimelineTime(project, r.end);
    // The two requested ends may come in either order.
    const double lo = std::min(s, e);
    const double hi = std::max(s, e);
    double newStart = lo;
    double newEnd = hi;
    switch (r.mode) {
        case TimelineClipEditMode::move: {
            const double length = std::max(hi - lo, timelineMinimumRangeLength);
            // Keeps the length and slides the segment into the gap. With the previous neighbour
            // ending at 4, the next starting at 10 and a duration of 20, a request for 8 to 11
            // lands on 7 to 10, and one for 1 to 4 lands on 4 to 7.
            newStart =
                std::max(prev.value_or(0.0),
                         std::min({lo, next.value_or(duration) - length, duration - length}));
            newEnd = newStart + length;
            break;
        }
        case TimelineClipEditMode::trimStart:
            newStart = std::max(prev.value_or(0.0), std::min(lo, hi - timelineMinimumRangeLength));
            newEnd = hi;
            break;
        case TimelineClipEditMode::trimEnd:
            newStart = lo;
            newEnd =
                std::min(next.value_or(duration), std::max(hi, lo + timelineMinimumRangeLength));
            break;
    }
    // Both ends are written in one update, and the sort follows because it may make the index
    // stale.
    project.webcamLayoutSegments.update(*found, [&](TimelineWebcamLayoutSegment& segment) {
        segment.start = newStart;
        segment.end = newEnd;
    });
    sortWebcamLayoutSegments(project);
    return true;
}

// Selects a segment or, without an id, clears just the webcam selection and leaves the other kinds
// alone.
bool selectWebcamLayoutSegment(TimelineProject& project, const std::optional<Uuid>& id) {
    project.selectedWebcamLayoutSegmentID = id;
    if (!id) return false;
    // A clip transition and a visual asset stay selected beside the segment.
    project.selectedClipID.reset();
    project.selectedZoomSegmentID.reset();
    project.selectedPunch3DSegmentID.reset();
    project.selectedZoomKeyframeID.reset();
    project.selectedAnnotationID.reset();
    project.selectedSubtitleSegmentID.reset();
    project.selectedAutoEditSuggestionID.reset();
    project.selectedRedactionDetectionID.reset();
    project.selectedTextReplacementOverlayID.reset();
    project.selectedCursorVisibilitySegmentID.reset();
    project.selectedIDEEventSignature.reset();
    return false;
}

// The edited segment as given, except that a number that is not finite keeps the stored value.
TimelineWebcamLayoutSegment finiteSegment(TimelineWebcamLayoutSegment segment,
                                          const TimelineWebcamLayoutSegment& stored) {
    // Guards against NaN and infinity only; finite values pass through unchanged.
    auto keepFinite = [](double& value, double storedValue) {
        if (!std::isfinite(value)) value = storedValue;
    };
    keepFinite(segment.start, stored.start);
    keepFinite(segment.end, stored.end);
    keepFinite(segment.positionX, stored.positionX);
    keepFinite(segment.positionY, stored.positionY);
    keepFinite(segment.size, stored.size);
    keepFinite(segment.opacity, stored.opacity);
    keepFinite(segment.cornerRadius, stored.cornerRadius);
    keepFinite(segment.transitionInDuration, stored.transitionInDuration);
    keepFinite(segment.transitionOutDuration, stored.transitionOutDuration);
    return segment;
}

bool updateWebcamLayoutSegment(TimelineProject& project,
                               const TimelineWebcamLayoutSegment& segment) {
    const std::optional<std::size_t> found = segmentWithID(project, segment.id);
    if (!found) return false;
    // The stored segment is read for its fallback values before it is overwritten.
    project.webcamLayoutSegments.set(*found,
                                     finiteSegment(segment, project.webcamLayoutSegments[*found]));
    sortWebcamLayoutSegments(project);
    return true;
}

bool deleteWebcamLayoutSegment(TimelineProject& project, const Uuid& id) {
    erase_if(project.webcamLayoutSegments,
             [&](const TimelineWebcamLayoutSegment& s) { return s.id == id; });
    // Otherwise the selection would go on naming a segment that is gone.
    if (project.selectedWebcamLayoutSegmentID == id) project.selectedWebcamLayoutSegmentID.reset();
    return true;
}

bool duplicateWebcamLayoutSegment(TimelineProject& project, const Uuid& id) {
    const std::optional<std::size_t> found = segmentWithID(project, id);
    if (!found) return false;
    TimelineWebcamLayoutSegment copy = project.webcamLayoutSegments[*found];
    // A reversed range counts as length 0.
    const double length = std::max(0.0, copy.end - copy.start);
    copy.id = Uuid::random();
    // The copy follows directly on its source and is cut at the end of the timeline: duplicating 2
    // to 6 in a 9 second project gives 6 to 9.
    copy.start = copy.end;
    copy.end = std::min(copy.start + length, project.duration);
    appendAndSelect(project, std::move(copy));
    return true;
}

bool splitWebcamLayoutSegment(TimelineProject& project, const Uuid& id, double at) {
    const std::optional<std::size_t> found = segmentWithID(project, id);
    if (!found) return false;
    // Copied before the left part is shortened, so the right part keeps the original end along
    // with the look and transitions.
    TimelineWebcamLayoutSegment right = project.webcamLayoutSegments[*found];
    // Both comparisons are strict: a segment from 2 to 6 splits after 2.5 and before 5.5. Written
    // as a negation, the test also refuses NaN, for which every comparison is false.
    if (!(right.start + splitClearance < at && at < right.end - splitClearance)) return false;
    project.webcamLayoutSegments.update(*found,
                                        [&](TimelineWebcamLayoutSegment& left) { left.end = at; });
    // The left part keeps the original id, so the right one needs its own; it is also the part
    // that ends up selected.
    right.id = Uuid::random();
    right.start = at;
    appendAndSelect(project, std::move(right));
    return true;
}

}  // namespace

namespace webcam_layout {

bool reduce(TimelineEditContext& context, const Op::SetWebcamLayoutEnabled& payload) {
    TimelineProject& project = context.project;
    return setWebcamLayoutEnabled(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::AddWebcamLayoutSegment& payload) {
    TimelineProject& project = context.project;
    return addWebcamLayoutSegment(project, payload.at);
}

bool reduce(TimelineEditContext& context, const Op::SetWebcamLayoutSegmentRange& payload) {
    TimelineProject& project = context.project;
    return setWebcamLayoutSegmentRange(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::UpdateWebcamLayoutSegment& payload) {
    TimelineProject& project = context.project;
    return updateWebcamLayoutSegment(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectWebcamLayoutSegment& payload) {
    TimelineProject& project = context.project;
    return selectWebcamLayoutSegment(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteWebcamLayoutSegment& payload) {
    TimelineProject& project = context.project;
    return deleteWebcamLayoutSegment(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::DuplicateWebcamLayoutSegment& payload) {
    TimelineProject& project = context.project;
    return duplicateWebcamLayoutSegment(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::SplitWebcamLayoutSegment& p) {
    TimelineProject& project = context.project;
    return splitWebcamLayoutSegment(project, p.id, p.at);
}

}  // namespace webcam_layout

}  // namespace vexelo
