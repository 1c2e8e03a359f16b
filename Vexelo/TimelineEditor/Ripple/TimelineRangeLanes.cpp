/*
 * Applies two kinds of edit to the timed items of a project: cutting out a time range and moving
 * one span of time onto another. Each edit is captured once in a Cut or Move value, which decides
 * for a single time or a range whether it stays, shifts or goes. Lane helpers carry that decision
 * through recorded events, editable items, webcam items and suggestions, item by item or by whole
 * slices. Where a lane is sorted, that happens after its own retiming, and the zoom selection is
 * checked last because it depends on which segments survived.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

// Slack for comparing range edges in moves and zoom splits: an overlap of no more than this counts
// as touching, so rounding at a shared edge does not pull a neighbour into the edit. A move over
// no more than this distance is ignored. Cut compares exactly and does not use it.
constexpr double spanTolerance = 0.0001;
// The limit is exclusive: a segment of exactly this length stays.
constexpr double shortestZoomSegment = 0.25;

// What a cut does to one time (none: dropped) and to one range.
struct Cut {
    // The cut covers start up to, but not including, end. Every caller rejects end <= start before
    // building one, so length() is above zero.
    double start;
    double end;
    bool ripple;

    double length() const { return end - start; }

    // The end lies outside the cut, so with ripple it lands on the cut's start. For a cut of 4 to
    // 6, times 4 and 5 are dropped, 6 becomes 4 and 9 becomes 7; without ripple 6 and 9 stay as
    // they are.
    std::optional<double> point(double t) const {
        if (start <= t && t < end) return std::nullopt;
        if (ripple && t >= end) return t - length();
        return t;
    }

    // Without ripple a range is never shortened: one that overlaps the cut at all goes whole, and
    // one that only touches an edge stays. With ripple the part outside the cut survives.
    std::optional<std::pair<double, double>> range(double s, double e) const {
        if (!ripple) {
            if (e <= start || s >= end) return std::pair{s, e};
            return std::nullopt;
        }
        if (e <= start) return std::pair{s, e};
        if (s >= end) return std::pair{s - length(), e - length()};
        // From here on the range overlaps the cut. With a cut of 4 to 6, the range 3 to 5 becomes
        // 3 to 4, 5 to 8 becomes 4 to 6, 3 to 8 becomes 3 to 6, and 4 to 6 is dropped.
        double newStart = s;
        if (s >= start) {
            if (e <= end) return std::nullopt;
            newStart = start;
        }
        double newEnd = e > end ? e - length() : start;
        if (newEnd <= newStart) return std::nullopt;
        return std::pair{newStart, newEnd};
    }
};

// What a move does: the items of the old span move, those already in the destination go.
struct Move {
    double fromStart;
    double fromEnd;
    double toStart;
    double toEnd;
    // The project's duration when the move was built; moved times are limited to it.
    double duration;

    double delta() const { return toStart - fromStart; }

    // Every value that is not finite becomes 0, positive infinity included; it does not become the
    // duration.
    double clamped(double x) const {
        if (!std::isfinite(x) || x <= 0) return 0;
        return x > duration ? duration : x;
    }

    enum class Fate { stays, moves, dropped };

    // The old span is tested first because the two spans may overlap, and a point in both must
    // travel with its frames. Moving 2 to 6 onto 4 to 8, time 5 moves to 7, while an item already
    // at 7 is dropped.
    Fate point(double t) const {
        if (fromStart <= t && t < fromEnd) return Fate::moves;
        if (toStart <= t && t < toEnd) return Fate::dropped;
        return Fate::stays;
    }

    // A range goes with the old span when it overlaps it by more than the tolerance, parts
    // outside the span included.
    Fate range(double s, double e) const {
        // The order matters as in point(). Moving 2 to 4 onto 6 to 8, the range 3 to 5 moves whole
        // to 7 to 9, the range 5 to 6.5 is dropped because it reaches into the destination, and 4
        // to 6 stays because it only touches both spans.
        if (e > fromStart + spanTolerance && s < fromEnd - spanTolerance) return Fate::moves;
        if (e > toStart + spanTolerance && s < toEnd - spanTolerance) return Fate::dropped;
        return Fate::stays;
    }
};

// What becomes of one item of a lane: dropped, replaced, or (neither) left as it is.
template <class T>
struct Outcome {
    bool dropped = false;
    std::optional<T> replacement;

    static Outcome drop() { return {true, std::nullopt}; }
    static Outcome keep() { return {}; }
    static Outcome replace(T item) { return {false, std::move(item)}; }
};

// Rebuilds a lane aside and writes it back only when some item changed, so an untouched lane
// keeps its storage.
template <class T, class Items, class Target, class Fn>
bool rebuildItems(const Items& items, Target& target, Fn fn) {
    // Stays empty until the first item that is dropped or replaced. At that point the items before
    // it are copied in, and from then on kept items are appended too. If the third of five items
    // is the first to change, the first two are copied and the loop continues from the
    // replacement.
    std::optional<std::vector<T>> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // decltype(auto) takes whatever the container's index operator returns, a reference or a
        // value, without forcing a copy of a reference.
        decltype(auto) item = items[i];
        Outcome<T> outcome = fn(item);
        if (!outcome.dropped && !outcome.replacement) {
            if (out) out->push_back(item);
            continue;
        }
        if (!out) {
            out.emplace();
            out->reserve(items.size());
            out->insert(out->end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (outcome.replacement) out->push_back(std::move(*outcome.replacement));
    }
    if (!out) return false;
    target = std::move(*out);
    return true;
}

// The lane is both source and target. It is read as const, and the only non-const use is the final
// assignment, which happens after the loop has finished reading.
template <class T, class Fn>
bool rebuildLane(CowVector<T>& lane, Fn fn) {
    return rebuildItems<T>(std::as_const(lane), lane, fn);
}

// Item by item, for edits that are not one time map per range (moves clamp to the project).
template <class T, class Timing, class Fn>
bool rebuildLane(RecordedLane<T, Timing>& lane, Fn fn) {
    // The result is built in a separate vector and assigned only after a change was found, so a
    // lane no item of which changes is not reassigned.
    std::vector<T> out;
    if (!rebuildItems<T>(lane, out, fn)) return false;
    lane.assign(std::move(out));
    return true;
}

// A cut of a recorded lane of points re-times and drops whole slices.
template <class T, class Timing>
bool cutLane(RecordedLane<T, Timing>& lane, const Cut& cut) {
    if (cut.ripple) return lane.eraseTimeRange(cut.start, cut.end);
    return lane.removeTimeRange(cut.start, cut.end);
}

// A point item (`t`) under a cut.
template <class T>
Outcome<T> cutPointItem(const Cut& cut, const T& item) {
    auto t = cut.point(item.t);
    if (!t) return Outcome<T>::drop();
    // An unmoved time must be reported as kept and not as an equal replacement; otherwise
    // rebuildItems would rewrite the lane and the edit would report a change.
    if (*t == item.t) return Outcome<T>::keep();
    T moved = item;
    moved.t = *t;
    return Outcome<T>::replace(std::move(moved));
}

// A range item under a cut, through accessors for its two times.
template <class T, class Start, class End>
Outcome<T> cutRangeItem(const Cut& cut, const T& item, Start start, End end) {
    auto r = cut.range(item.*start, item.*end);
    if (!r) return Outcome<T>::drop();
    if (r->first == item.*start && r->second == item.*end) return Outcome<T>::keep();
    T moved = item;
    moved.*start = r->first;
    moved.*end = r->second;
    return Outcome<T>::replace(std::move(moved));
}

// Only `t` is shifted. The result is limited to the project, so with a duration of 10 an item at 7
// moved by 5 ends at 10.
template <class T>
Outcome<T> movePointItem(const Move& move, const T& item) {
    switch (move.point(item.t)) {
        case Move::Fate::dropped:
            return Outcome<T>::drop();
        case Move::Fate::stays:
            return Outcome<T>::keep();
        case Move::Fate::moves:
            break;
    }
    T moved = item;
    moved.t = move.clamped(item.t + move.delta());
    if (moved.t == item.t) return Outcome<T>::keep();
    return Outcome<T>::replace(std::move(moved));
}

// The two ends are limited separately, so a range that would pass the project's end is shortened:
// with a duration of 10, the range 3 to 5 moved by 6 becomes 9 to 10.
template <class T, class Start, class End>
Outcome<T> moveRangeItem(const Move& move, const T& item, Start start, End end) {
    switch (move.range(item.*start, item.*end)) {
        case Move::Fate::dropped:
            return Outcome<T>::drop();
        case Move::Fate::stays:
            return Outcome<T>::keep();
        case Move::Fate::moves:
            break;
    }
    T moved = item;
    moved.*start = move.clamped(item.*start + move.delta());
    moved.*end = move.clamped(item.*end + move.delta());
    if (moved.*start == item.*start && moved.*end == item.*end) return Outcome<T>::keep();
    return Outcome<T>::replace(std::move(moved));
}

// For a piece-table lane: an item whose range the move leaves where it is stays in its slice
// unread; every other item is read and rebuilt.
template <class T>
auto staysInPlace(const Move& move, double T::*start, double T::*end) {
    // The identity map tells the lane to leave the item as it is, and no map sends it to the
    // rebuilding function. `at` turns the stored times into timeline times, which the move is
    // expressed in. `move` is captured by reference, so it must outlive the returned function.
    return
        [&move, start, end](const T& stored, const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
            if (move.range(at(stored.*start), at(stored.*end)) == Move::Fate::stays)
                return LaneTimeMap{};
            return std::nullopt;
        };
}

// An end equal to or before the start does not make a range; such an event is handled as a point
// by its `t`. Callers dereference endT only after this has returned true.
bool isAgentRange(const AgentSessionEvent& e) {
    return e.endT && *e.endT > e.t;
}

// Same rule as Move::clamped, but against the duration the project has at the time of the call.
double clampedToProject(const TimelineProject& project, double x) {
    if (!std::isfinite(x) || x <= 0) return 0;
    return x > project.duration ? project.duration : x;
}

// The camera targets kept with a segment now over start…end, their times moved by `time`
// (none: the target goes); ends included.
template <class TimeFn>
std::vector<TimelineZoomCameraPathTarget> followingCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& path, double start, double end, TimeFn time) {
    std::vector<TimelineZoomCameraPathTarget> out;
    for (const auto& target : path) {
        std::optional<double> t = time(target.t);
        // The test uses the new time against the new range, so start and end must already be in
        // the timeline the edit produces. Both ends count as inside, which keeps a target placed
        // exactly on the segment's last moment.
        if (!t || !(start <= *t && *t <= end)) continue;
        TimelineZoomCameraPathTarget moved = target;
        moved.t = *t;
        out.push_back(std::move(moved));
    }
    return out;
}

// A segment that keeps its id over new times keeps its look, and its camera targets follow the
// frames they frame. (A fresh piece, with a new id, starts from zoomSegmentPiece.)
template <class TimeFn>
TimelineZoomSegment followingZoomSegment(const TimelineProject& project,
                                         const TimelineZoomSegment& segment, double start,
                                         double end, TimeFn time) {
    // Copying the whole segment first is what preserves its id, ramp, curve and transition
    // override; only the times and the camera path are replaced.
    TimelineZoomSegment out = segment;
    out.start = clampedToProject(project, start);
    out.end = clampedToProject(project, end);
    out.cameraPath = followingCameraPath(segment.cameraPath, start, end, time);
    return out;
}

// The agent events under a cut: the events after it move as whole slices and only those that
// reach into it are read. An event whose end is not after its start is a point whose end stays;
// a lane holding one is edited item by item.
bool cutAgentEvents(AgentEventLane& lane, const Cut& cut) {
    // Looks for events with an end that is not after their start. Under a ripple cut these shift
    // `t` alone: for a cut of 4 to 6, an event with `t` 7 and end 5 becomes `t` 5 and end 5,
    // whereas shifting its whole slice would turn the end into 3.
    const bool pointsWithEnds = lane.indexOfStored([](const AgentSessionEvent& e) {
        return e.endT && !isAgentRange(e);
    }) < lane.size();
    // Events from this index on start at or after the cut's end, so a single map fits them all.
    // The search for it needs a lane in time order; when that or the uniform shift does not hold,
    // the index is the lane's size and no tail is treated as a slice.
    const std::size_t tailFrom = lane.isSortedByTime() && !(cut.ripple && pointsWithEnds)
                                     ? lane.lowerBoundTime(cut.end)
                                     : lane.size();
    auto outcome = [&](const AgentSessionEvent& e) {
        if (!isAgentRange(e)) return cutPointItem(cut, e);
        using O = Outcome<AgentSessionEvent>;
        auto r = cut.range(e.t, *e.endT);
        if (!r) return O::drop();
        if (r->first == e.t && r->second == *e.endT) return O::keep();
        AgentSessionEvent moved = e;
        moved.t = r->first;
        moved.endT = r->second;
        return O::replace(std::move(moved));
    };
    return lane.rewrite(
        tailFrom, cut.ripple ? LaneTimeMap{1, -cut.length()} : LaneTimeMap{},
        [&](const AgentSessionEvent& stored, const LaneTimeMap& map) {
            // Times only: the same judgement as `outcome`, without copying the event.
            const double t = map(stored.t);
            // The range test is repeated on the mapped times, in the same way as isAgentRange,
            // because the event itself has not been read here. This must stay in step with
            // `outcome`.
            if (stored.endT && map(*stored.endT) > t) {
                const double e = map(*stored.endT);
                auto r = cut.range(t, e);
                return !r || r->first != t || r->second != e;
            }
            auto moved = cut.point(t);
            return !moved || *moved != t;
        },
        [&](AgentSessionEvent e, std::vector<AgentSessionEvent>& out) {
            // An event is written out only if `outcome` replaces it; a kept one would add nothing.
            // The predicate above must therefore pick exactly the events that `outcome` drops or
            // replaces.
            Outcome<AgentSessionEvent> o = outcome(e);
            if (o.replacement) out.push_back(std::move(*o.replacement));
        });
}

// Item by item through `fn` (as rebuildLane), but an item for which `moves(stored, map)` gives a
// map moves by it without being read: `moves` gives one only where `fn` would move each of the
// item's times by it.
template <class T, class Timing, class Moves, class Fn>
bool rebuildLane(RecordedLane<T, Timing>& lane, Moves moves, Fn fn) {
    // An empty result means different things in the two functions: from `moves` it asks for the
    // item to be read and passed to `fn`, from the second function it removes the item.
    return lane.mapEach(moves, [&](const T& item) -> std::optional<T> {
        Outcome<T> outcome = fn(item);
        if (outcome.dropped) return std::nullopt;
        if (outcome.replacement) return std::move(outcome.replacement);
        // A kept item has to be returned as it is, since an empty result would drop it.
        return item;
    });
}

// Whether the segment keeps its camera targets as they are when its times and theirs go through
// `map`, within the project and inside its new range, as followingZoomSegment keeps them with
// `time`.
template <class TimeFn>
bool zoomSegmentMovesWhole(const TimelineProject& project, const TimelineZoomSegment& stored,
                           const LaneTimeMap& at, const LaneTimeMap& map, TimeFn time) {
    // If limiting to the project would alter either end, one map cannot describe the change and
    // the segment has to be rebuilt.
    const double start = map(at(stored.start)), end = map(at(stored.end));
    if (clampedToProject(project, start) != start || clampedToProject(project, end) != end)
        return false;
    // Each target must land where the segment's map puts it and inside the new range. With a cut
    // of 4 to 6 and a segment of 7 to 9, a target at 8 goes to 6 either way; a stray target at 3
    // stays at 3 under the cut but would go to 1 with the map, so the segment is read and that
    // target removed. An empty path passes.
    return std::all_of(stored.cameraPath.begin(), stored.cameraPath.end(), [&](const auto& target) {
        const std::optional<double> t = time(at(target.t));
        return t && *t == map(at(target.t)) && start <= *t && *t <= end;
    });
}

// The map a cut moves a range by when it moves it whole: none for one it drops or shortens, or
// one whose times are not in order.
std::optional<LaneTimeMap> wholeRangeMap(const Cut& cut, double start, double end) {
    // Written as a negation so that a NaN in either time is refused as well.
    if (!(start <= end)) return std::nullopt;
    // These two tests match the edges in Cut::range, so a range that only touches the cut is moved
    // or kept whole and one that overlaps it is left to the item function.
    if (end <= cut.start) return LaneTimeMap{};
    if (start >= cut.end) return cut.ripple ? LaneTimeMap{1, -cut.length()} : LaneTimeMap{};
    return std::nullopt;
}

// A lane of ranges through `cut`: a range the cut does not reach moves whole without being read.
template <class T, class Timing>
bool cutRangeLane(RecordedLane<T, Timing>& lane, const Cut& cut, double T::*start, double T::*end) {
    // The first function settles the ranges outside the cut with a map, and cutRangeItem then
    // handles those that overlap it or have times out of order.
    return rebuildLane(
        lane,
        [&](const T& stored, const LaneTimeMap& at) {
            return wholeRangeMap(cut, at(stored.*start), at(stored.*end));
        },
        [&](const T& item) { return cutRangeItem(cut, item, start, end); });
}

// Goes over the whole lane and not just the segments an edit touched. Both functions use the same
// limit, so a segment without a map is the one the second function drops.
bool dropShortZoomSegments(TimelineProject& project) {
    return rebuildLane(
        project.zoomSegments,
        [](const TimelineZoomSegment& stored, const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
            if (at(stored.end) - at(stored.start) < shortestZoomSegment) return std::nullopt;
            return LaneTimeMap{};
        },
        [](const TimelineZoomSegment& s) {
            return s.end - s.start < shortestZoomSegment ? Outcome<TimelineZoomSegment>::drop()
                                                         : Outcome<TimelineZoomSegment>::keep();
        });
}

}  // namespace

// Point lanes, cursor visibility ranges and browser events all go through the same Cut, so they
// stay aligned with each other. The negated test also rejects NaN, for which nothing changes.
bool removeRecordedEvents(TimelineProject& project, bool ripple, double start, double end) {
    if (!(end > start)) return false;
    const Cut cut{start, end, ripple};
    TimelineProject& p = project;
    // Editor events move with every field kept: rebuilding them through the editor snapshot
    // would strip the file and lines of every event whose snapshot is incomplete.
    bool changed = forEachRecordedPointLane(p, [&](auto& lane) { return cutLane(lane, cut); });
    // The call stands before `|| changed` here and below on purpose: with the operands swapped, an
    // earlier change would short-circuit the expression and the lane would not be edited.
    changed = cutRangeLane(p.cursorVisibilitySegments, cut, &TimelineCursorVisibilitySegment::start,
                           &TimelineCursorVisibilitySegment::end) ||
              changed;
    changed = sortCursorVisibilitySegments(p) || changed;
    changed =
        retimeBrowserEvents(p.browserEvents, [&](double t) { return cut.point(t); }) || changed;
    return changed;
}

// Events of the old span travel to the new one, and those already at the destination are removed.
// The destination's length is taken as given and need not equal the old span's.
bool moveRecordedEvents(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                        double toEnd) {
    if (!(std::abs(toStart - fromStart) > spanTolerance && fromEnd > fromStart && toEnd > toStart))
        return false;
    TimelineProject& p = project;
    const Move move{fromStart, fromEnd, toStart, toEnd, p.duration};
    auto point = [&](const auto& item) { return movePointItem(move, item); };
    bool changed =
        forEachRecordedPointLane(p, [&](auto& lane) { return rebuildLane(lane, point); });
    changed = rebuildLane(p.cursorVisibilitySegments,
                          staysInPlace(move, &TimelineCursorVisibilitySegment::start,
                                       &TimelineCursorVisibilitySegment::end),
                          [&](const TimelineCursorVisibilitySegment& s) {
                              return moveRangeItem(move, s, &TimelineCursorVisibilitySegment::start,
                                                   &TimelineCursorVisibilitySegment::end);
                          }) ||
              changed;
    changed = sortCursorVisibilitySegments(p) || changed;
    // A move can carry events past later ones.
    changed =
        forEachRecordedPointLane(p, [](auto& lane) { return sortByTimeIfNeeded(lane); }) || changed;
    // Follows the same three cases as movePointItem, expressed as a time function because these
    // events are retimed by time alone: no value drops the event.
    changed = retimeBrowserEvents(p.browserEvents,
                                  [&](double t) -> std::optional<double> {
                                      switch (move.point(t)) {
                                          case Move::Fate::dropped:
                                              return std::nullopt;
                                          case Move::Fate::stays:
                                              return t;
                                          case Move::Fate::moves:
                                              break;
                                      }
                                      return move.clamped(t + move.delta());
                                  }) ||
              changed;
    return changed;
}

// Without an id the piece keeps the source's id. The camera targets keep their times, and those
// outside the piece are left out.
TimelineZoomSegment zoomSegmentPiece(const TimelineProject& project,
                                     const TimelineZoomSegment& source,
                                     const std::optional<Uuid>& id, double start, double end) {
    TimelineZoomSegment piece = source;
    piece.id = id.value_or(source.id);
    piece.start = clampedToProject(project, start);
    piece.end = clampedToProject(project, end);
    // A piece begins and ends in the middle of the source, so ramp, curve and transition are set
    // afresh instead of being inherited from it.
    piece.rampStyle = TimelineZoomRampStyle::holdInOut;
    piece.curve = TimelineZoomCurve::smooth;
    piece.transitionDurationOverride.reset();
    piece.cameraPath = followingCameraPath(source.cameraPath, start, end,
                                           [](double t) { return std::optional(t); });
    return piece;
}

// The left piece keeps the id and the look, the right one gets a new id and the defaults of
// zoomSegmentPiece. For a range of 4 to 6, a segment of 2 to 10 gives 2 to 4 and 6 to 10. One of 4
// to 10 leaves only the right piece, so its old id disappears, and one inside the range gives an
// empty list.
std::vector<TimelineZoomSegment> zoomSegmentPiecesOutsideRange(const TimelineProject& project,
                                                               const TimelineZoomSegment& segment,
                                                               double start, double end) {
    const double s = segment.start;
    const double e = segment.end;
    if (e <= start + spanTolerance || s >= end - spanTolerance) return {segment};
    std::vector<TimelineZoomSegment> pieces;
    if (s < start)
        pieces.push_back(followingZoomSegment(project, segment, s, std::min(start, e),
                                              [](double t) { return std::optional(t); }));
    if (e > end)
        pieces.push_back(zoomSegmentPiece(project, segment, Uuid::random(), std::max(s, end), e));
    return pieces;
}

// Compares ids against the stored segments, where an index equal to the size means not found. It
// has to run after segments were dropped or split, since both can remove the selected id.
bool clearStaleZoomSegmentSelection(TimelineProject& project) {
    if (!project.selectedZoomSegmentID) return false;
    const auto& segments = project.zoomSegments;
    if (segments.indexOfStored([&](const auto& s) {
            return s.id == *project.selectedZoomSegmentID;
        }) < segments.size())
        return false;
    project.selectedZoomSegmentID.reset();
    return true;
}

// Zoom segments are treated differently from the other ranges: they carry camera targets, are
// split when there is no ripple, and are removed when too little of them is left.
bool removeEditableItems(TimelineProject& project, bool ripple, double start, double end) {
    if (!(end > start)) return false;
    const Cut cut{start, end, ripple};
    TimelineProject& p = project;
    bool changed =
        rebuildLane(p.zoomKeyframes, [&](const auto& k) { return cutPointItem(cut, k); });

    if (ripple) {
        changed = rebuildLane(
                      p.zoomSegments,
                      [&](const TimelineZoomSegment& stored,
                          const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
                          // The range map alone is not enough for a segment with camera targets:
                          // they must follow the same map, or the segment is read and its path
                          // rebuilt below.
                          auto map = wholeRangeMap(cut, at(stored.start), at(stored.end));
                          if (!map || !zoomSegmentMovesWhole(p, stored, at, *map, [&](double t) {
                                  return cut.point(t);
                              }))
                              return std::nullopt;
                          return map;
                      },
                      [&](const TimelineZoomSegment& s) {
                          using O = Outcome<TimelineZoomSegment>;
                          auto r = cut.range(s.start, s.end);
                          if (!r) return O::drop();
                          auto kept = followingZoomSegment(p, s, r->first, r->second,
                                                           [&](double t) { return cut.point(t); });
                          // Compares whole segments and not just the times, because the camera
                          // path can lose targets while start and end stay the same.
                          if (kept == s) return O::keep();
                          return O::replace(std::move(kept));
                      }) ||
                  changed;
    } else {
        // Only the segments the range reaches into are read and split.
        changed = p.zoomSegments.retimeEach(
                      [&](const TimelineZoomSegment& stored,
                          const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
                          // Same overlap test as in zoomSegmentPiecesOutsideRange. If the two
                          // differed, segments that need splitting could be left whole.
                          const double s = at(stored.start), e = at(stored.end);
                          if (e <= start + spanTolerance || s >= end - spanTolerance)
                              return LaneTimeMap{};
                          return std::nullopt;
                      },
                      [&](const TimelineZoomSegment& s, std::vector<TimelineZoomSegment>& out) {
                          for (auto& piece : zoomSegmentPiecesOutsideRange(p, s, start, end))
                              out.push_back(std::move(piece));
                      }) ||
                  changed;
    }
    // Must follow the cut, which creates the short remainders: with ripple and a cut of 4 to 6, a
    // segment of 5 to 6.2 shrinks to 4 to 4.2 and is dropped here.
    changed = dropShortZoomSegments(p) || changed;

    // Without ripple this lane and the next two lose every item that overlaps the cut: a range of
    // 2 to 10 goes whole for a cut of 4 to 6, where a zoom segment would leave two pieces.
    changed = cutRangeLane(p.punch3DSegments, cut, &TimelinePunch3DSegment::start,
                           &TimelinePunch3DSegment::end) ||
              changed;
    changed = cutRangeLane(p.annotations, cut, &TimelineAnnotation::startTime,
                           &TimelineAnnotation::endTime) ||
              changed;
    changed = cutRangeLane(p.visualAssets, cut, &TimelineVisualAsset::startTime,
                           &TimelineVisualAsset::endTime) ||
              changed;
    changed = rebuildLane(
                  p.chapters,
                  [&](const TimelineChapter& stored,
                      const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
                      // A chapter is a point at its start. Only one inside the cut gets no map and
                      // reaches the function below, which drops it; one exactly at the cut's end
                      // lands on its start with ripple.
                      const double t = at(stored.start);
                      if (t < cut.start) return LaneTimeMap{};
                      if (t >= cut.end)
                          return cut.ripple ? LaneTimeMap{1, -cut.length()} : LaneTimeMap{};
                      return std::nullopt;
                  },
                  [&](const TimelineChapter& c) {
                      using O = Outcome<TimelineChapter>;
                      auto t = cut.point(c.start);
                      if (!t) return O::drop();
                      if (*t == c.start) return O::keep();
                      TimelineChapter moved = c;
                      moved.start = *t;
                      return O::replace(std::move(moved));
                  }) ||
              changed;
    changed = cutAgentEvents(p.agentEvents, cut) || changed;

    changed = sortZoomKeyframes(p) || changed;
    changed = sortZoomSegments(p) || changed;
    changed = sortAnnotations(p) || changed;
    changed = sortVisualAssets(p) || changed;
    // Runs after the split and the removal of short segments, so that a selection pointing at a
    // segment lost in either step is cleared.
    changed = clearStaleZoomSegmentSelection(p) || changed;
    return changed;
}

// Items that overlap the old span by more than the tolerance move whole, and items of the
// destination go. Each lane decides this for itself, so one edit can move an annotation and drop a
// chapter.
bool moveEditableItems(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                       double toEnd) {
    if (!(std::abs(toStart - fromStart) > spanTolerance && fromEnd > fromStart && toEnd > toStart))
        return false;
    TimelineProject& p = project;
    const Move move{fromStart, fromEnd, toStart, toEnd, p.duration};
    bool changed =
        rebuildLane(p.zoomKeyframes, [&](const auto& k) { return movePointItem(move, k); });
    changed =
        rebuildLane(p.zoomSegments,
                    staysInPlace(move, &TimelineZoomSegment::start, &TimelineZoomSegment::end),
                    [&](const TimelineZoomSegment& s) {
                        using O = Outcome<TimelineZoomSegment>;
                        switch (move.range(s.start, s.end)) {
                            case Move::Fate::dropped:
                                return O::drop();
                            case Move::Fate::stays:
                                return O::keep();
                            case Move::Fate::moves:
                                break;
                        }
                        // The new times are limited before the camera path is rebuilt, and the
                        // targets are limited the same way, so both agree at the project's end.
                        // With a duration of 10 and a shift of 4, a segment of 5 to 8 becomes 9 to
                        // 10, and its target at 7 goes to 10 and stays in the path.
                        double newStart = move.clamped(s.start + move.delta());
                        double newEnd = move.clamped(s.end + move.delta());
                        auto moved = followingZoomSegment(p, s, newStart, newEnd, [&](double t) {
                            return std::optional(move.clamped(t + move.delta()));
                        });
                        if (moved == s) return O::keep();
                        return O::replace(std::move(moved));
                    }) ||
        changed;
    changed = rebuildLane(
                  p.punch3DSegments,
                  staysInPlace(move, &TimelinePunch3DSegment::start, &TimelinePunch3DSegment::end),
                  [&](const TimelinePunch3DSegment& s) {
                      return moveRangeItem(move, s, &TimelinePunch3DSegment::start,
                                           &TimelinePunch3DSegment::end);
                  }) ||
              changed;
    changed = rebuildLane(
                  p.annotations,
                  staysInPlace(move, &TimelineAnnotation::startTime, &TimelineAnnotation::endTime),
                  [&](const TimelineAnnotation& a) {
                      return moveRangeItem(move, a, &TimelineAnnotation::startTime,
                                           &TimelineAnnotation::endTime);
                  }) ||
              changed;
    changed = rebuildLane(p.visualAssets,
                          staysInPlace(move, &TimelineVisualAsset::startTime,
                                       &TimelineVisualAsset::endTime),
                          [&](const TimelineVisualAsset& a) {
                              return moveRangeItem(move, a, &TimelineVisualAsset::startTime,
                                                   &TimelineVisualAsset::endTime);
                          }) ||
              changed;
    changed = rebuildLane(
                  p.chapters,
                  [&](const TimelineChapter& stored,
                      const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
                      // Uses the point rule, without tolerance, as a chapter has only a start.
                      if (move.point(at(stored.start)) == Move::Fate::stays) return LaneTimeMap{};
                      return std::nullopt;
                  },
                  [&](const TimelineChapter& c) {
                      using O = Outcome<TimelineChapter>;
                      switch (move.point(c.start)) {
                          case Move::Fate::dropped:
                              return O::drop();
                          case Move::Fate::stays:
                              return O::keep();
                          case Move::Fate::moves:
                              break;
                      }
                      TimelineChapter moved = c;
                      moved.start = move.clamped(c.start + move.delta());
                      if (moved.start == c.start) return O::keep();
                      return O::replace(std::move(moved));
                  }) ||
              changed;
    changed = rebuildLane(p.agentEvents,
                          [&](const AgentSessionEvent& e) {
                              // A point event shifts `t` and keeps whatever end it has; only a
                              // true range has both times moved.
                              if (!isAgentRange(e)) return movePointItem(move, e);
                              using O = Outcome<AgentSessionEvent>;
                              switch (move.range(e.t, *e.endT)) {
                                  case Move::Fate::dropped:
                                      return O::drop();
                                  case Move::Fate::stays:
                                      return O::keep();
                                  case Move::Fate::moves:
                                      break;
                              }
                              AgentSessionEvent moved = e;
                              moved.t = move.clamped(e.t + move.delta());
                              moved.endT = move.clamped(*e.endT + move.delta());
                              if (moved.t == e.t && moved.endT == e.endT) return O::keep();
                              return O::replace(std::move(moved));
                          }) ||
              changed;

    // Sorting comes after all the moves because a moved item can pass others: with items at 3 and
    // 5, moving 2 to 4 onto 6 to 8 leaves them at 7 and 5.
    changed = sortZoomKeyframes(p) || changed;
    changed = sortZoomSegments(p) || changed;
    changed = sortAnnotations(p) || changed;
    changed = sortVisualAssets(p) || changed;
    // A move can carry items past others; the lists stay in time order.
    changed = sortPunch3DSegments(p) || changed;
    changed = sortChapters(p) || changed;
    changed = sortByTimeIfNeeded(p.agentEvents) || changed;
    // Segments at the destination may have been dropped, the selected one among them.
    changed = clearStaleZoomSegmentSelection(p) || changed;
    return changed;
}

// The presentation segments and style keyframes are handled as points by their `t`, so those
// inside the cut are dropped; only the layout segments are ranges that ripple can shorten.
bool removeWebcamItems(TimelineProject& project, bool ripple, double start, double end) {
    if (!(end > start)) return false;
    const Cut cut{start, end, ripple};
    TimelineProject& p = project;
    auto point = [&](const auto& item) { return cutPointItem(cut, item); };
    bool changed = rebuildLane(p.webcamPresentationSegments, point);
    changed = rebuildLane(p.webcamStyleKeyframes, point) || changed;
    changed = cutRangeLane(p.webcamLayoutSegments, cut, &TimelineWebcamLayoutSegment::start,
                           &TimelineWebcamLayoutSegment::end) ||
              changed;
    changed = sortWebcamLayoutSegments(p) || changed;
    return changed;
}

// Uses the same guard and the same Move rules as the other moves, so webcam items keep their place
// relative to the frames and events that move with them.
bool moveWebcamItems(TimelineProject& project, double fromStart, double fromEnd, double toStart,
                     double toEnd) {
    if (!(std::abs(toStart - fromStart) > spanTolerance && fromEnd > fromStart && toEnd > toStart))
        return false;
    TimelineProject& p = project;
    const Move move{fromStart, fromEnd, toStart, toEnd, p.duration};
    auto point = [&](const auto& item) { return movePointItem(move, item); };
    bool changed = rebuildLane(p.webcamPresentationSegments, point);
    changed = rebuildLane(p.webcamStyleKeyframes, point) || changed;
    changed = rebuildLane(p.webcamLayoutSegments,
                          staysInPlace(move, &TimelineWebcamLayoutSegment::start,
                                       &TimelineWebcamLayoutSegment::end),
                          [&](const TimelineWebcamLayoutSegment& s) {
                              return moveRangeItem(move, s, &TimelineWebcamLayoutSegment::start,
                                                   &TimelineWebcamLayoutSegment::end);
                          }) ||
              changed;
    // All three lanes are put back in time order once their items have moved, as a moved item may
    // now lie beyond ones that stayed.
    changed = sortByTimeIfNeeded(p.webcamPresentationSegments) || changed;
    changed = sortByTimeIfNeeded(p.webcamStyleKeyframes) || changed;
    changed = sortWebcamLayoutSegments(p) || changed;
    return changed;
}

// An event without a time compares as 0 and so sorts with those at the very start.
void sortBrowserEventsByTime(std::vector<BrowserRecordedEventPayload>& events) {
    auto less = [](const BrowserRecordedEventPayload& a, const BrowserRecordedEventPayload& b) {
        return a.t.value_or(0) < b.t.value_or(0);
    };
    // Events with equal times count as already in order, so a list that needs no change is not
    // written to.
    if (std::is_sorted(events.begin(), events.end(), less)) return;
    stableSortByOrder(events.begin(), events.end(), less);
}

// With ripple a suggestion across the cut is shortened, and without it the suggestion is dropped.
// The order of the starts is kept: under a ripple cut of 4 to 6, starts at 3, 5 and 7 become 3, 4
// and 5, provided the second one reaches past 6.
bool removeAutoEditSuggestions(TimelineProject& project, bool ripple, double start, double end) {
    if (!(end > start)) return false;
    const Cut cut{start, end, ripple};
    return rebuildLane(project.autoEditSuggestions, [&](const TimelineAutoEditSuggestion& s) {
        return cutRangeItem(cut, s, &TimelineAutoEditSuggestion::start,
                            &TimelineAutoEditSuggestion::end);
    });
}

}  // namespace vexelo
