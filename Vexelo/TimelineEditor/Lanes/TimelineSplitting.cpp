/*
 * Cuts clips and zoom segments at a time by shortening the stored item to the left part and
 * inserting a changed copy as the right part. splitClip and splitZoomSegment each find their item
 * by id, clamp the time and refuse a cut too near an end before they change anything.
 * splitAllClips gathers the ids of the items under the time, runs both on them and then settles
 * the selections itself.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

constexpr double shortestClipDivisor = 0.0001;

double normalizedSplitTime(const TimelineProject& project, double time) {
    // Positive infinity also becomes 0, not the project's end. With a duration of 10, a time of 12
    // becomes 10.
    if (!std::isfinite(time) || time <= 0) return 0;
    return std::min(time, project.duration);
}

// Works on its own copy, so the caller's record is untouched; an existing record keeps its other
// fields.
TimelineZoomGenerationProvenance userEditedProvenance(
    std::optional<TimelineZoomGenerationProvenance> provenance) {
    if (!provenance) return TimelineZoomGenerationProvenance{.isUserEdited = true};
    provenance->isUserEdited = true;
    return *provenance;
}

}  // namespace

bool splitClip(TimelineProject& project, const Uuid& clipID, double time, TimelineSplitMode mode) {
    // Found through a read, which leaves a list shared with an undo snapshot shared; the
    // insert below copies it once, with room for the new part.
    const CowVector<TimelineTrackClip>& clips = project.trackClips;
    const auto found = std::find_if(clips.begin(), clips.end(),
                                    [&](const TimelineTrackClip& c) { return c.id == clipID; });
    if (found == clips.end()) return false;
    // A position outlives the insert below, which may move the elements and leave `found` and
    // `clip` dangling.
    const auto index = found - clips.begin();
    const double t = normalizedSplitTime(project, time);
    const TimelineTrackClip& clip = *found;
    // The negated form also refuses ends that are not numbers. Since both comparisons are strict,
    // a clip of 0.5 s or less cannot be split anywhere.
    if (!(clip.start + clipSplitMargin < t && t < clip.end - clipSplitMargin)) return false;

    // The source point maps linearly over the clip's own ranges; speed plays no part.
    const double length = clip.end - clip.start;
    // A clip at 10 to 20 with source 0 to 5, split at 14, has a fraction of 0.4 and a source split
    // of 2.
    const double fraction =
        std::clamp((t - clip.start) / std::max(length, shortestClipDivisor), 0.0, 1.0);
    const double sourceLength = std::max(0.0, clip.sourceEnd - clip.sourceStart);
    const double sourceSplit = clip.sourceStart + fraction * sourceLength;

    // Copied while the clip is still whole, so the right part keeps the original end and source
    // end.
    TimelineTrackClip right = clip;
    right.id = Uuid::random();
    right.start = t;
    right.sourceStart = sourceSplit;

    const Uuid rightID = right.id;
    project.trackClips.insert(clips.begin() + index + 1, std::move(right));
    // Fetched afresh, because references taken before the insert may no longer be valid.
    TimelineTrackClip& left = project.trackClips[static_cast<std::size_t>(index)];
    left.end = t;
    left.sourceEnd = sourceSplit;
    // In allAtPlayhead mode the selection is left to splitAllClips, which clears it once after all
    // the splits.
    if (mode != TimelineSplitMode::allAtPlayhead) project.selectedClipID = rightID;
    return true;
}

bool markZoomSegmentUserEdited(TimelineProject& project, std::ptrdiff_t index) {
    // The index is signed so that a negative one is caught here, before the cast would turn it
    // into a huge position.
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(project.zoomSegments.size()))
        return false;
    const auto i = static_cast<std::size_t>(index);
    auto marked = userEditedProvenance(project.zoomSegments.storedAt(i).first.generationProvenance);
    // A segment already marked is not written again and reports no change.
    if (project.zoomSegments.storedAt(i).first.generationProvenance == marked) return false;
    project.zoomSegments.update(
        i, [&](TimelineZoomSegment& segment) { segment.generationProvenance = std::move(marked); });
    return true;
}

bool splitZoomSegment(TimelineProject& project, const Uuid& segmentID, bool selectsRightPart,
                      double time) {
    const std::size_t index = project.zoomSegments.indexOfStored(
        [&](const TimelineZoomSegment& s) { return s.id == segmentID; });
    if (index == project.zoomSegments.size()) return false;
    // A full copy, because the update below shortens the segment and drops camera targets that the
    // right part needs.
    const TimelineZoomSegment saved = project.zoomSegments[index];
    const double t = normalizedSplitTime(project, time);
    if (!(saved.start + timelineMinimumRangeLength < t &&
          t < saved.end - timelineMinimumRangeLength))
        return false;

    project.zoomSegments.update(index, [&](TimelineZoomSegment& left) {
        left.end = t;
        // With targets at 2, 5 and 8 and a split at 5, the left part keeps 2 and 5 and the right
        // part 5 and 8.
        erase_if(left.cameraPath, [&](const TimelineZoomCameraPathTarget& p) { return p.t > t; });
    });
    // Done before the right part is inserted, while the index still names the left part.
    markZoomSegmentUserEdited(project, static_cast<std::ptrdiff_t>(index));

    // The right part starts a fresh ramp: its easing and transition length are not inherited.
    TimelineZoomSegment right = saved;
    right.id = Uuid::random();
    right.start = t;
    right.rampStyle = TimelineZoomRampStyle::holdInOut;
    right.curve = TimelineZoomCurve::smooth;
    right.transitionDurationOverride.reset();
    // `saved` predates the marking of the left part, so the right part has to be marked
    // separately.
    right.generationProvenance = userEditedProvenance(saved.generationProvenance);
    erase_if(right.cameraPath, [&](const TimelineZoomCameraPathTarget& p) { return p.t < t; });

    const Uuid rightID = right.id;
    project.zoomSegments.insertByTime(std::move(right));
    sortZoomSegments(project);
    if (selectsRightPart) project.selectedZoomSegmentID = rightID;
    return true;
}

bool splitAllClips(TimelineProject& project, double time) {
    // Both lists are gathered before anything splits, so the parts a split adds are not visited.
    std::vector<Uuid> clipIDs;
    // This test is wider than the one in splitClip, which may still refuse an item gathered here
    // for lying too close to an end.
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.start < time && time < clip.end) clipIDs.push_back(clip.id);
    std::vector<Uuid> segmentIDs;
    project.zoomSegments.forEachStored([&](const TimelineZoomSegment& s, const LaneTimeMap& at) {
        if (at(s.start) < time && time < at(s.end)) segmentIDs.push_back(s.id);
    });

    // Room for every new part at once, so a list shared with an undo snapshot is copied once.
    if (!clipIDs.empty()) project.trackClips.reserve(project.trackClips.size() + clipIDs.size());
    bool split = false;
    // Ids are used because each insert shifts the positions of later items.
    for (const Uuid& id : clipIDs)
        split |= splitClip(project, id, time, TimelineSplitMode::allAtPlayhead);
    for (const Uuid& id : segmentIDs) split |= splitZoomSegment(project, id, false, time);
    // When every split was refused, the selections stay as they were.
    if (!split) return false;
    project.selectedClipID.reset();
    project.selectedZoomSegmentID.reset();
    return true;
}

}  // namespace vexelo
