#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRangeLanes.h"

namespace vexelo {

namespace {

constexpr double kShortestClipDivisor = 0.0001;

bool isClipTrackKind(TimelineTrackKind kind) {
    return kind == TimelineTrackKind::screencast || kind == TimelineTrackKind::audio ||
           kind == TimelineTrackKind::webcam;
}

// The source time shown at timeline time `t` of the clip, mapped linearly over its ranges as a
// split maps it.
double sourceTimeInClip(const TimelineTrackClip& clip, double t) {
    const double length = clip.end - clip.start;
    const double fraction =
        std::clamp((t - clip.start) / std::max(length, kShortestClipDivisor), 0.0, 1.0);
    return clip.sourceStart + fraction * std::max(0.0, clip.sourceEnd - clip.sourceStart);
}

// A clip that still reaches into s…e after the splits (the split refuses parts under 0.25 s) is
// cut back to its parts outside the range, so that the clips lose exactly the span every lane
// loses; left alone it would keep frames the lanes no longer have, and later clips would move
// over it. One across the whole range leaves two parts, the right one with a new id.
bool trimClipsReachingIntoRange(TimelineProject& project, const std::set<std::string>& ids,
                                double s, double e) {
    bool changed = false;
    auto& clips = project.trackClips;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        TimelineTrackClip& clip = clips[i];
        if (!ids.contains(clip.trackID)) continue;
        if (!(clip.start < e && clip.end > s)) continue;
        if (clip.start >= s && clip.end <= e) continue;  // removed whole below
        const TimelineTrackClip original = clip;
        if (original.start < s && original.end > e) {
            TimelineTrackClip right = original;
            right.id = Uuid::random();
            right.start = e;
            right.sourceStart = sourceTimeInClip(original, e);
            clip.end = s;
            clip.sourceEnd = sourceTimeInClip(original, s);
            clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(right));
            ++i;
        } else if (original.start < s) {
            clip.end = s;
            clip.sourceEnd = sourceTimeInClip(original, s);
        } else {
            clip.start = e;
            clip.sourceStart = sourceTimeInClip(original, e);
        }
        changed = true;
    }
    return changed;
}

}  // namespace

std::set<std::string> clipTrackIDs(const TimelineProject& project) {
    std::set<std::string> ids;
    for (const TimelineTrack& track : project.tracks)
        if (isClipTrackKind(track.kind)) ids.insert(track.id);
    return ids;
}

bool splitClipTracks(TimelineProject& project, double time) {
    const auto ids = clipTrackIDs(project);
    // Collected first, so the splits never see a half-changed list.
    std::vector<Uuid> spanning;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (ids.contains(clip.trackID) && clip.start < time && time < clip.end)
            spanning.push_back(clip.id);
    // Room for the new parts up front: an insert into the list just copied off the undo
    // snapshot would double its capacity, and every snapshot would keep that slack.
    if (!spanning.empty()) project.trackClips.reserve(project.trackClips.size() + spanning.size());
    bool changed = false;
    for (const Uuid& id : spanning)
        changed = splitClip(project, id, time, TimelineSplitMode::allAtPlayhead) || changed;
    return changed;
}

bool rippleDeleteRange(TimelineProject& project, double start, double end) {
    TimelineProject& p = project;
    double s = start > 0 ? start : 0;
    s = std::min(s, p.duration);
    double e = end > s ? end : s;
    e = std::min(e, p.duration);
    const double length = e - s;
    if (!(length >= timelineMinimumRangeLength)) return false;
    const TimelineOutPointPlacement outPoint = outPointPlacement(p);

    splitClipTracks(p, s);
    splitClipTracks(p, e);
    const auto ids = clipTrackIDs(p);
    trimClipsReachingIntoRange(p, ids, s, e);
    erase_if(p.trackClips, [&](const TimelineTrackClip& c) {
        return ids.contains(c.trackID) && c.start >= s && c.end <= e;
    });
    for (TimelineTrackClip& clip : p.trackClips) {
        if (!ids.contains(clip.trackID) || clip.start < e) continue;
        clip.start -= length;
        clip.end -= length;
    }

    removeRecordedEvents(p, true, s, e);
    removeEditableItems(p, true, s, e);
    rippleSubtitleRange(p, s, e);
    removeWebcamItems(p, true, s, e);
    removeAutoEditSuggestions(p, true, s, e);
    cutPrivacyLanes(p, s, e, true);

    refreshProjectDuration(p, outPoint);
    return true;
}

}  // namespace vexelo
