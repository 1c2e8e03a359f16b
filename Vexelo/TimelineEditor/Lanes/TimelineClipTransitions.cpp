/*
 * Finds the seam between two touching screencast clips near a time, and brings the stored
 * transitions back in line with the clips after an edit. The seam search only reads the project
 * and returns copies of both clips. Revalidation filters the transitions first, then sorts them,
 * and checks the selection last, against the final list.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineClipTransitions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

constexpr double touchTolerance = 0.001;
constexpr double seamSearchWindow = 0.25;

}  // namespace

std::optional<TimelineClipPair> clipPairAtSeam(const TimelineProject& project, double time) {
    double t = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
    t = std::min(t, project.duration);

    std::unordered_set<std::string> screencastTrackIDs;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screencastTrackIDs.insert(track.id);

    std::vector<const TimelineTrackClip*> clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (screencastTrackIDs.contains(clip.trackID)) clips.push_back(&clip);
    // Sorting by track and then start puts the clips of a track side by side, so the loop below
    // only has to compare direct neighbours.
    std::stable_sort(clips.begin(), clips.end(), [](const auto* a, const auto* b) {
        if (a->trackID != b->trackID) return a->trackID < b->trackID;
        return a->start < b->start;
    });

    const TimelineTrackClip* bestLeading = nullptr;
    const TimelineTrackClip* bestTrailing = nullptr;
    double bestDistance = 0;
    for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
        const TimelineTrackClip& leading = *clips[i];
        const TimelineTrackClip& trailing = *clips[i + 1];
        if (leading.trackID != trailing.trackID) continue;
        // The negated comparison also rejects a NaN distance, which a plain greater-than test
        // would let through.
        if (!(std::abs(leading.end - trailing.start) <= touchTolerance)) continue;
        const double distance = std::abs(leading.end - t);
        if (!(distance <= seamSearchWindow)) continue;
        // The strict comparison keeps the earlier seam on a tie. With seams at 4.0 and 4.3 and a
        // time of 4.1, the distances are 0.1 and 0.2, so 4.0 wins.
        if (bestLeading == nullptr || distance < bestDistance) {
            bestLeading = &leading;
            bestTrailing = &trailing;
            bestDistance = distance;
        }
    }
    if (bestLeading == nullptr) return std::nullopt;
    return TimelineClipPair{*bestLeading, *bestTrailing};
}

bool revalidateClipTransitions(TimelineProject& project) {
    std::vector<TimelineClipTransition> kept =
        sanitizedClipTransitions(project.clipTransitions, project.trackClips);

    bool changed = false;
    // A lane that comes out as it was keeps its storage.
    if (kept != project.clipTransitions) {
        project.clipTransitions = std::move(kept);
        changed = true;
    }
    // The compound assignment does not short-circuit, so the sort runs even when changed is
    // already true.
    changed |= sortClipTransitions(project);

    if (project.selectedClipTransitionID) {
        // Copied out because the reset below destroys the stored id, which is still needed to
        // remove the matching item from the multi-selection.
        const Uuid selected = *project.selectedClipTransitionID;
        const bool remains =
            std::any_of(project.clipTransitions.begin(), project.clipTransitions.end(),
                        [&](const TimelineClipTransition& t) { return t.id == selected; });
        if (!remains) {
            project.selectedClipTransitionID.reset();
            project.selectedTimelineItems.erase(TimelineSelectionItem::clipTransition(selected));
            changed = true;
        }
    }
    return changed;
}

}  // namespace vexelo
