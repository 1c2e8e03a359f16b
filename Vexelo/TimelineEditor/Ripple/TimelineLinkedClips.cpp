#include "Vexelo/TimelineEditor/Ripple/TimelineLinkedClips.h"

#include <algorithm>
#include <vector>

#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"

namespace vexelo {

namespace {

// Closer than this to a clip's end is the end itself: no sliver is split off.
constexpr double linkedSplitTolerance = 0.0001;
constexpr double shortestLinkedClipDivisor = 0.0001;

}  // namespace

std::optional<std::string> linkedTrackIDOfTrack(const TimelineProject& project,
                                                const std::string& trackID) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == trackID) return linkedTrackID(project, track);
    return std::nullopt;
}

bool splitTrackClipsAt(TimelineProject& project, const std::string& trackID, double time) {
    const CowVector<TimelineTrackClip>& read = project.trackClips;
    std::vector<Uuid> spanning;
    for (const TimelineTrackClip& clip : read)
        if (clip.trackID == trackID && clip.start + linkedSplitTolerance < time &&
            time < clip.end - linkedSplitTolerance)
            spanning.push_back(clip.id);
    for (const Uuid& id : spanning) {
        const CowVector<TimelineTrackClip>& clips = project.trackClips;
        const auto found = std::find_if(clips.begin(), clips.end(),
                                        [&](const TimelineTrackClip& c) { return c.id == id; });
        const auto index = found - clips.begin();
        const TimelineTrackClip clip = *found;
        // The source point maps linearly over the clip's own ranges, as a blade split maps it.
        const double fraction = std::clamp(
            (time - clip.start) / std::max(clip.end - clip.start, shortestLinkedClipDivisor), 0.0,
            1.0);
        const double sourceSplit =
            clip.sourceStart + fraction * std::max(0.0, clip.sourceEnd - clip.sourceStart);
        TimelineTrackClip right = clip;
        right.id = Uuid::random();
        right.start = time;
        right.sourceStart = sourceSplit;
        project.trackClips.insert(clips.begin() + index + 1, std::move(right));
        TimelineTrackClip& left = project.trackClips[static_cast<std::size_t>(index)];
        left.end = time;
        left.sourceEnd = sourceSplit;
    }
    return !spanning.empty();
}

bool cutTrackClipSpan(TimelineProject& project, const std::string& trackID, double start,
                      double end) {
    if (!(end > start)) return false;
    bool changed = splitTrackClipsAt(project, trackID, start);
    changed = splitTrackClipsAt(project, trackID, end) || changed;
    const bool removed = erase_if(project.trackClips, [&](const TimelineTrackClip& clip) {
                             return clip.trackID == trackID &&
                                    clip.start >= start - linkedSplitTolerance &&
                                    clip.end <= end + linkedSplitTolerance;
                         }) > 0;
    return removed || changed;
}

}  // namespace vexelo
