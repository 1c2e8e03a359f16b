/*
 * Joins two neighbouring clips of one track back into a single clip. The query and the edit share
 * the same two steps: neighbouringPair finds the clips and puts them in start order, then
 * continues compares the seam. Both steps finish before the project is written, so a refused merge
 * leaves it untouched.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vexelo {

namespace {

constexpr double continuityTolerance = 0.0001;

// Holds copies, not references, so the merge can overwrite the project's clips while still reading
// the old times and ids.
struct MergePair {
    TimelineTrackClip left;
    TimelineTrackClip right;
};

const TimelineTrackClip* firstClip(const TimelineProject& project, const Uuid& id) {
    for (const auto& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

// The two clips as neighbours of their track in start order, the earlier one first; none when
// either is missing, they lie on different tracks or another clip stands between them.
std::optional<MergePair> neighbouringPair(const TimelineProject& project, const Uuid& leftID,
                                          const Uuid& rightID) {
    const TimelineTrackClip* first = firstClip(project, leftID);
    const TimelineTrackClip* second = firstClip(project, rightID);
    if (!first || !second || first->trackID != second->trackID) return std::nullopt;

    std::vector<TimelineTrackClip> track;
    for (const auto& clip : project.trackClips)
        if (clip.trackID == first->trackID) track.push_back(clip);
    std::stable_sort(track.begin(), track.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });

    auto position = [&](const Uuid& id) {
        return std::find_if(track.begin(), track.end(), [&](const auto& c) { return c.id == id; }) -
               track.begin();
    };
    const auto i = position(leftID);
    const auto j = position(rightID);
    // Indexes one apart mean neighbours in either argument order: 2 and 1 pass because 2 == 1 + 1.
    // The same id given twice yields equal indexes and is refused.
    if (std::max(i, j) != std::min(i, j) + 1) return std::nullopt;
    return MergePair{track[std::min(i, j)], track[std::max(i, j)]};
}

bool continues(const MergePair& pair) {
    // Touching on the timeline is not enough: if the left source ends at 14 and the right one
    // starts at 14.5, half a second was cut out and one clip could not play the same material.
    return std::abs(pair.left.end - pair.right.start) <= continuityTolerance &&
           std::abs(pair.left.sourceEnd - pair.right.sourceStart) <= continuityTolerance &&
           std::abs(pair.left.speed - pair.right.speed) <= continuityTolerance;
}

}  // namespace

bool canMergeAdjacentClips(const TimelineProject& project, const Uuid& leftID,
                           const Uuid& rightID) {
    auto pair = neighbouringPair(project, leftID, rightID);
    return pair && continues(*pair);
}

bool mergeAdjacentClips(TimelineProject& project, const Uuid& leftID, const Uuid& rightID) {
    auto pair = neighbouringPair(project, leftID, rightID);
    if (!pair || !continues(*pair)) return false;
    const auto& [left, right] = *pair;

    auto& clips = project.trackClips;
    auto indexOf = [&](const Uuid& id) {
        return std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == id; }) -
               clips.begin();
    };
    auto& merged = clips[indexOf(left.id)];
    merged.start = std::min(left.start, right.start);
    merged.end = std::max(left.end, right.end);
    merged.sourceStart = std::min(left.sourceStart, right.sourceStart);
    merged.sourceEnd = std::max(left.sourceEnd, right.sourceEnd);
    // Erasing shifts the elements and ends the use of the merged reference, so it follows the
    // writes above.
    clips.erase(clips.begin() + indexOf(right.id));
    project.selectedClipID = left.id;
    return true;
}

}  // namespace vexelo
