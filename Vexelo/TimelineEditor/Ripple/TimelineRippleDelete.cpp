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

constexpr double shortestClipDivisor = 0.0001;

bool isClipTrackKind(TimelineTrackKind kind) {
    return kind == TimelineTrackKind::screencast || kind == TimelineTrackKind::audio ||
           kind == TimelineTrackKind::webcam;
}

// The source time shown at timeline time `t` of the clip, mapped linearly over its ranges as a
// split maps it.
double sourceTimeInClip(const TimelineTrackClip& clip, double t) {
    const double length = clip.end - clip.start;
    const double fraction =
        std::clamp((t - clip.start) / std::max(length, shortestClipDivisor), 0.0, 1.0);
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

namespace {

// The clips of the clip tracks `ids` that strictly contain `time`.
std::vector<Uuid> clipsSpanning(const TimelineProject& project, const std::set<std::string>& ids,
                                double time) {
    std::vector<Uuid> spanning;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (ids.contains(clip.trackID) && clip.start < time && time < clip.end)
            spanning.push_back(clip.id);
    return spanning;
}

bool splitEach(TimelineProject& project, const std::vector<Uuid>& clips, double time) {
    bool changed = false;
    for (const Uuid& id : clips)
        changed = splitClip(project, id, time, TimelineSplitMode::allAtPlayhead) || changed;
    return changed;
}

}  // namespace

bool splitClipTracks(TimelineProject& project, double time) {
    // Collected first, so the splits never see a half-changed list.
    const std::vector<Uuid> spanning = clipsSpanning(project, clipTrackIDs(project), time);
    // Room for the new parts up front: an insert into the list just copied off the undo
    // snapshot would double its capacity, and every snapshot would keep that slack.
    if (!spanning.empty()) project.trackClips.reserve(project.trackClips.size() + spanning.size());
    return splitEach(project, spanning, time);
}

bool splitClipTracks(TimelineProject& project, double first, double second) {
    const auto ids = clipTrackIDs(project);
    // A clip across both times leaves a part across `second` after the first split, under the id
    // it had; so both lists are known before any split, and the list grows only once.
    const std::vector<Uuid> atFirst = clipsSpanning(project, ids, first);
    std::vector<Uuid> atSecond = clipsSpanning(project, ids, second);
    const std::size_t room = atFirst.size() + atSecond.size();
    if (room > 0) project.trackClips.reserve(project.trackClips.size() + room);
    bool changed = splitEach(project, atFirst, first);
    // The right part of a split clip takes a new id; the part across `second` is found again.
    if (changed) atSecond = clipsSpanning(project, ids, second);
    return splitEach(project, atSecond, second) || changed;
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

    splitClipTracks(p, s, e);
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
