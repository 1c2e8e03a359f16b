/*
 * Lists what a range selection can pick up as frames, each holding an item, a lane number and a
 * time range. The main function walks the shown tracks in lane order, adds the clips of lanes that
 * hold them, then adds the items belonging to the track's kind. Lanes that mix two kinds go
 * through a shared merge that settles near-equal starts by kind. Order in the result therefore
 * runs by lane first, and within a lane by group, not by start across the whole lane.
 */
#include "Vexelo/Editor/Timeline/TimelineSelectionFrames.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"

namespace vexelo {

namespace {

// Starts no further apart than this, in seconds, count as equal in mixed lanes.
constexpr double frameStartTolerance = 0.0001;
// Gives a transition of zero length a frame 0.002 s wide, so it still covers some time.
constexpr double minimumTransitionHalfWidth = 0.001;

// One entry of a lane that mixes two kinds: the kind listed first wins equal starts.
struct MixedLaneEntry {
    double start = 0;
    // Lower values go first.
    int priority = 0;
    TimelineSelectionFrame frame;
};

// An entry of priority 0 at 2.00005 goes ahead of one of priority 1 at 2.0, because the gap is
// within the tolerance. Entries alike in both keep the order they were added in.
std::vector<TimelineSelectionFrame> mixedLaneFrames(std::vector<MixedLaneEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MixedLaneEntry& a, const MixedLaneEntry& b) {
                         if (std::abs(a.start - b.start) > frameStartTolerance)
                             return a.start < b.start;
                         return a.priority < b.priority;
                     });
    std::vector<TimelineSelectionFrame> frames;
    frames.reserve(entries.size());
    for (MixedLaneEntry& entry : entries) frames.push_back(std::move(entry.frame));
    return frames;
}

void sortFramesByStart(std::vector<TimelineSelectionFrame>& frames) {
    std::stable_sort(frames.begin(), frames.end(),
                     [](const TimelineSelectionFrame& a, const TimelineSelectionFrame& b) {
                         return a.start < b.start;
                     });
}

// Appends a frame per item of `list`, by start (stable).
template <class List>
void appendByStart(std::vector<TimelineSelectionFrame>& out, const List& list, std::int64_t lane,
                   TimelineSelectionItem (*make)(Uuid)) {
    // Sorted in a list of its own, so frames already in `out` keep their places ahead of these.
    std::vector<TimelineSelectionFrame> frames;
    for (const auto& item : list)
        frames.push_back({make(item.id), lane, double(item.start), double(item.end)});
    sortFramesByStart(frames);
    out.insert(out.end(), std::make_move_iterator(frames.begin()),
               std::make_move_iterator(frames.end()));
}

}  // namespace

bool isRangeSelectableLane(const TimelineProject& project, const TimelineTrack& track) {
    return isLaneShown(project, track);
}

// Centres the frame on the cut where the leading clip ends: a clip ending at 10 with a transition
// of 1 s gives 9.5 to 10.5. Without that clip there is no time to place it at, so the result is
// empty.
std::optional<TimelineSelectionFrame> clipTransitionSelectionFrame(
    const TimelineProject& project, const TimelineClipTransition& transition,
    std::int64_t laneIndex) {
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (clip.id != transition.leadingClipID) continue;
        const double half = std::max(minimumTransitionHalfWidth, transition.duration * 0.5);
        return TimelineSelectionFrame{TimelineSelectionItem::clipTransition(transition.id),
                                      laneIndex, clip.end - half, clip.end + half};
    }
    return std::nullopt;
}

// Annotations carry priority 0 and visual assets 1, so an annotation comes first when the two
// start together.
std::vector<TimelineSelectionFrame> overlaysLaneSelectionFrames(const TimelineProject& project,
                                                                std::int64_t laneIndex) {
    std::vector<MixedLaneEntry> entries;
    for (const TimelineAnnotation& a : project.annotations)
        entries.push_back(
            {a.startTime,
             0,
             {TimelineSelectionItem::annotation(a.id), laneIndex, a.startTime, a.endTime}});
    for (const TimelineVisualAsset& v : project.visualAssets)
        entries.push_back(
            {v.startTime,
             1,
             {TimelineSelectionItem::visualAsset(v.id), laneIndex, v.startTime, v.endTime}});
    return mixedLaneFrames(std::move(entries));
}

