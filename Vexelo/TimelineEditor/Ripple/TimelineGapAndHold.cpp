/*
 * Opens time on a project's timeline, either as an empty gap or as a frame hold, a clip that
 * freezes one source frame. Both take a point and a length and run clips, timed events and range
 * lanes through the same shift, then sort the lanes. A frame hold also splits the clips across the
 * point before the shift, fills the opened span with the hold clip after it, and then updates
 * durations, out point, playhead and selection. It works on the project in place and puts a saved
 * copy back when the hold would overlap a clip of its own track.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"

namespace vexelo {

namespace {

// Lower limit of the divisor in sourceTimeAt, so a clip of zero or negative length cannot cause a
// division by zero.
constexpr double shortestClipLength = 0.0001;
constexpr double overlapTolerance = 0.0001;
constexpr double splitTolerance = 1e-6;
constexpr double outPointAtEndTolerance = 0.001;

// A time at or after the gap moves by its length. A time that is not a number stays.
struct GapShift {
    // With `at` 5 and `duration` 2, a point at 4.9 stays and a point at 5 becomes 7.
    double at;
    double duration;

    double point(double t) const { return t >= at ? t + duration : t; }
    bool movesPoint(double t) const { return t >= at; }

    // A range that ends by the gap stays, one that starts at or after it moves, one across it
    // stretches over it.
    template <class Item, class StartField, class EndField>
    void range(Item& item, StartField startField, EndField endField) const {
        // With a gap of 2 at 5, 3..5 stays, 5..8 becomes 7..10 and 3..8 becomes 3..10. The end is
        // tested first, so an empty range at 5..5 stays although a point at 5 would move.
        if (item.*endField <= at) return;
        if (item.*startField >= at) item.*startField += duration;
        item.*endField += duration;
    }
};

// Moves the `t` of every point item of a recorded lane; the lane's storage is shared on until an
// item actually moves.
// Moves the `t` of every point item of a recorded lane at or after the gap as one slice.
template <class T, class Timing>
void shiftPointLane(RecordedLane<T, Timing>& lane, const GapShift& shift) {
    lane.shiftFrom(shift.at, shift.duration);
}

template <class T>
void shiftPointLane(CowVector<T>& lane, const GapShift& shift) {
    for (auto& item : lane) item.t = shift.point(item.t);
}

template <class Lane, class StartField, class EndField>
void shiftRangeLane(Lane& lane, const GapShift& shift, StartField startField, EndField endField) {
    for (auto& item : lane) shift.range(item, startField, endField);
}

// Items that start after the gap move as whole slices; only those ending past it are read.
template <class T, class Timing, class StartField, class EndField>
void shiftRangeLane(RecordedLane<T, Timing>& lane, const GapShift& shift, StartField startField,
                    EndField endField) {
    // The slice begins after the items that start exactly at the gap, because an empty one among
    // them has to stay and so must be read. The search needs a sorted lane; in an unsorted one the
    // slice is empty and the items are tested one by one.
    const std::size_t tailFrom =
        lane.isSortedByTime() ? lane.upperBoundTime(shift.at) : lane.size();
    lane.rewrite(
        tailFrom, LaneTimeMap{1, shift.duration},
        [&](const T& stored, const LaneTimeMap& map) {
            // Written as a negation so that an end that is not a number is handled as in
            // GapShift::range, which does not return early for it either.
            return !(map(stored.*endField) <= shift.at);
        },
        [&](T item, std::vector<T>& out) {
            shift.range(item, startField, endField);
            out.push_back(std::move(item));
        });
}

// The clip's source time at timeline time `time`, by its share of the clip's length.
double sourceTimeAt(const TimelineTrackClip& clip, double time) {
    // A clip at 10..20 with source 0..5 gives 2 at time 14: the fraction is 0.4. Times outside the
    // clip give its first or last source time, and a hold, whose source start and end are equal,
    // gives its one frame for any time.
    const double length = clip.end - clip.start;
    const double divisor = length >= 0 ? std::max(length, shortestClipLength) : shortestClipLength;
    double fraction = (time - clip.start) / divisor;
    // The negated test also turns a fraction that is not a number into 0.
    if (!(fraction > 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    return clip.sourceStart + std::max(0.0, clip.sourceEnd - clip.sourceStart) * fraction;
}

template <class Lane>
void stableSortByStart(Lane& lane) {
    std::stable_sort(lane.begin(), lane.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
}

// The range lanes other than the privacy lanes, which keep their own time rules.
void shiftEditableRangeLanes(TimelineProject& p, const GapShift& shift) {
    shiftRangeLane(p.cursorVisibilitySegments, shift, &TimelineCursorVisibilitySegment::start,
                   &TimelineCursorVisibilitySegment::end);
    shiftRangeLane(p.annotations, shift, &TimelineAnnotation::startTime,
                   &TimelineAnnotation::endTime);
    shiftRangeLane(p.visualAssets, shift, &TimelineVisualAsset::startTime,
                   &TimelineVisualAsset::endTime);
    shiftRangeLane(p.subtitleSegments, shift, &TimelineSubtitleSegment::start,
                   &TimelineSubtitleSegment::end);
    shiftRangeLane(p.transcriptWords, shift, &TimelineTranscriptWord::start,
                   &TimelineTranscriptWord::end);
    shiftRangeLane(p.autoEditSuggestions, shift, &TimelineAutoEditSuggestion::start,
                   &TimelineAutoEditSuggestion::end);
    // A segment moves whole, unread, when it and its camera targets lie on one side of the gap.
    p.zoomSegments.mapEach(
        [&](const TimelineZoomSegment& stored,
            const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
            const auto& path = stored.cameraPath;
            // Strictly before, because a target exactly at the gap follows the point rule and
            // moves. A segment 3..5 with a target at 5 and a gap at 5 therefore goes to the
            // rewrite below: its range stays, its target moves. An empty path passes both tests.
            auto targetsBefore = [&] {
                return std::all_of(path.begin(), path.end(),
                                   [&](const auto& target) { return at(target.t) < shift.at; });
            };
            auto targetsAfter = [&] {
                return std::all_of(path.begin(), path.end(),
                                   [&](const auto& target) { return at(target.t) >= shift.at; });
            };
            if (at(stored.end) <= shift.at && targetsBefore()) return LaneTimeMap{};
            if (at(stored.start) >= shift.at && targetsAfter())
                return LaneTimeMap{1, shift.duration};
            // No single time map fits this segment, so its range and its targets are moved
            // separately below.
            return std::nullopt;
        },
        [&](TimelineZoomSegment segment) -> std::optional<TimelineZoomSegment> {
            shift.range(segment, &TimelineZoomSegment::start, &TimelineZoomSegment::end);
            for (auto& target : segment.cameraPath) target.t = shift.point(target.t);
            return segment;
        });
    shiftRangeLane(p.punch3DSegments, shift, &TimelinePunch3DSegment::start,
                   &TimelinePunch3DSegment::end);
    shiftRangeLane(p.webcamLayoutSegments, shift, &TimelineWebcamLayoutSegment::start,
                   &TimelineWebcamLayoutSegment::end);
}

void sortLanesAfterGap(TimelineProject& project) {
    sortTrackClips(project);
    sortZoomKeyframes(project);
    sortZoomSegments(project);
    sortPunch3DSegments(project);
    sortAnnotations(project);
    sortVisualAssets(project);
    sortSubtitleSegments(project);
    sortWebcamLayoutSegments(project);
    sortCursorVisibilitySegments(project);
    sortTranscriptWords(project);
    stableSortByStart(project.autoEditSuggestions);
    sortByStartIfNeeded(project.redactionDetections);
    sortByStartIfNeeded(project.textReplacementOverlays);
}

}  // namespace

// ---- Gap insertion -----------------------------------------------------------------------

void shiftClipsForGap(TimelineProject& project, double at, double duration) {
    // A clip that starts before `at` stays whole even when it runs past it. insertFrameHold
    // therefore splits first, so that a clip 2..8 held at 5 becomes 2..5 and 5..8 and only the
    // second part moves.
    for (auto& clip : project.trackClips) {
        if (clip.start >= at) {
            clip.start += duration;
            clip.end += duration;
        }
    }
}

void shiftTimedEventsForGap(TimelineProject& project, double at, double duration) {
    const GapShift shift{at, duration};
    TimelineProject& p = project;
    shiftPointLane(p.zoomKeyframes, shift);
    shiftPointLane(p.activityPoints, shift);
    shiftPointLane(p.webcamPresentationSegments, shift);
    shiftPointLane(p.webcamStyleKeyframes, shift);
    shiftPointLane(p.keystrokeEvents, shift);
    shiftPointLane(p.contextEvents, shift);
    // Editor events keep every field: rebuilding them from their editor snapshot would strip the
    // file and lines of every event whose snapshot is incomplete.
    shiftPointLane(p.ideEvents, shift);

    // A browser event without a time counts as at the start.
    const auto& browser = p.browserEvents.elements();
    // The events are read first and opened for change only when one moves or lacks a time. An
    // event without a time leaves here with one: 0, or `duration` when the gap is at or before 0.
    if (std::any_of(browser.begin(), browser.end(),
                    [&](const auto& e) { return !e.t || shift.movesPoint(*e.t); })) {
        for (auto& event : p.browserEvents.mutableElements())
            event.t = shift.point(event.t.value_or(0.0));
    }

    shiftPointLane(p.cursorSamples, shift);
    shiftPointLane(p.clickEvents, shift);
    shiftPointLane(p.scrollEvents, shift);
    p.chapters.shiftFrom(shift.at, shift.duration);

    // `t` and `endT` each follow the point rule, so a span across the gap stretches over it.
    if (std::any_of(p.agentEvents.begin(), p.agentEvents.end(), [&](const auto& e) {
            return shift.movesPoint(e.t) || (e.endT && shift.movesPoint(*e.endT));
        })) {
        // Unlike the range lanes, an end exactly at the gap moves: with a gap of 2 at 5, an event
        // 4..5 becomes 4..7. An event without an end keeps none.
        std::vector<AgentSessionEvent> events = p.agentEvents.toVector();
        for (auto& event : events) {
            event.t = shift.point(event.t);
            if (event.endT) event.endT = shift.point(*event.endT);
        }
        p.agentEvents.assign(std::move(events));
    }
}

// For an empty gap only; a frame hold shifts the editable lanes itself and gives the privacy lanes
// their own hold rule.
void shiftRangeLanesForGap(TimelineProject& project, double at, double duration) {
    shiftEditableRangeLanes(project, GapShift{at, duration});
    insertTimeInPrivacyLanes(project, at, duration);
}

// Sorting comes last, once every lane has its new times. Duration, out point and playhead are not
// set here; insertFrameHold does that for its own case.
void rippleInsertGap(TimelineProject& project, double at, double duration) {
    shiftClipsForGap(project, at, duration);
    shiftTimedEventsForGap(project, at, duration);
    shiftRangeLanesForGap(project, at, duration);
    sortLanesAfterGap(project);
}

// ---- Frame holds -------------------------------------------------------------------------

bool splitClipForHold(TimelineProject& project, const Uuid& id, double time) {
    auto& clips = project.trackClips;
    auto found =
        std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == id; });
    if (found == clips.end()) return false;
    // Both parts must keep the minimum length, with a small slack for rounding. The negated form
    // also refuses a time that is not a number.
    if (!(time >= found->start + timelineMinimumRangeLength - splitTolerance &&
          time <= found->end - timelineMinimumRangeLength + splitTolerance))
        return false;

    // Read before the clip is trimmed, since the result depends on its full length. A clip 0..10
    // with source 0..20 split at 4 becomes 0..4 with source 0..8 and 4..10 with source 8..20.
    const double sourceSplit = sourceTimeAt(*found, time);
    TimelineTrackClip right = *found;
    // The left part keeps the old id, so whatever refers to the clip by id now means the left
    // part.
    right.id = Uuid::random();
    right.start = time;
    right.sourceStart = sourceSplit;
    found->end = time;
    found->sourceEnd = sourceSplit;
    // The insertion may invalidate `found`, so it comes after the last use of it.
    clips.insert(found + 1, std::move(right));
    return true;
}

void splitClipsForHold(TimelineProject& project, double time) {
    // The ids are collected first because each split inserts into the clip list, which must not
    // happen while it is being walked. Clips of all tracks are split; one that merely starts or
    // ends at `time` is not.
    std::vector<Uuid> spanning;
    for (const auto& clip : project.trackClips)
        if (clip.start < time && time < clip.end) spanning.push_back(clip.id);
    for (const auto& id : spanning) splitClipForHold(project, id, time);
}

bool insertFrameHold(TimelineProject& project, const std::string& trackID, double at,
                     double duration) {
    if (!(std::isfinite(duration) && duration > 0)) return false;
    auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                              [&](const auto& t) { return t.id == trackID; });
    if (track == project.tracks.end() || track->kind != TimelineTrackKind::screencast) return false;

    // Clamped to the project; a time that is not finite counts as the start.
    const double time = std::isfinite(at) ? std::min(std::max(at, 0.0), project.duration) : 0.0;
    auto held =
        std::find_if(project.trackClips.begin(), project.trackClips.end(), [&](const auto& c) {
            // Both ends count, so where two clips meet the one earlier in the list is held.
            // Existing holds are passed over.
            return c.trackID == trackID && !c.isHold && c.start <= time && time <= c.end;
        });
    if (held == project.trackClips.end()) return false;
    // A copy, because the splits below trim the clip and can move the list's storage.
    const TimelineTrackClip heldClip = *held;

    const double holdDuration = std::max(duration, timelineMinimumRangeLength);
    const double heldLength = heldClip.end - heldClip.start;
    // A clip of 0.16 or longer is held far enough inside for both parts to pass the length test in
    // splitClipForHold. A shorter one is held at its start, so it needs no split and moves behind
    // the hold as a whole.
    const double holdPoint =
        heldLength >= 0.16 ? std::min(std::max(time, heldClip.start + timelineMinimumRangeLength),
                                      heldClip.end - timelineMinimumRangeLength)
                           : heldClip.start;
    const double sourceTime = sourceTimeAt(heldClip, holdPoint);

    const double oldDuration = project.duration;
    const double oldOutPoint = project.outPoint;
    const double oldPlayhead = project.playhead;
    // Taken before the first change, so that the overlap test below can undo everything at once.
    const TimelineProject saved = project;

    // Everything from the hold point on moves later by the hold; the privacy items that show
    // the held frame stretch over the hold instead, so the frozen frame stays covered.
    splitClipsForHold(project, holdPoint);
    shiftClipsForGap(project, holdPoint, holdDuration);
    shiftTimedEventsForGap(project, holdPoint, holdDuration);
    shiftEditableRangeLanes(project, GapShift{holdPoint, holdDuration});
    holdFrameInPrivacyLanes(project, holdPoint, holdDuration);
    sortLanesAfterGap(project);

    // Added only after the shift: it starts at the hold point and would otherwise be moved along
    // with the rest.
    TimelineTrackClip hold;
    hold.id = Uuid::random();
    hold.trackID = trackID;
    hold.start = holdPoint;
    hold.end = holdPoint + holdDuration;
    hold.sourceStart = sourceTime;
    // Equal source times make the clip show one frame for its whole length.
    hold.sourceEnd = sourceTime;
    hold.speed = 1;
    hold.isHold = true;
    hold.mediaRelativePath = heldClip.mediaRelativePath;
    hold.sourceIdentifier = heldClip.sourceIdentifier;
    hold.sourceLabel = heldClip.sourceLabel;
    project.trackClips.push_back(hold);
    sortTrackClips(project);

    // A clip that was too close to its edge to be split stays in place and can still reach into
    // the hold; on this track that cancels the insertion. Neighbours may overlap by up to the
    // tolerance.
    const bool overlaps =
        std::any_of(project.trackClips.begin(), project.trackClips.end(), [&](const auto& clip) {
            return clip.id != hold.id && clip.trackID == trackID &&
                   holdPoint < clip.end - overlapTolerance &&
                   clip.start < holdPoint + holdDuration - overlapTolerance;
        });
    if (overlaps) {
        project = saved;
        return false;
    }

    double latestClipEnd = oldDuration;
    if (!project.trackClips.empty()) {
        latestClipEnd = project.trackClips.front().end;
        for (const auto& clip : project.trackClips)
            latestClipEnd = std::max(latestClipEnd, clip.end);
    }
    // The source duration can only grow here.
    project.sourceDuration =
        std::max({project.sourceDuration, oldDuration + holdDuration, latestClipEnd});
    // With a hold of 2 at 5, an out point at 8 becomes 10, one at 5 becomes 7 and one at 4 stays.
    // The playhead follows the same rule.
    if (holdPoint <= oldOutPoint) project.outPoint = oldOutPoint + holdDuration;
    if (holdPoint <= oldPlayhead) project.playhead = oldPlayhead + holdDuration;
    refreshProjectDuration(project);
    // An out point that sat at the old end follows the new end. This needs the refreshed duration,
    // so it comes after the refresh and overrides the shift above.
    if (std::abs(oldOutPoint - oldDuration) < outPointAtEndTolerance)
        project.outPoint = project.duration;
    project.playhead = std::min(project.playhead, project.duration);
    project.selectedClipID = hold.id;
    return true;
}

}  // namespace vexelo
