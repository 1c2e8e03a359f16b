#pragma once

// The fixed orders of the project's lists: every time-ordered lane, the clips grouped by track,
// the presets and library images by date, and the tracks by lane. Every order is stable, so items
// the order cannot tell apart keep their places. Each project sort returns whether the list's
// order changed; a list already in order is left untouched.

#include <algorithm>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// The place of a track kind among the lanes: screen first, the recorded-only lanes last.
int laneOrderRank(TimelineTrackKind kind);

// Clips grouped by track id in text order, each group by start (starts within 0.0001 s count as
// equal and go by end).
bool sortTrackClips(TimelineProject& project);
bool sortZoomSegments(TimelineProject& project);
bool sortZoomKeyframes(TimelineProject& project);
bool sortPunch3DSegments(TimelineProject& project);
bool sortSubtitleSegments(TimelineProject& project);
bool sortTranscriptWords(TimelineProject& project);
bool sortWebcamLayoutSegments(TimelineProject& project);
bool sortCursorVisibilitySegments(TimelineProject& project);
bool sortAnnotations(TimelineProject& project);
bool sortVisualAssets(TimelineProject& project);
bool sortChapters(TimelineProject& project);
// Most recently updated first.
bool sortAnnotationPresets(TimelineProject& project);
// Oldest import first.
bool sortVisualAssetLibrary(TimelineProject& project);
// By seam time (see clipTransitionSeamOrder).
bool sortClipTransitions(TimelineProject& project);

void sortAgentEventsByTime(std::vector<AgentSessionEvent>& events);
// Most recently updated first.
void sortAnnotationPresetList(std::vector<TimelineAnnotationPreset>& presets);
// By lane rank, then id in text order.
void sortTracksByLaneOrder(std::vector<TimelineTrack>& tracks);
void sortTracksByLaneOrder(CowVector<TimelineTrack>& tracks);

// Sorts only when something is out of order, so a sorted list keeps its storage and reports no
// change. The comparators may not be strict weak orders (tolerances, NaN); a stable merge sort
// stays within bounds for those and leaves the ties alone.
template <class List, class Less>
bool stableSortIfNeeded(List& list, Less less) {
    // Read first: a sorted copy-on-write list keeps the storage it shares.
    const List& read = list;
    if (std::is_sorted(read.begin(), read.end(), less)) return false;
    std::stable_sort(list.begin(), list.end(), less);
    return true;
}

// Stable ascending order by `start` when out of order; true when it was.
template <class List>
bool sortByStartIfNeeded(List& list) {
    // A piece-table lane orders by its start and knows when it is already in order.
    if constexpr (requires { list.sortByTime(); })
        return list.sortByTime();
    else
        return stableSortIfNeeded(list,
                                  [](const auto& a, const auto& b) { return a.start < b.start; });
}

// Stable-sorts a lane of items with a time `t` when it is out of order (readers look times up in
// order); true when it was.
template <class Lane>
bool sortByTimeIfNeeded(Lane& lane) {
    if constexpr (requires { lane.sortByTime(); }) {
        return lane.sortByTime();
    } else {
        auto less = [](const auto& a, const auto& b) { return a.t < b.t; };
        const Lane& read = lane;
        if (std::is_sorted(read.begin(), read.end(), less)) return false;
        std::stable_sort(lane.begin(), lane.end(), less);
        return true;
    }
}

// Calls `visit` on each recorded lane of single points in time (activity, pointer samples,
// clicks, scrolls, keys, context and editor events) and returns whether any call returned true.
// Every call is made.
template <class Visit>
bool forEachRecordedPointLane(TimelineProject& project, Visit&& visit) {
    bool changed = visit(project.activityPoints);
    changed = visit(project.cursorSamples) || changed;
    changed = visit(project.clickEvents) || changed;
    changed = visit(project.scrollEvents) || changed;
    changed = visit(project.keystrokeEvents) || changed;
    changed = visit(project.contextEvents) || changed;
    changed = visit(project.ideEvents) || changed;
    return changed;
}

// Shows the first track of `kind`. False when there is none or it already shows.
bool revealTrack(TimelineProject& project, TimelineTrackKind kind);

// Whether `a` goes before `b`: by the end of each one's leading clip in `project.trackClips`, 0
// when that clip no longer exists.
bool clipTransitionSeamOrder(const TimelineProject& project, const TimelineClipTransition& a,
                             const TimelineClipTransition& b);

}  // namespace vexelo