std::vector<TimelineSelectionFrame> redactionsLaneSelectionFrames(const TimelineProject& project,
                                                                  std::int64_t laneIndex) {
    std::vector<MixedLaneEntry> entries;
    for (const TimelineRedactionDetection& r : project.redactionDetections) {
        // Detections of another origin get no frame, so a range selection can't pick them up.
        if (r.origin != TimelineRedactionOrigin::manual) continue;
        entries.push_back(
            {r.start,
             0,
             {TimelineSelectionItem::redactionDetection(r.id), laneIndex, r.start, r.end}});
    }
    for (const TimelineTextReplacementOverlay& o : project.textReplacementOverlays)
        entries.push_back(
            {o.start,
             1,
             {TimelineSelectionItem::textReplacementOverlay(o.id), laneIndex, o.start, o.end}});
    return mixedLaneFrames(std::move(entries));
}

std::vector<TimelineSelectionFrame> timelineSelectionFrames(const TimelineProject& project) {
    using Item = TimelineSelectionItem;
    std::vector<TimelineSelectionFrame> frames;
    // Counts shown lanes only. The pane layout uses the same track order and the same shown test,
    // so this number matches the index of the track's row there. The music row doesn't shift it,
    // being kept outside those rows.
    std::int64_t lane = 0;
    for (const TimelineTrack& track :
         sortTracksInLaneOrder({project.tracks.data(), project.tracks.size()})) {
        // Skips the increment at the loop's end too, so a hidden track leaves no gap in the
        // numbering.
        if (!isRangeSelectableLane(project, track)) continue;
        if (laneHoldsClips(track.kind)) {
            std::vector<TimelineSelectionFrame> clips;
            // Clips of all tracks share one list, so each lane picks out its own by track id
            // before sorting.
            for (const TimelineTrackClip& clip : project.trackClips)
                if (clip.trackID == track.id)
                    clips.push_back({Item::clip(clip.id), lane, clip.start, clip.end});
            sortFramesByStart(clips);
            frames.insert(frames.end(), std::make_move_iterator(clips.begin()),
                          std::make_move_iterator(clips.end()));
        }
        switch (track.kind) {
            case TimelineTrackKind::screencast:
                // Transitions follow the lane's clips in project order, unsorted; those whose
                // leading clip isn't found are left out.
                for (const TimelineClipTransition& transition : project.clipTransitions)
                    if (auto frame = clipTransitionSelectionFrame(project, transition, lane))
                        frames.push_back(std::move(*frame));
                // Segments are listed only while their strip is shown, so nothing invisible gets
                // selected.
                if (isCursorVisibilityStripShown(project))
                    appendByStart(frames, project.cursorVisibilitySegments, lane,
                                  &Item::cursorVisibilitySegment);
                break;
            case TimelineTrackKind::zoom:
                appendByStart(frames, project.zoomSegments, lane, &Item::zoomSegment);
                break;
            case TimelineTrackKind::punch3D:
                appendByStart(frames, project.punch3DSegments, lane, &Item::punch3DSegment);
                break;
            case TimelineTrackKind::overlays:
                for (TimelineSelectionFrame& f : overlaysLaneSelectionFrames(project, lane))
                    frames.push_back(std::move(f));
                break;
            case TimelineTrackKind::webcamLayout:
                appendByStart(frames, project.webcamLayoutSegments, lane,
                              &Item::webcamLayoutSegment);
                break;
            case TimelineTrackKind::subtitles:
                appendByStart(frames, project.subtitleSegments, lane, &Item::subtitleSegment);
                break;
            case TimelineTrackKind::redactions:
                for (TimelineSelectionFrame& f : redactionsLaneSelectionFrames(project, lane))
                    frames.push_back(std::move(f));
                break;
            // Other kinds add nothing here; any clips they hold were added above.
            default:
                break;
        }
        // Advances even when the lane gave no frames, because an empty lane still takes up a row.
        ++lane;
    }
    return frames;
}

}  // namespace vexelo
