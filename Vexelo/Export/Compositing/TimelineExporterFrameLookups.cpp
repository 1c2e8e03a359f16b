/*
 * Scans the project's tracks and clips to choose the one clip of a kind that covers a time, and to
 * tell whether a clip or the chosen music brings sound. Track visibility is settled first, as a
 * set of track ids; clips are then matched against that set, since a clip is tied to its track by
 * id. The music question is handed on to exportedBackgroundMusic.
 */
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineRecordedFrame.h"

namespace vexelo::TimelineExporter {

std::optional<TimelineTrackClip> activeClip(TimelineTrackKind kind, const TimelineProject& project,
                                            double t) {
    // The screen's rule is the one redactions find their frame by.
    if (kind == TimelineTrackKind::screencast) return shownScreenClip(project, t);
    std::unordered_set<std::string> trackIDs;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind == kind && track.isVisible) trackIDs.insert(track.id);
    }
    if (trackIDs.empty()) return std::nullopt;

    std::vector<const TimelineTrackClip*> covering;
    for (const TimelineTrackClip& clip : project.trackClips) {
        // With clips 0–5 and 5–8, a time of 5 collects both, and the sort below puts the first in
        // front. A NaN time covers nothing.
        if (trackIDs.contains(clip.trackID) && clip.start <= t && t <= clip.end) {
            covering.push_back(&clip);
        }
    }
    if (covering.empty()) return std::nullopt;
    // Stable, so of two clips starting together the one stored first wins.
    std::stable_sort(
        covering.begin(), covering.end(),
        [](const TimelineTrackClip* a, const TimelineTrackClip* b) { return a->start < b->start; });
    if (kind == TimelineTrackKind::webcam) {
        // The second sort puts webcamClipPrecedes above start time. Being stable, it leaves clips
        // that rank alike in the start order of the first sort, so the two sorts can't be swapped.
        std::stable_sort(covering.begin(), covering.end(),
                         [](const TimelineTrackClip* a, const TimelineTrackClip* b) {
                             return webcamClipPrecedes(*a, *b);
                         });
    }
    return *covering.front();
}

bool hasAudibleBackgroundMusic(const TimelineProject& project,
                               const TimelineBackgroundMusicCatalog& catalog) {
    return exportedBackgroundMusic(project.backgroundMusicSelection, catalog).has_value();
}

bool hasAudibleBackgroundMusic(const TimelineProject& project) {
    return hasAudibleBackgroundMusic(project, TimelineBackgroundMusicCatalog::shared());
}

bool isAudioTrack(const TimelineTrack& track, const TimelineTrackClip& clip) {
    return track.id == clip.trackID && track.kind == TimelineTrackKind::audio;
}

bool isAudioClip(const TimelineTrackClip& clip, const TimelineProject& project) {
    // Without a path the tracks aren't searched at all.
    if (!clip.mediaRelativePath || clip.mediaRelativePath->empty()) return false;
    // A clip whose track id matches no track is not an audio clip. Track visibility plays no part
    // here.
    return std::any_of(project.tracks.begin(), project.tracks.end(),
                       [&](const TimelineTrack& track) { return isAudioTrack(track, clip); });
}

}  // namespace vexelo::TimelineExporter
