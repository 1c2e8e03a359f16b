/*
 * Puts the project's lists into their fixed orders by pairing each list with a comparison and
 * handing both to the stable sorts in the header, which leave an ordered list alone. Lists whose
 * items have a `start` go through sortByStartIfNeeded, those with a `startTime` through the local
 * sortByStartTime, and the others bring their own comparison. Transitions are ordered by the ends
 * of the clips they name, so an edit that moves a clip's end can put them out of order although no
 * transition changed. Tracks take their ranks from the lane kind table.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

namespace vexelo {

namespace {

constexpr double startTolerance = 0.0001;

template <class List>
bool sortByStartTime(List& list) {
    // A piece-table lane orders by its start time and knows when it is already in order.
    if constexpr (requires { list.sortByTime(); })
        return list.sortByTime();
    else
        return stableSortIfNeeded(
            list, [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
}

// The tolerance keeps this from being a consistent order for clips whose starts lie close
// together, which is why it needs the merge sort. With starts 0, 0.00008 and 0.00016 and ends 3, 2
// and 1, the third goes before the second and the second before the first by end, yet the first
// goes before the third by start.
bool clipGoesBefore(const TimelineTrackClip& a, const TimelineTrackClip& b) {
    if (a.trackID != b.trackID) return a.trackID < b.trackID;
    if (std::abs(a.start - b.start) > startTolerance) return a.start < b.start;
    return a.end < b.end;
}

// Shared by the project's presets and the free-standing list, so both come out in the same order.
bool presetGoesBefore(const TimelineAnnotationPreset& a, const TimelineAnnotationPreset& b) {
    return a.updatedAt > b.updatedAt;
}

double seamTime(const TimelineProject& project, const Uuid& leadingClipID) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == leadingClipID) return clip.end;
    return 0;
}

}  // namespace

int laneOrderRank(TimelineTrackKind kind) {
    return timelineLaneKind(kind).orderRank;
}

bool sortTrackClips(TimelineProject& project) {
    return stableSortIfNeeded(project.trackClips, clipGoesBefore);
}

bool sortZoomSegments(TimelineProject& project) {
    return sortByStartIfNeeded(project.zoomSegments);
}

bool sortZoomKeyframes(TimelineProject& project) {
    return stableSortIfNeeded(project.zoomKeyframes,
                              [](const auto& a, const auto& b) { return a.t < b.t; });
}

bool sortPunch3DSegments(TimelineProject& project) {
    return sortByStartIfNeeded(project.punch3DSegments);
}

bool sortSubtitleSegments(TimelineProject& project) {
    return sortByStartIfNeeded(project.subtitleSegments);
}

bool sortTranscriptWords(TimelineProject& project) {
    return sortByStartIfNeeded(project.transcriptWords);
}

bool sortWebcamLayoutSegments(TimelineProject& project) {
    return sortByStartIfNeeded(project.webcamLayoutSegments);
}

bool sortCursorVisibilitySegments(TimelineProject& project) {
    return sortByStartIfNeeded(project.cursorVisibilitySegments);
}

bool sortAnnotations(TimelineProject& project) {
    return sortByStartTime(project.annotations);
}

bool sortVisualAssets(TimelineProject& project) {
    return sortByStartTime(project.visualAssets);
}

bool sortChapters(TimelineProject& project) {
    return sortByStartIfNeeded(project.chapters);
}

bool sortAnnotationPresets(TimelineProject& project) {
    return stableSortIfNeeded(project.annotationPresets, presetGoesBefore);
}

bool sortVisualAssetLibrary(TimelineProject& project) {
    return stableSortIfNeeded(project.visualAssetLibrary, [](const auto& a, const auto& b) {
        return a.importedAt < b.importedAt;
    });
}

bool sortClipTransitions(TimelineProject& project) {
    if (std::as_const(project).clipTransitions.size() < 2) return false;
    // One seam lookup per transition instead of two per comparison.
    std::unordered_map<Uuid, double> seamByLeadingClip;
    // emplace keeps the first clip when an id occurs twice, as the scan in seamTime does; the two
    // must agree for this sort to match clipTransitionSeamOrder.
    for (const TimelineTrackClip& clip : project.trackClips)
        seamByLeadingClip.emplace(clip.id, clip.end);
    auto seam = [&](const TimelineClipTransition& t) {
        auto found = seamByLeadingClip.find(t.leadingClipID);
        return found == seamByLeadingClip.end() ? 0.0 : found->second;
    };
    // Pairs of seam time and old index are sorted first, so the transitions keep their places when
    // nothing is out of order. Seams of 8 and 3 give (8, 0) and (3, 1), which sort to (3, 1) and
    // (8, 0), and the transitions are then taken from places 1 and 0.
    std::vector<std::pair<double, std::size_t>> keys;
    keys.reserve(project.clipTransitions.size());
    for (std::size_t i = 0; i < project.clipTransitions.size(); ++i)
        keys.emplace_back(seam(project.clipTransitions[i]), i);
    // Only the seam is compared, so transitions at the same seam keep their old order.
    auto bySeam = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!stableSortIfNeeded(keys, bySeam)) return false;
    std::vector<TimelineClipTransition> sorted;
    sorted.reserve(keys.size());
    // Each old index occurs once among the keys, so no transition is moved from twice.
    for (const auto& key : keys) sorted.push_back(std::move(project.clipTransitions[key.second]));
    project.clipTransitions = std::move(sorted);
    return true;
}

void sortAgentEventsByTime(std::vector<AgentSessionEvent>& events) {
    stableSortIfNeeded(events, [](const auto& a, const auto& b) { return a.t < b.t; });
}

void sortAnnotationPresetList(std::vector<TimelineAnnotationPreset>& presets) {
    stableSortIfNeeded(presets, presetGoesBefore);
}

namespace {

bool trackGoesBefore(const TimelineTrack& a, const TimelineTrack& b) {
    const int rankA = laneOrderRank(a.kind);
    const int rankB = laneOrderRank(b.kind);
    if (rankA != rankB) return rankA < rankB;
    return a.id < b.id;
}

}  // namespace

void sortTracksByLaneOrder(std::vector<TimelineTrack>& tracks) {
    stableSortIfNeeded(tracks, trackGoesBefore);
}

void sortTracksByLaneOrder(CowVector<TimelineTrack>& tracks) {
    stableSortIfNeeded(tracks, trackGoesBefore);
}

bool clipTransitionSeamOrder(const TimelineProject& project, const TimelineClipTransition& a,
                             const TimelineClipTransition& b) {
    return seamTime(project, a.leadingClipID) < seamTime(project, b.leadingClipID);
}

bool revealTrack(TimelineProject& project, TimelineTrackKind kind) {
    for (TimelineTrack& track : project.tracks) {
        if (track.kind != kind) continue;
        // The first track of the kind decides alone: if it shows, a hidden second one of the same
        // kind stays hidden.
        if (track.isVisible) return false;
        track.isVisible = true;
        return true;
    }
    return false;
}

}  // namespace vexelo
