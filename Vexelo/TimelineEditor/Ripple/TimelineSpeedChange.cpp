#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"

namespace vexelo {

namespace {

constexpr double clipSpanTolerance = 0.0001;
constexpr double slowestSpeed = 0.2;
constexpr double fastestSpeed = 12;

// The time map of a speed change of a…b by the factor k: times inside are squeezed (k > 1) or
// stretched towards a, times after b follow the range's new end with ripple and stay without.
struct SpeedMap {
    double a;
    double b;
    double k;
    bool ripple;
    double newEnd;

    SpeedMap(double start, double end, double speed, bool rippleOn)
        : a(start), b(end), k(speed), ripple(rippleOn), newEnd(start + (end - start) / speed) {}

    double operator()(double t) const {
        if (t <= a) return t;
        if (t >= b) return ripple ? t - b + newEnd : t;
        return a + (t - a) / k;
    }
};

// Writes a lane back only when an item changed, so an untouched recorded lane keeps sharing its
// storage with the undo snapshots.
// A recorded lane is re-timed slice by slice, so it keeps sharing its recording with the undo
// snapshots.
template <class T, class Timing>
bool mapPointLane(RecordedLane<T, Timing>& lane, const SpeedMap& map) {
    return lane.scaleRange(map.a, map.b, 1 / map.k,
                           map.ripple ? LaneTail::follows : LaneTail::stays);
}

template <class T, class Fn>
bool mapPointLane(CowVector<T>& lane, Fn map) {
    bool changed = false;
    for (T& item : lane) {
        const double t = map(item.t);
        if (t == item.t) continue;
        item.t = t;
        changed = true;
    }
    return changed;
}

// Both ends mapped on their own; an item whose mapped start is not before its mapped end goes.
template <class T, class Start, class End, class Fn, class Extra>
bool mapRangeLane(CowVector<T>& lane, Start start, End end, Fn map, Extra extra) {
    bool changed = false;
    std::vector<T> out;
    out.reserve(lane.size());
    for (const T& item : lane) {
        const double s = map(item.*start);
        const double e = map(item.*end);
        if (!(s < e)) {
            changed = true;
            continue;
        }
        T mapped = item;
        mapped.*start = s;
        mapped.*end = e;
        extra(mapped);
        if (!(mapped == item)) changed = true;
        out.push_back(std::move(mapped));
    }
    if (changed) lane = std::move(out);
    return changed;
}

template <class T, class Start, class End, class Fn>
bool mapRangeLane(CowVector<T>& lane, Start start, End end, Fn map) {
    return mapRangeLane(lane, start, end, map, [](T&) {});
}

// A piece-table lane: items that collapse go, items that start after the range move as whole
// slices, and only the items the map changes before that are read.
template <class T, class Timing, class Start, class End>
bool mapRangeLane(RecordedLane<T, Timing>& lane, Start start, End end, const SpeedMap& map) {
    bool changed = lane.rewrite(
        lane.size(), LaneTimeMap{},
        [&](const T& stored, const LaneTimeMap& m) {
            return !(map(m(stored.*start)) < map(m(stored.*end)));
        },
        [](T, std::vector<T>&) {});
    const std::size_t tailFrom = lane.isSortedByTime() ? lane.lowerBoundTime(map.b) : lane.size();
    const LaneTimeMap tail{1, map.ripple ? map.newEnd - map.b : 0};
    changed = lane.rewrite(
                  tailFrom, tail,
                  [&](const T& stored, const LaneTimeMap& m) {
                      const double s = m(stored.*start), e = m(stored.*end);
                      return map(s) != s || map(e) != e;
                  },
                  [&](T item, std::vector<T>& out) {
                      item.*start = map(item.*start);
                      item.*end = map(item.*end);
                      out.push_back(std::move(item));
                  }) ||
              changed;
    return changed;
}

bool sortSuggestionsByStart(CowVector<TimelineAutoEditSuggestion>& suggestions) {
    auto less = [](const auto& a, const auto& b) { return a.start < b.start; };
    const auto& read = suggestions;
    if (std::is_sorted(read.begin(), read.end(), less)) return false;
    std::stable_sort(suggestions.begin(), suggestions.end(), less);
    return true;
}

// Every lane but the clips and the privacy lanes, through the map, then the lanes put back in
// time order (a slow-down without ripple can carry items past later ones).
bool remapLaneTimes(TimelineProject& project, const SpeedMap& map) {
    TimelineProject& p = project;
    bool changed = mapPointLane(p.zoomKeyframes, map);
    changed = mapPointLane(p.webcamPresentationSegments, map) || changed;
    changed = mapPointLane(p.webcamStyleKeyframes, map) || changed;
    // Editor events keep every field: rebuilding them from their editor snapshot would strip the
    // file and lines of every event whose snapshot is incomplete.
    changed =
        forEachRecordedPointLane(p, [&](auto& lane) { return mapPointLane(lane, map); }) || changed;
    changed = retimeBrowserEvents(p.browserEvents,
                                  [&](double t) { return std::optional<double>(map(t)); }) ||
              changed;
    changed = mapRangeLane(p.cursorVisibilitySegments, &TimelineCursorVisibilitySegment::start,
                           &TimelineCursorVisibilitySegment::end, map) ||
              changed;
    changed = mapRangeLane(p.annotations, &TimelineAnnotation::startTime,
                           &TimelineAnnotation::endTime, map) ||
              changed;
    changed = mapRangeLane(p.subtitleSegments, &TimelineSubtitleSegment::start,
                           &TimelineSubtitleSegment::end, map) ||
              changed;
    changed = mapRangeLane(p.transcriptWords, &TimelineTranscriptWord::start,
                           &TimelineTranscriptWord::end, map) ||
              changed;
    changed = mapRangeLane(p.autoEditSuggestions, &TimelineAutoEditSuggestion::start,
                           &TimelineAutoEditSuggestion::end, map) ||
              changed;
    {
        // Chapters from the range's end on move as whole slices; only those inside it are read.
        TimelineChapterLane& chapters = p.chapters;
        const std::size_t tailFrom =
            chapters.isSortedByTime() ? chapters.lowerBoundTime(map.b) : chapters.size();
        changed = chapters.rewrite(
                      tailFrom, LaneTimeMap{1, map.ripple ? map.newEnd - map.b : 0},
                      [&](const TimelineChapter& stored, const LaneTimeMap& at) {
                          return map(at(stored.start)) != at(stored.start);
                      },
                      [&](TimelineChapter chapter, std::vector<TimelineChapter>& out) {
                          chapter.start = map(chapter.start);
                          out.push_back(std::move(chapter));
                      }) ||
                  changed;
    }
    {
        auto moves = [&](const AgentSessionEvent& e) {
            return map(e.t) != e.t || (e.endT && std::max(map(e.t), map(*e.endT)) != *e.endT);
        };
        if (std::any_of(p.agentEvents.begin(), p.agentEvents.end(), moves)) {
            std::vector<AgentSessionEvent> events = p.agentEvents.toVector();
            for (AgentSessionEvent& event : events) {
                event.t = map(event.t);
                if (event.endT) event.endT = std::max(event.t, map(*event.endT));
            }
            p.agentEvents.assign(std::move(events));
            changed = true;
        }
    }
    // The camera targets frame recorded moments, so they follow their frames like everything else.
    // A segment whose times all lie before the range stays and one whose times all lie after it
    // moves whole, unread.
    changed = p.zoomSegments.mapEach(
                  [&](const TimelineZoomSegment& stored,
                      const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
                      const double s = at(stored.start), e = at(stored.end);
                      if (!(map(s) < map(e))) return std::nullopt;
                      bool before = s <= map.a && e <= map.a, after = s >= map.b && e >= map.b;
                      for (const auto& target : stored.cameraPath) {
                          before = before && at(target.t) <= map.a;
                          after = after && at(target.t) >= map.b;
                      }
                      if (before) return LaneTimeMap{};
                      if (after) return LaneTimeMap{1, map.ripple ? map.newEnd - map.b : 0};
                      return std::nullopt;
                  },
                  [&](TimelineZoomSegment segment) -> std::optional<TimelineZoomSegment> {
                      const double s = map(segment.start), e = map(segment.end);
                      if (!(s < e)) return std::nullopt;
                      segment.start = s;
                      segment.end = e;
                      for (auto& target : segment.cameraPath) target.t = map(target.t);
                      return segment;
                  }) ||
              changed;
    changed = mapRangeLane(p.punch3DSegments, &TimelinePunch3DSegment::start,
                           &TimelinePunch3DSegment::end, map) ||
              changed;
    changed = mapRangeLane(p.visualAssets, &TimelineVisualAsset::startTime,
                           &TimelineVisualAsset::endTime, map) ||
              changed;
    changed = mapRangeLane(p.webcamLayoutSegments, &TimelineWebcamLayoutSegment::start,
                           &TimelineWebcamLayoutSegment::end, map) ||
              changed;

    changed = sortZoomKeyframes(p) || changed;
    changed = sortZoomSegments(p) || changed;
    changed = sortAnnotations(p) || changed;
    changed = sortSubtitleSegments(p) || changed;
    changed = sortWebcamLayoutSegments(p) || changed;
    changed = sortCursorVisibilitySegments(p) || changed;
    changed = sortChapters(p) || changed;
    changed = sortByTimeIfNeeded(p.agentEvents) || changed;
    changed = sortSuggestionsByStart(p.autoEditSuggestions) || changed;
    // Only a slow-down without ripple leaves these out of order; their readers look times up in
    // order.
    changed = sortByTimeIfNeeded(p.webcamPresentationSegments) || changed;
    changed = sortByTimeIfNeeded(p.webcamStyleKeyframes) || changed;
    changed =
        forEachRecordedPointLane(p, [](auto& lane) { return sortByTimeIfNeeded(lane); }) || changed;
    changed = sortTranscriptWords(p) || changed;
    changed = sortPunch3DSegments(p) || changed;
    changed = sortVisualAssets(p) || changed;
    return changed;
}

bool validSpeedChange(double start, double end, double speed) {
    return std::isfinite(start) && std::isfinite(end) && std::isfinite(speed) && speed > 0 &&
           start < end;
}

double sourceLength(const TimelineTrackClip& clip) {
    return std::max(0.0, clip.sourceEnd - clip.sourceStart);
}

// The clips of `trackID` within first…last (by the tolerance), in start order (stable).
std::vector<TimelineTrackClip> clipsWithin(const TimelineProject& project,
                                           const std::string& trackID, double first, double last) {
    std::vector<TimelineTrackClip> run;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == trackID && clip.start >= first - clipSpanTolerance &&
            clip.end <= last + clipSpanTolerance)
            run.push_back(clip);
    std::stable_sort(run.begin(), run.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return run;
}

TimelineTrackClip* clipWithID(TimelineProject& project, const Uuid& id) {
    for (TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

}  // namespace

bool remapTimes(TimelineProject& project, bool ripple, double start, double end, double speed) {
    if (!validSpeedChange(start, end, speed)) return false;
    bool changed = remapLaneTimes(project, SpeedMap(start, end, speed, ripple));
    changed = remapPrivacyLanesForSpeedChange(project, ripple, start, end, speed) || changed;
    return changed;
}

bool speedUpRange(TimelineProject& project, double start, double end, double speed) {
    TimelineProject& p = project;
    if (std::isnan(speed)) return false;
    double s = start > 0 ? start : 0;
    s = std::min(s, p.duration);
    double e = end > s ? end : s;
    e = std::min(e, p.duration);
    if (!(e - s >= timelineMinimumRangeLength)) return false;
    const TimelineOutPointPlacement outPoint = outPointPlacement(p);

    // A refusal after the splits puts them back: false must mean the project is as it was, or
    // the store would show a change that has no undo step.
    TimelineProject beforeSplits = p;
    const auto refuse = [&] {
        p = std::move(beforeSplits);
        return false;
    };
    splitClipTracks(p, s, e);
    const std::set<std::string> ids = clipTrackIDs(p);
    if (ids.empty()) return refuse();

    // The screen recording sets the pace; without one, the first clip track by id.
    std::string reference = *ids.begin();
    for (const TimelineTrack& track : p.tracks) {
        if (track.kind == TimelineTrackKind::screencast && ids.contains(track.id)) {
            reference = track.id;
            break;
        }
    }
    const std::vector<TimelineTrackClip> inside = clipsWithin(p, reference, s, e);
    if (inside.empty()) return refuse();

    const double sp = std::clamp(speed, slowestSpeed, fastestSpeed);
    const double first = inside.front().start;
    const double last = inside.back().end;
    const double oldSpan = last - first;
    double newSpan = 0;
    for (const TimelineTrackClip& clip : inside) newSpan += sourceLength(clip) / sp;
    if (!(oldSpan >= timelineMinimumRangeLength) || !(newSpan > 0)) return refuse();
    const double shrink = oldSpan - newSpan;

    std::vector<TimelineRetimedSpan> referenceSpans;
    for (const std::string& trackID : ids) {
        const std::vector<TimelineTrackClip> run = clipsWithin(p, trackID, first, last);
        std::set<Uuid> runIDs;
        double cursor = first;
        for (const TimelineTrackClip& old : run) {
            runIDs.insert(old.id);
            TimelineTrackClip* clip = clipWithID(p, old.id);
            clip->start = cursor;
            cursor += sourceLength(old) / sp;
            clip->end = cursor;
            clip->speed = sp;
            if (trackID == reference && old.end > old.start && clip->end > clip->start)
                referenceSpans.push_back({old.start, old.end, clip->start, clip->end});
        }
        for (TimelineTrackClip& clip : p.trackClips) {
            if (clip.trackID != trackID || clip.start < last - clipSpanTolerance ||
                runIDs.contains(clip.id))
                continue;
            clip.start -= shrink;
            clip.end -= shrink;
        }
    }
    sortTrackClips(p);

    const double factor = oldSpan / newSpan;
    remapLaneTimes(p, SpeedMap(first, last, factor, true));
    // The privacy items follow each clip of the run exactly, whatever its own speed or the gaps
    // before it were; the one map of the other lanes covers only evenly paced runs exactly.
    if (!retimePrivacyLanes(p, referenceSpans, -shrink))
        remapPrivacyLanesForSpeedChange(p, true, first, last, factor);

    refreshProjectDuration(p, outPoint);
    return true;
}

}  // namespace vexelo
