/*
 * Keeps what lies over a clip in step when the clip is trimmed or moved. Both functions take the
 * clip as it was, find its track and change nothing if the track is of the wrong kind. A
 * screencast edit is passed on to the recorded, webcam, editable and privacy lanes; a microphone
 * move shifts subtitles and transcript words by the clip's offset and then tidies them.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineClipFollowing.h"

#include <cmath>

#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"

namespace vexelo {

namespace {

constexpr double shiftTolerance = 0.0001;

const TimelineTrack* trackNamed(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

double clampedMovedTime(const TimelineProject& project, double x) {
    if (!std::isfinite(x)) return 0;
    return std::min(std::max(x, 0.0), project.duration);
}

// Carries the items overlapping the clip's old span by the offset; returns whether any moved.
// Only the items that move are read and rewritten.
template <class Lane>
bool carry(const TimelineProject& project, Lane& items, const TimelineTrackClip& clip,
           double offset) {
    auto moved = [&](double start, double end, double& newStart, double& newEnd) {
        // Touching is not overlapping: for a clip at 10 to 20, an item at 8 to 10 stays, while one
        // at 8 to 11 moves whole. An item whose clamped times equal its old ones counts as
        // unmoved.
        if (!(end > clip.start + shiftTolerance && start < clip.end - shiftTolerance)) return false;
        newStart = clampedMovedTime(project, start + offset);
        newEnd = clampedMovedTime(project, end + offset);
        return !(newStart == start && newEnd == end);
    };
    // In a sorted lane, items from this index on start too late to overlap, so the rewrite can
    // stop there. An unsorted lane has to be looked at to its end.
    const std::size_t stop =
        items.isSortedByTime() ? items.lowerBoundTime(clip.end - shiftTolerance) : items.size();
    return items.rewrite(
        stop, LaneTimeMap{},
        [&](const auto& stored, const LaneTimeMap& map) {
            double s = 0, e = 0;
            return moved(map(stored.start), map(stored.end), s, e);
        },
        [&](auto item, auto& out) {
            // The same fields are input and output. That works because moved takes the old times
            // by value, so writing the new start does not disturb the end.
            moved(item.start, item.end, item.start, item.end);
            out.push_back(std::move(item));
        });
}

}  // namespace

bool syncLanesWithScreenClipEdit(TimelineProject& project, const TimelineTrackClip& clip,
                                 TimelineClipEditMode mode, double newStart, double newEnd) {
    const TimelineTrack* track = trackNamed(project, clip.trackID);
    if (!track || track->kind != TimelineTrackKind::screencast) return false;
    switch (mode) {
        case TimelineClipEditMode::trimStart: {
            // False asks for a lift, so later items keep their times. A clip at 10 to 20 trimmed
            // to start at 12 loses what lies over 10 to 12. Below, each call stands left of the ||
            // so that it runs even when something has already changed.
            bool changed = removeRecordedEvents(project, false, clip.start, newStart);
            changed = removeWebcamItems(project, false, clip.start, newStart) || changed;
            return removeEditableItems(project, false, clip.start, newStart) || changed;
        }
        case TimelineClipEditMode::trimEnd: {
            bool changed = removeRecordedEvents(project, false, newEnd, clip.end);
            changed = removeWebcamItems(project, false, newEnd, clip.end) || changed;
            return removeEditableItems(project, false, newEnd, clip.end) || changed;
        }
        case TimelineClipEditMode::move: {
            bool changed = moveRecordedEvents(project, clip.start, clip.end, newStart, newEnd);
            changed = moveEditableItems(project, clip.start, clip.end, newStart, newEnd) || changed;
            changed = moveWebcamItems(project, clip.start, clip.end, newStart, newEnd) || changed;
            // The redactions over the clip's frames go with them. A trim moves no frame, so it
            // leaves them alone.
            if (std::abs(newStart - clip.start) > shiftTolerance && newEnd > newStart)
                changed = movePrivacyLanes(project, clip.start, clip.end, newStart) || changed;
            return changed;
        }
    }
    return false;
}

bool moveSubtitlesWithClip(TimelineProject& project, const TimelineTrackClip& clip,
                           double newStart) {
    const TimelineTrack* track = trackNamed(project, clip.trackID);
    if (!track || !isMicrophoneTrack(*track)) return false;
    const double offset = newStart - clip.start;
    // Written as a negated comparison so that a NaN offset is refused too.
    if (!(std::abs(offset) > shiftTolerance)) return false;
    bool changed = carry(project, project.subtitleSegments, clip, offset);
    changed = carry(project, project.transcriptWords, clip, offset) || changed;
    // Runs after both lists have moved, and can report a change even when neither did.
    changed = normalizeSubtitles(project) || changed;
    return changed;
}

}  // namespace vexelo
