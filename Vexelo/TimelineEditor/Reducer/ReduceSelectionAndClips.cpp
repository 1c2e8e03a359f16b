/*
 * Applies selection, clip and track-visibility edits to the project held in the edit context. Each
 * reduce overload unpacks one payload and passes it to a helper, either from the anonymous
 * namespace or from the lane and ripple headers. Selection edits write to the project but answer
 * false, while clip edits answer whether they were applied. After an applied clip edit the
 * transitions are revalidated, either inside the helper or through afterClipEdit. Clips live in
 * one vector shared by all tracks, so code that may insert clips copies what it needs first and
 * looks positions up again afterwards.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipTransitions.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceSelectionAndClipsCases.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineClipFollowing.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineDeletion.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineLinkedClips.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;

// Inclusive reach of a snap: with the playhead at 5.00 an edge at 5.02 is drawn to it, while one
// at 5.04 stays where it is.
constexpr double snapWindow = 0.03;
// The lower bound must stay above zero, because setClipSpeed divides the media length by the
// clamped speed.
constexpr double minimumSpeed = 0.2;
constexpr double maximumSpeed = 12;
// A speed change that alters the clip's length by no more than this moves nothing else.
constexpr double speedChangeThreshold = 0.0001;
// An out point this close to the project's end counts as lying at the end.

// ---- Snapping ----------------------------------------------------------------------------

// The times a dragged clip edge is drawn to: the playhead, the trim points, both ends of the
// project and the edges of the other clips of the track.
std::vector<double> clipSnapTimes(const TimelineProject& project, const std::string& trackID,
                                  const Uuid& excludedClipID) {
    // The order matters on ties: nearestSnapCandidate keeps the first of two equally near times,
    // so the playhead wins over a clip edge.
    std::vector<double> times{project.playhead, project.inPoint, project.outPoint, 0,
                              project.duration};
    for (const TimelineTrackClip& clip : project.trackClips) {
        // The dragged clip is left out because its own old edges would otherwise pull every small
        // drag back to where it began.
        if (clip.trackID != trackID || clip.id == excludedClipID) continue;
        times.push_back(clip.start);
        times.push_back(clip.end);
    }
    return times;
}

// The candidate nearest to `time` within the snap window; the first one on ties.
std::optional<double> nearestSnapCandidate(const std::vector<double>& candidates, double time) {
    std::optional<double> best;
    double bestDistance = 0;
    for (double candidate : candidates) {
        const double distance = std::abs(candidate - time);
        // Written as a negated comparison so that a NaN distance is skipped too.
        if (!(distance <= snapWindow)) continue;
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// With no candidate in reach the time comes back unchanged.
double snappedTime(const std::vector<double>& candidates, double time) {
    return nearestSnapCandidate(candidates, time).value_or(time);
}

// Empty both when nothing is in reach and when the edge already lies exactly on its candidate. In
// a move this lets the other edge decide: a start that sits on a candidate doesn't stop an end
// 0.02 away from snapping.
std::optional<double> snapOffset(const std::vector<double>& candidates, double time) {
    auto candidate = nearestSnapCandidate(candidates, time);
    if (!candidate || *candidate == time) return std::nullopt;
    return *candidate - time;
}

// ---- Clip cases --------------------------------------------------------------------------

TimelineTrackClip* clipWithID(TimelineProject& project, const Uuid& id) {
    // The pointer leads into the project's vector, so it must not be used after clips have been
    // inserted or removed.
    for (TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

// Null for an unknown id; the callers here then treat the clip as not lying on a screencast track.
const TimelineTrack* trackWithID(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// Works in three stages: find the room between the neighbours, place the new range by mode, then
// derive the media range from it, which may pull an edge back where the media runs out. The clip
// is written only after that. An unknown id is the one case answered with false.
bool setClipRange(TimelineProject& project, const Op::SetClipRange& request) {
    auto found = std::find_if(project.trackClips.begin(), project.trackClips.end(),
                              [&](const TimelineTrackClip& c) { return c.id == request.id; });
    if (found == project.trackClips.end()) return false;
    const std::size_t index = static_cast<std::size_t>(found - project.trackClips.begin());
    // A full copy, because the media range is derived from the old values and the lane helpers at
    // the end still need them once the stored clip has been overwritten.
    const TimelineTrackClip old = *found;

    // Neighbours on the clip's own track; clips that overlap it bound nothing.
    std::optional<double> leftBound;
    std::optional<double> rightBound;
    // The bounds come from where the clip lay before the edit, so a drag can't jump over a
    // neighbour. With others ending at 4 and 6 and this clip starting at 8, the left bound is 6. A
    // neighbour that just touches the clip counts as well.
    for (std::size_t i = 0; i < project.trackClips.size(); ++i) {
        const TimelineTrackClip& other = project.trackClips[i];
        if (i == index || other.trackID != old.trackID) continue;
        if (other.end <= old.start) leftBound = std::max(leftBound.value_or(other.end), other.end);
        if (other.start >= old.end)
            rightBound = std::min(rightBound.value_or(other.start), other.start);
    }

    const double s = clampedTimelineTime(project, request.start);
    const double e = clampedTimelineTime(project, request.end);
    // The two times may arrive in either order: 7 and 3 give a range from 3 to 7.
    const double lo = std::min(s, e);
    const double hi = std::max(s, e);
    const std::vector<double> candidates =
        request.snap ? clipSnapTimes(project, old.trackID, old.id) : std::vector<double>{};
    const double duration = project.duration;

    double newStart = lo;
    double newEnd = hi;
    switch (request.mode) {
        case TimelineClipEditMode::move: {
            // The clip moves as a whole, so just one of the two offsets is used: the smaller one,
            // or the start's on a tie. A start offset of 0.02 and an end offset of -0.01 shift
            // both edges by -0.01.
            const auto startOffset = snapOffset(candidates, lo);
            const auto endOffset = snapOffset(candidates, hi);
            double offset = 0;
            if (startOffset && endOffset)
                offset = std::abs(*endOffset) < std::abs(*startOffset) ? *endOffset : *startOffset;
            else if (startOffset)
                offset = *startOffset;
            else if (endOffset)
                offset = *endOffset;
            const double length = std::max(hi - lo, timelineMinimumRangeLength);
            const double rightLimit = rightBound.value_or(duration);
            // The left bound is applied last and so wins over the right limit if they conflict.
            // With bounds 4 and 10, a length of 3 and a wanted start of 8, the start becomes 7 and
            // the end 10.
            newStart = std::max(leftBound.value_or(0.0),
                                std::min({lo + offset, rightLimit - length, duration - length}));
            newEnd = newStart + length;
            break;
        }
        case TimelineClipEditMode::trimStart: {
            // Snapping comes before the limits, so a candidate can't draw the start past the left
            // neighbour or closer to the end than the minimum length.
            const double edge = request.snap ? snappedTime(candidates, lo) : lo;
            newStart =
                std::max(leftBound.value_or(0.0), std::min(hi - timelineMinimumRangeLength, edge));
            newEnd = hi;
            break;
        }
        case TimelineClipEditMode::trimEnd: {
            // The mirror of trimStart: the minimum length is enforced first, then the right
            // neighbour or the project's end caps the result.
            const double edge = request.snap ? snappedTime(candidates, hi) : hi;
            newEnd = std::min(rightBound.value_or(duration),
                              std::max(edge, lo + timelineMinimumRangeLength));
            newStart = lo;
            break;
        }
    }

    // An edit of the range keeps the speed the clip plays at: a shorter clip shows less of its
    // media, a longer one more of it, up to where the media ends (the clip then stops there).
    const double oldLength = std::max(old.end - old.start, timelineMinimumRangeLength);
    // A reversed media range counts as empty. The rate is then 0, and the branches that divide by
    // the rate are skipped.
    const double sourceLength = std::max(old.sourceEnd - old.sourceStart, 0.0);
    // Media time per timeline time, measured from the ranges and not from the speed field: a clip
    // of length 4 that shows 8 of media has rate 2.
    const double rate = sourceLength / oldLength;
    const double sourceLimit = clipSourceLimit(project, old);
    double sourceStart = old.sourceStart;
    double sourceEnd = old.sourceEnd;
    // Keeps a shortened clip inside the media range it had, even if the new edge lies outside the
    // old clip.
    auto unitRatio = [](double r) { return std::clamp(r, 0.0, 1.0); };
    switch (request.mode) {
        case TimelineClipEditMode::trimStart:
            if (newStart < old.start && rate > 0) {
                // Extending to the left uncovers earlier media. At rate 2, with old start 10 and
                // media start 3, a new start of 8 would need media from -1; the media start
                // becomes 0 and the clip start 10 - 3 / 2 = 8.5.
                sourceStart = old.sourceStart - (old.start - newStart) * rate;
                if (sourceStart < 0) {
                    // A media start that was already negative is kept, which puts the clip's start
                    // back at its old place.
                    sourceStart = std::min(old.sourceStart, 0.0);
                    newStart = old.start - (old.sourceStart - sourceStart) / rate;
                }
            } else {
                // Cutting from the left skips the same share of media: a clip at 10 to 14 showing
                // 0 to 8, trimmed to start at 11, loses a quarter and starts its media at 2.
                const double ratio = unitRatio((newStart - old.start) / oldLength);
                sourceStart = std::min(old.sourceEnd, old.sourceStart + ratio * sourceLength);
            }
            break;
        case TimelineClipEditMode::trimEnd:
            if (newEnd > old.end && rate > 0) {
                // With old end 14, media end 8, rate 2 and a limit of 9, a new end of 16 would
                // need media up to 12. The media end stops at 9 and the clip at 14.5.
                sourceEnd = old.sourceEnd + (newEnd - old.end) * rate;
                if (sourceEnd > sourceLimit) {
                    // A clip that already reads past the limit keeps its media end, so an attempt
                    // to extend it never shortens it.
                    sourceEnd = std::max(old.sourceEnd, sourceLimit);
                    newEnd = old.end + (sourceEnd - old.sourceEnd) / rate;
                }
            } else {
                // The share is measured from the old start, so the media start stays fixed and
                // just the tail is dropped.
                const double ratio = unitRatio((newEnd - old.start) / oldLength);
                sourceEnd = std::max(old.sourceStart, old.sourceStart + ratio * sourceLength);
            }
            break;
        case TimelineClipEditMode::move:
            // A move that also changes the length (asked for, or cut at the project's end)
            // plays the same media from the same point for the new length.
            if (rate > 0 && std::abs((newEnd - newStart) - (old.end - old.start)) > 1e-9) {
                // The small tolerance above keeps rounding in start plus length from counting as a
                // new length. For a real change at rate 2, media from 0 and a length of 3 give a
                // media end of 6.
                sourceEnd = old.sourceStart + (newEnd - newStart) * rate;
                if (sourceEnd > sourceLimit && sourceEnd > old.sourceEnd) {
                    sourceEnd = std::max(old.sourceEnd, sourceLimit);
                    newEnd = newStart + (sourceEnd - old.sourceStart) / rate;
                }
            }
            break;
    }

    // The new values are stored before the lane helpers run, and those get the old clip as an
    // argument to compare with.
    TimelineTrackClip& clip = project.trackClips[index];
    clip.start = newStart;
    clip.end = newEnd;
    clip.sourceStart = sourceStart;
    clip.sourceEnd = sourceEnd;
    // Subtitles are shifted for a move alone; a trim leaves the clip's content at its place in
    // time.
    if (request.mode == TimelineClipEditMode::move) moveSubtitlesWithClip(project, old, newStart);
    syncLanesWithScreenClipEdit(project, old, request.mode, newStart, newEnd);
    revalidateClipTransitions(project);
    return true;
}

// Places the copy directly behind its source with the same length, so a clip at 3 to 5 yields one
// at 5 to 7, and selects it. Speed and media range carry over with the copied record.
bool duplicateClip(TimelineProject& project, const Uuid& id) {
    const TimelineTrackClip* source = clipWithID(project, id);
    if (!source) return false;
    TimelineTrackClip copy = *source;
    const double length = std::max(source->end - source->start, 0.0);
    copy.id = Uuid::random();
    copy.start = source->end;
    copy.end = source->end + length;
    // The copy gets a fresh id and gives up the source's identifier and label, so these two stay
    // with the original alone.
    copy.sourceIdentifier = std::nullopt;
    copy.sourceLabel = std::nullopt;
    // Everything needed later is read now: push_back may reallocate the vector, which leaves the
    // source pointer dangling, and the copy itself is moved from.
    const Uuid copyID = copy.id;
    const double sourceStart = source->start;
    const double sourceEnd = source->end;
    const double copyStart = copy.start;
    const TimelineTrack* track = trackWithID(project, copy.trackID);
    const bool showsScreen = track && track->kind == TimelineTrackKind::screencast;
    project.trackClips.push_back(std::move(copy));
    // The copy plays the same recorded frames again, so whatever hides a secret on them must
    // hide it there too.
    if (showsScreen) copyPrivacyLanes(project, sourceStart, sourceEnd, copyStart);
    project.selectedClipID = copyID;
    revalidateClipTransitions(project);
    return true;
}

// The tracks whose later clips a speed change pushes along.
std::unordered_set<std::string> rippleTrackIDs(const TimelineTrackClip& clip,
                                               const std::vector<std::string>& carriedTrackIDs) {
    std::unordered_set<std::string> ids{clip.trackID};
    ids.insert(carriedTrackIDs.begin(), carriedTrackIDs.end());
    return ids;
}

// Derives the new length from the media, not from the old length: 8 of media at speed 2 lasts 4.
// The order is fixed: cut the carried tracks, retime the clip and the pieces under it, shift later
// clips, remap the lanes, then refresh the durations. A missing clip, a hold or a NaN speed
// changes nothing.
bool setClipSpeed(TimelineProject& project, const Uuid& id, double requestedSpeed) {
    const TimelineTrackClip* edited = clipWithID(project, id);
    if (!edited || edited->isHold) return false;
    // A speed that is not a number at all asks for nothing that could be played.
    if (std::isnan(requestedSpeed)) return false;
    // An infinite request ends at one of the two bounds. NaN would pass through the clamp, which
    // is why it is turned away first.
    const double speed = std::clamp(requestedSpeed, minimumSpeed, maximumSpeed);

    // Copied out because the splits below may insert clips and invalidate the pointer.
    const double oldStart = edited->start;
    const double oldEnd = edited->end;
    const double sourceLength = std::max(edited->sourceEnd - edited->sourceStart, 0.0);
    const bool ripple = project.rippleOnSpeedChange;
    const std::string trackID = edited->trackID;

    const TimelineTrack* track = trackWithID(project, trackID);
    const bool onScreencastTrack = track && track->kind == TimelineTrackKind::screencast;
    const std::vector<std::string> carried = carriedTrackIDs(project, *edited);

    // The carried tracks are cut at the clip's bounds first, so only the sound and camera under
    // the retimed picture are retimed and the rest stays where its picture stays.
    if (speed != edited->speed) {
        // A carried clip from 0 to 20 under an edited clip from 5 to 10 falls into three parts,
        // and just the middle one is retimed. If the speed stays the same no cut is made.
        for (const std::string& other : carried) {
            splitTrackClipsAt(project, other, oldStart);
            splitTrackClipsAt(project, other, oldEnd);
        }
    }
    // Searched anew, since the splits may have shifted positions. From here on no clip is added or
    // removed until the ripple is done, so indices stay valid.
    const std::size_t index = static_cast<std::size_t>(
        std::find_if(project.trackClips.begin(), project.trackClips.end(),
                     [&](const TimelineTrackClip& c) { return c.id == id; }) -
        project.trackClips.begin());

    const double newLength = sourceLength / speed;
    project.trackClips[index].end = oldStart + newLength;
    project.trackClips[index].speed = speed;

    // The carried pieces under the old range keep covering what the clip covers: each end
    // follows the same squeeze of the range, at the same speed.
    const double oldLength = oldEnd - oldStart;
    // Scales a time about the clip's start, which stays fixed: for a clip at 5 to 9 whose length
    // drops from 4 to 2, time 7 maps to 6.
    auto retimed = [&](double t) {
        return oldStart + (t - oldStart) * (oldLength > 0 ? newLength / oldLength : 0.0);
    };
    // Remembered so that the ripple doesn't move these pieces a second time. Stretching 5 to 9 to
    // twice its length takes a piece's start from 8 to 11, past the old end, where it would look
    // like a later clip.
    std::vector<std::size_t> retimedLinked;
    for (std::size_t i = 0; i < project.trackClips.size(); ++i) {
        TimelineTrackClip& clip = project.trackClips[i];
        if (i == index || std::find(carried.begin(), carried.end(), clip.trackID) == carried.end())
            continue;
        // A strict overlap test: pieces that merely touch the old range at a bound are not
        // retimed.
        if (!(clip.start < oldEnd && clip.end > oldStart)) continue;
        if (oldLength > 0) {
            clip.start = retimed(clip.start);
            clip.end = retimed(clip.end);
        } else {
            // Without a positive old length there is no scale to apply, so the length comes from
            // the piece's own media and the new speed.
            clip.end = clip.start + std::max(clip.sourceEnd - clip.sourceStart, 0.0) / speed;
        }
        clip.speed = speed;
        retimedLinked.push_back(i);
    }

    // Negative when the clip got shorter: from 4 to 2 gives -2, and later clips move left by that
    // much.
    const double delta = newLength - std::max(oldEnd - oldStart, 0.0);
    if (std::abs(delta) > speedChangeThreshold) {
        if (ripple) {
            const auto rippleTracks = rippleTrackIDs(project.trackClips[index], carried);
            for (std::size_t i = 0; i < project.trackClips.size(); ++i) {
                if (i == index) continue;
                if (std::find(retimedLinked.begin(), retimedLinked.end(), i) != retimedLinked.end())
                    continue;
                TimelineTrackClip& clip = project.trackClips[i];
                // Compared with the old end, as these clips have not moved yet. One that starts
                // before it overlaps the edited clip and stays put.
                if (!rippleTracks.contains(clip.trackID) || clip.start < oldEnd) continue;
                // The start can't fall below zero, nor the end below the start.
                clip.start = std::max(clip.start + delta, 0.0);
                clip.end = std::max(clip.end + delta, clip.start);
            }
        }
        // The lanes follow the clip's change of length: a clip that already played fast
        // shrinks by less than its new speed.
        if (onScreencastTrack && oldLength > 0 && newLength > 0)
            remapTimes(project, ripple, oldStart, oldEnd, oldLength / newLength);
    }

    // The source duration is raised to hold the last clip but never lowered here, and this happens
    // before the project's duration is refreshed.
    double latestClipEnd = 0;
    for (const TimelineTrackClip& clip : project.trackClips)
        latestClipEnd = std::max(latestClipEnd, clip.end);
    if (latestClipEnd > project.sourceDuration) project.sourceDuration = latestClipEnd;

    // The placement is worked out as an argument, so it describes the out point as it stood before
    // the refresh changes anything.
    refreshProjectDuration(project, outPointPlacement(project));
    revalidateClipTransitions(project);
    return true;
}

bool setRippleOnSpeedChange(TimelineProject& project, bool value) {
    // Setting the value it already has is reported as no change.
    if (project.rippleOnSpeedChange == value) return false;
    project.rippleOnSpeedChange = value;
    revalidateClipTransitions(project);
    return true;
}

// A store operation's answer, with the transitions brought in line after a change.
bool afterClipEdit(TimelineProject& project, bool changed) {
    if (changed) revalidateClipTransitions(project);
    return changed;
}

// ---- Selection cases ---------------------------------------------------------------------

bool selectTimelineItems(TimelineProject& project, const TimelineSelectionSet& items) {
    // Items that don't exist in the project are dropped without failing the request.
    TimelineSelectionSet valid;
    for (const Item& item : items)
        if (selectionItemExists(project, item)) valid.insert(item);
    project.selectedTimelineItems = std::move(valid);
    std::optional<Item> primary;
    // The first item in the set's own order becomes the primary one. With nothing valid left, the
    // empty optional is passed on.
    if (!project.selectedTimelineItems.empty()) primary = *project.selectedTimelineItems.begin();
    setPrimarySelection(project, primary);
    return false;
}

// The id is stored without checking that such a clip exists. A null id clears the clip selection
// and leaves the other kinds alone.
bool selectClip(TimelineProject& project, const std::optional<Uuid>& id) {
    project.selectedClipID = id;
    if (!id) return false;
    // A visual asset stays selected beside the clip.
    clearSelectionsExcept(project,
                          {TimelineSelectionKind::clip, TimelineSelectionKind::visualAsset});
    return false;
}

bool toggleTrackVisibility(TimelineProject& project, const std::string& id) {
    auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                              [&](const TimelineTrack& t) { return t.id == id; });
    // An id without a track is refused, with one exception, the cursor-visibility strip, and that
    // too is refused if the strip already has a track.
    if (track == project.tracks.end()) {
        // The cursor-visibility strip's first toggle makes its track, turning over what it
        // showed until then.
        if (id != cursorVisibilityStripTrackID || cursorVisibilityStripTrack(project)) return false;
        // Read before the push, so the new track can't influence the answer.
        const bool shown = isCursorVisibilityStripShown(project);
        project.tracks.push_back(TimelineTrack{.id = id,
                                               .kind = TimelineTrackKind::cursor,
                                               .source = std::nullopt,
                                               .hasContent = false,
                                               .editable = true,
                                               .isVisible = !shown,
                                               .mediaRelativePath = std::nullopt});
        return true;
    }
    track->isVisible = !track->isVisible;
    revalidateClipTransitions(project);
    return true;
}

bool clearTimelineSelection(TimelineProject& project) {
    // The item set and the individual selections are held separately, so both have to be emptied.
    project.selectedTimelineItems.clear();
    clearItemSelections(project);
    return false;
}

}  // namespace

namespace selection_and_clips {

bool reduce(TimelineEditContext& context, const Op::SelectTimelineItem& payload) {
    TimelineProject& project = context.project;
    selectTimelineItem(project, payload.value);
    return false;
}

bool reduce(TimelineEditContext& context, const Op::ToggleTimelineItemSelection& payload) {
    TimelineProject& project = context.project;
    toggleTimelineItemSelection(project, payload.value);
    return false;
}

bool reduce(TimelineEditContext& context, const Op::SelectTimelineItems& payload) {
    TimelineProject& project = context.project;
    return selectTimelineItems(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::DeleteSelectedTimelineItems& payload) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, deleteSelectedTimelineItems(project, payload.mode));
}

bool reduce(TimelineEditContext& context, const Op::SelectClip& payload) {
    TimelineProject& project = context.project;
    return selectClip(project, payload.value);
}

// No afterClipEdit here: setClipRange revalidates the transitions itself, as duplicateClip and
// setClipSpeed do.
bool reduce(TimelineEditContext& context, const Op::SetClipRange& payload) {
    TimelineProject& project = context.project;
    return setClipRange(project, payload);
}

bool reduce(TimelineEditContext& context, const Op::SplitAllClips& payload) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, splitAllClips(project, payload.at));
}

bool reduce(TimelineEditContext& context, const Op::SplitClip& p) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, splitClip(project, p.id, p.at, p.mode));
}

bool reduce(TimelineEditContext& context, const Op::MergeAdjacentClips& p) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, mergeAdjacentClips(project, p.leftID, p.rightID));
}

bool reduce(TimelineEditContext& context, const Op::DeleteSelectedClip& payload) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, deleteSelectedClip(project, payload.mode));
}

bool reduce(TimelineEditContext& context, const Op::DuplicateClip& payload) {
    TimelineProject& project = context.project;
    return duplicateClip(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::SetClipSpeed& p) {
    TimelineProject& project = context.project;
    return setClipSpeed(project, p.id, p.speed);
}

bool reduce(TimelineEditContext& context, const Op::InsertFrameHold& p) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, insertFrameHold(project, p.trackID, p.at, p.duration));
}

bool reduce(TimelineEditContext& context, const Op::SetRippleOnSpeedChange& payload) {
    TimelineProject& project = context.project;
    return setRippleOnSpeedChange(project, payload.value);
}

bool reduce(TimelineEditContext& context, const Op::ToggleTrackVisibility& payload) {
    TimelineProject& project = context.project;
    return toggleTrackVisibility(project, payload.id);
}

bool reduce(TimelineEditContext& context, const Op::ClearTimelineSelection&) {
    TimelineProject& project = context.project;
    return clearTimelineSelection(project);
}

bool reduce(TimelineEditContext& context, const Op::SplitSelectedClipAtPlayhead&) {
    TimelineProject& project = context.project;
    // Without a selected clip there is nothing to split, and the optional must not be read.
    if (!project.selectedClipID) return false;
    // Copied: the split selects the new part through the same field.
    const Uuid selected = *project.selectedClipID;
    return afterClipEdit(project, splitClip(project, selected, project.playhead,
                                            TimelineSplitMode::selectedAtPlayhead));
}

bool reduce(TimelineEditContext& context, const Op::SplitAllClipsAtPlayhead&) {
    TimelineProject& project = context.project;
    return afterClipEdit(project, splitAllClips(project, project.playhead));
}

}  // namespace selection_and_clips

}  // namespace vexelo
