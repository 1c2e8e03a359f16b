/*
 * Works out which tracks of a recording an edit to one clip carries over to, and splits clips or
 * cuts a span on a single track. carriedTrackIDs only reads the project and returns ids in the
 * form the two editing functions take. cutTrackClipSpan relies on splitTrackClipsAt to put clip
 * edges at both ends of its span before it removes anything. Both use the same tolerance, so an
 * edge too close to split at still counts as lying on the cut.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineLinkedClips.h"

#include <algorithm>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

namespace vexelo {

namespace {

// Closer than this to a clip's end is the end itself: no sliver is split off.
constexpr double linkedSplitTolerance = 0.0001;
// Floor for the divisor in the split's fraction. A clip picked for splitting is longer than two
// tolerances, so its real length is what divides.
constexpr double shortestLinkedClipDivisor = 0.0001;

const TimelineTrack* takeTrackWithID(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// Either the track's id or its source, ignoring surrounding whitespace, is enough to mark it.
bool isVoiceOverTrack(const TimelineTrack& track) {
    if (track.id == "vuz_audio" || track.id == "vuz_webcam") return true;
    return track.source && trimmedWhitespaceAndNewlinesView(*track.source) == "vuz";
}

// The first track of the recording (not of a voice-over take) that `predicate` accepts.
template <class Predicate>
const TimelineTrack* firstRecordedTrack(const TimelineProject& project, Predicate predicate) {
    for (const TimelineTrack& track : project.tracks)
        if (!isVoiceOverTrack(track) && predicate(track)) return &track;
    return nullptr;
}

bool isTakeScreenTrack(const TimelineTrack& track) {
    return track.kind == TimelineTrackKind::screencast;
}
bool isTakeWebcamTrack(const TimelineTrack& track) {
    return track.kind == TimelineTrackKind::webcam;
}

// The pairing of linkedTrackID, found among the recording's tracks only: a voice-over camera
// that sorts before the recorded one is not the microphone's partner.
const TimelineTrack* recordedPartner(const TimelineProject& project, const TimelineTrack& track) {
    // Pairs run both ways: screen with system audio, webcam with microphone. The result is null
    // when the recording has no such track.
    switch (track.kind) {
        case TimelineTrackKind::screencast:
            return firstRecordedTrack(project, isSystemAudioTrack);
        case TimelineTrackKind::audio:
            // System audio is tested first, so a track that passed both tests would pair with the
            // screen. Audio that passes neither has no partner.
            if (isSystemAudioTrack(track)) return firstRecordedTrack(project, isTakeScreenTrack);
            if (isMicrophoneTrack(track)) return firstRecordedTrack(project, isTakeWebcamTrack);
            return nullptr;
        case TimelineTrackKind::webcam:
            return firstRecordedTrack(project, isMicrophoneTrack);
        default:
            return nullptr;
    }
}

}  // namespace

std::vector<std::string> carriedTrackIDs(const TimelineProject& project,
                                         const TimelineTrackClip& clip) {
    const TimelineTrack* track = takeTrackWithID(project, clip.trackID);
    if (!track || isVoiceOverTrack(*track)) return {};
    // May hold null or the same track twice. Neither matters, because the loop below looks up the
    // addresses of real tracks and visits each track once.
    std::vector<const TimelineTrack*> carried = {recordedPartner(project, *track)};
    // A missing or blank media path counts as the recording itself. A screen-track clip with its
    // own media carries only the system audio partner.
    const bool playsTheRecording =
        !clip.mediaRelativePath ||
        trimmedWhitespaceAndNewlinesView(*clip.mediaRelativePath).empty();
    if (isTakeScreenTrack(*track) && playsTheRecording) {
        carried.push_back(firstRecordedTrack(project, isMicrophoneTrack));
        carried.push_back(firstRecordedTrack(project, isTakeWebcamTrack));
    }
    std::vector<std::string> ids;
    // Walking the project's tracks, not `carried`, gives the result project order. The clip's own
    // track and ids already listed are skipped.
    for (const TimelineTrack& t : project.tracks) {
        if (t.id == clip.trackID || std::find(ids.begin(), ids.end(), t.id) != ids.end()) continue;
        if (std::find(carried.begin(), carried.end(), &t) != carried.end()) ids.push_back(t.id);
    }
    return ids;
}

bool splitTrackClipsAt(TimelineProject& project, const std::string& trackID, double time) {
    const CowVector<TimelineTrackClip>& read = project.trackClips;
    // Ids are gathered first because each split inserts into the list being searched, which would
    // upset a running loop and shift positions.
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
        // A clip at 10…20 showing source 0…20, split at 13, has fraction 0.3 and source point 6:
        // the left part shows 0…6, the right 6…20. A source range that runs backwards counts as
        // empty, so the point stays at sourceStart.
        const double sourceSplit =
            clip.sourceStart + fraction * std::max(0.0, clip.sourceEnd - clip.sourceStart);
        TimelineTrackClip right = clip;
        right.id = Uuid::random();
        right.start = time;
        right.sourceStart = sourceSplit;
        project.trackClips.insert(clips.begin() + index + 1, std::move(right));
        // The right part went in at index + 1, so the left one is still at `index`; it is looked
        // up again because the insertion can move elements.
        TimelineTrackClip& left = project.trackClips[static_cast<std::size_t>(index)];
        left.end = time;
        left.sourceEnd = sourceSplit;
    }
    return !spanning.empty();
}

bool cutTrackClipSpan(TimelineProject& project, const std::string& trackID, double start,
                      double end) {
    // Written as a negation so that a NaN bound is turned away too.
    if (!(end > start)) return false;
    bool changed = splitTrackClipsAt(project, trackID, start);
    // The split comes before `|| changed` so that it runs even when the first one succeeded.
    // Cutting 12…15 from a clip at 10…20 gives 10…12 and 12…20, then this call divides the latter
    // at 15, leaving 12…15 to be erased.
    changed = splitTrackClipsAt(project, trackID, end) || changed;
    // The tolerance lets a clip go whose edge lies just outside the span, where no split was made.
    const bool removed = erase_if(project.trackClips, [&](const TimelineTrackClip& clip) {
                             return clip.trackID == trackID &&
                                    clip.start >= start - linkedSplitTolerance &&
                                    clip.end <= end + linkedSplitTolerance;
                         }) > 0;
    return removed || changed;
}

}  // namespace vexelo
