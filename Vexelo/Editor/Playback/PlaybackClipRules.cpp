/*
 * Picks the clip for a timeline time, finds the file behind it and the place in that file, and
 * works out the players' volumes. A clip from playbackClip or voiceOverClip can be handed on to
 * the file and source time functions; a take under review is first turned into a clip of the same
 * form, so those need no case for it. The relative paths of clips and tracks pass through
 * packageFile, whose empty answer leads to the next fallback. Nothing is kept between calls.
 */
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>

#include "Vexelo/Audio/Sounds/BackgroundMusicTiming.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// A path the project names, inside the package; none when it is blank or would leave it.
std::optional<std::filesystem::path> packageFile(const TimelineProject& project,
                                                 const std::optional<std::string>& relative) {
    if (!relative) return std::nullopt;
    const std::string trimmed = trimmedWhitespaceAndNewlines(*relative);
    if (trimmed.empty()) return std::nullopt;
    try {
        return resolvePackagePath(project.packageURL, trimmed);
    } catch (const PackagePathError&) {
        return std::nullopt;
    }
}

std::string asciiFolded(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The clip's progress over its source range at `time`, before any limit.
double mappedSourceTime(const TimelineTrackClip& clip, double time) {
    // The floor keeps a clip of no length from dividing by zero. Speed follows from the two ranges
    // and clip.speed is not read: a clip at 10 to 20 s over source 5 to 25 s is half through at 15
    // s, which gives 5 + 20 * 0.5 = 15.
    const double span = std::max(0.0001, clip.end - clip.start);
    double progress = (time - clip.start) / span;
    progress = std::min(1.0, progress);
    if (!(progress > 0)) progress = 0;
    return clip.sourceStart + std::max(0.0, clip.sourceEnd - clip.sourceStart) * progress;
}

}  // namespace

std::string formatPlayheadTime(double seconds) {
    // Above this the minutes no longer fit the label's integers; such times are not real.
    constexpr double largestShown = 1e12;
    const double a = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, largestShown) : 0;
    // Counted in hundredths with a little room, so that a time such as 20.4, which is a hair
    // below itself as a double, still reads 20.40 and not 20.39.
    const auto total = static_cast<std::int64_t>(std::floor(a * 100 + 1e-6));
    // 75.5 s is 7550 hundredths, so 75 whole seconds and 50 left, shown as 1:15.50.
    const std::int64_t whole = total / 100;
    const auto hundredths = static_cast<int>(total % 100);
    char text[48];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d.%02d", whole / 60,
                  static_cast<int>(whole % 60), hundredths);
    return text;
}

float clampPlayerVolume(double volume) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(volume > 0)) return 0;
    return static_cast<float>(std::min(volume, 2.0));
}

std::optional<std::filesystem::path> clipMediaURL(const TimelineProject& project,
                                                  const TimelineTrackClip& clip) {
    // A path of the clip's own that packageFile turns down counts as not set, so the track's path
    // is tried next.
    if (auto own = packageFile(project, clip.mediaRelativePath)) return own;
    const auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                                    [&](const TimelineTrack& t) { return t.id == clip.trackID; });
    if (track == project.tracks.end()) return std::nullopt;
    return packageFile(project, track->mediaRelativePath);
}

std::optional<std::filesystem::path> screencastSourceURL(const TimelineProject& project,
                                                         const TimelineTrackClip* clip) {
    if (!clip) return std::nullopt;
    if (auto file = clipMediaURL(project, *clip)) return file;
    return project.mediaURL;
}

std::filesystem::path webcamClipFile(const TimelineProject& project,
                                     const TimelineTrackClip& clip) {
    if (auto file = clipMediaURL(project, clip)) return *file;
    return packageCameraMovie(project);
}

std::filesystem::path packageCameraMovie(const TimelineProject& project) {
    return packageFile(project, std::string("webcam.mov")).value_or(std::filesystem::path());
}

// Three keys in turn: the voice-over camera track, then a file that exists, then the earlier
// start. A voice-over clip thus wins even when its file is missing and the other's is there. Clips
// equal in all three precede neither way, as sorting needs; `exists` must give steady answers
// while a sort runs.
bool webcamClipPrecedes(const TimelineProject& project, const TimelineTrackClip& a,
                        const TimelineTrackClip& b, const PlaybackFileExists& exists) {
    const bool aVoiceOver = a.trackID == voiceOverWebcamTrackID;
    const bool bVoiceOver = b.trackID == voiceOverWebcamTrackID;
    if (aVoiceOver != bVoiceOver) return aVoiceOver;
    const bool aExists = exists(webcamClipFile(project, a));
    const bool bExists = exists(webcamClipFile(project, b));
    if (aExists != bExists) return aExists;
    return a.start < b.start;
}

std::optional<TimelineTrackClip> reviewTakeClip(const TimelineProject& project,
                                                const TimelineVuzReviewTake* take,
                                                TimelineTrackKind kind, double time) {
    if (!take) return std::nullopt;
    const double start = take->start;
    const double end = std::min(project.duration, take->start + take->duration);
    // Both ends belong to the take, and a NaN time fails the test and gives none.
    if (!(start <= time && time <= end)) return std::nullopt;
    TimelineTrackClip clip;
    if (kind == TimelineTrackKind::webcam) {
        if (!take->includesWebcam || !take->webcamClipID) return std::nullopt;
        clip.id = *take->webcamClipID;
        clip.trackID = voiceOverWebcamTrackID;
    } else if (kind == TimelineTrackKind::audio) {
        clip.id = take->audioClipID;
        clip.trackID = voiceOverAudioTrackID;
    } else {
        return std::nullopt;
    }
    clip.start = start;
    clip.end = end;
    clip.sourceStart = take->sourceStart;
    clip.sourceEnd = take->sourceStart + take->duration;
    clip.speed = 1;
    clip.isHold = false;
    clip.mediaRelativePath = take->mediaRelativePath;
    return clip;
}

std::optional<TimelineTrackClip> playbackClip(const TimelineProject& project,
                                              TimelineTrackKind kind, double time,
                                              const PlaybackFileExists& exists,
                                              const TimelineVuzReviewTake* reviewTake) {
    // Asked before the tracks are looked at, so a take plays even when no track of the kind is
    // visible.
    if (auto take = reviewTakeClip(project, reviewTake, kind, time)) return take;
    std::set<std::string> trackIDs;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == kind && track.isVisible) trackIDs.insert(track.id);
    if (trackIDs.empty()) return std::nullopt;

    std::vector<const TimelineTrackClip*> kept;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (trackIDs.count(clip.trackID) && clip.start <= time && time <= clip.end)
            kept.push_back(&clip);
    if (kept.empty()) return std::nullopt;
    // Both ends of a clip count as covered, so at 5 s the clips 0 to 5 and 5 to 10 are both kept
    // and the first wins. Stable sorting leaves clips with equal starts in stored order.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const TimelineTrackClip* a, const TimelineTrackClip* b) { return a->start < b->start; });
    if (kind == TimelineTrackKind::webcam) {
        std::stable_sort(kept.begin(), kept.end(),
                         [&](const TimelineTrackClip* a, const TimelineTrackClip* b) {
                             return webcamClipPrecedes(project, *a, *b, exists);
                         });
    }
    return *kept.front();
}

std::optional<TimelineTrackClip> voiceOverClip(const TimelineProject& project, double time,
                                               const TimelineVuzReviewTake* reviewTake) {
    if (auto take = reviewTakeClip(project, reviewTake, TimelineTrackKind::audio, time))
        return take;
    // Unlike playbackClip this does not ask whether the track is visible, and it takes the first
    // match without comparing starts.
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == voiceOverAudioTrackID && clip.start <= time && time <= clip.end)
            return clip;
    return std::nullopt;
}

double clipSourceTime(const TimelineProject& project, const TimelineTrackClip& clip, double time) {
    const double s = mappedSourceTime(clip, time);
    // A clip without a file of its own plays from the recording, which may be shorter than the
    // clip's range: a mapped time of 12 s in a recording of 11.5 s gives 11.5. A negative limit
    // counts as 0.
    const double limit = clip.mediaRelativePath ? clip.sourceEnd : project.sourceDuration;
    return std::min(std::max(0.0, limit), std::max(0.0, s));
}

double voiceOverSourceTime(const TimelineTrackClip& clip, double time) {
    // Progress stops at 1, so a time past the clip's end stays at the end of its source range.
    return std::max(0.0, mappedSourceTime(clip, time));
}

std::pair<double, double> centeredTimeRange(double time, double limit, double length) {
    // With limit 10 and length 4, time 1 first gives 0 to 3 and is widened to 0 to 4; time 9.5
    // gives 7.5 to 10 and becomes 6 to 10. A length above the limit ends as the whole 0 to limit.
    const double centre = time <= 0 ? 0 : std::min(time, limit);
    double lo = std::max(0.0, centre - length / 2);
    double hi = std::min(centre + length / 2, limit);
    if (hi - lo < length) {
        if (lo == 0)
            hi = std::min(length, limit);
        else if (hi == limit)
            lo = std::max(0.0, limit - length);
    }
    return {lo, hi};
}

std::optional<TimelineTrack> matchPreviewAudioTrack(int index, int count,
                                                    const std::vector<TimelineTrack>& audioTracks) {
    if (audioTracks.empty()) return std::nullopt;
    // A single audio stream takes the first track whatever its name. Otherwise index 0 looks for
    // "system" and each other index for "microphone", as the whole source or as a part of the id
    // in any ASCII case; without a match the first track governs.
    if (count < 2) return audioTracks.front();
    const std::string word = index == 0 ? "system" : "microphone";
    for (const TimelineTrack& track : audioTracks) {
        if (track.source && asciiFolded(*track.source) == word) return track;
        if (asciiFolded(track.id).find(word) != std::string::npos) return track;
    }
    return audioTracks.front();
}

std::vector<float> previewAudioTrackVolumes(const TimelineProject& project, int count,
                                            double volume) {
    std::vector<TimelineTrack> audioTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::audio) audioTracks.push_back(track);
    if (audioTracks.empty() || count <= 0) return {};
    std::vector<float> volumes;
    for (int i = 0; i < count; ++i) {
        // The match is empty only for an empty list, which has already returned above.
        const TimelineTrack track = *matchPreviewAudioTrack(i, count, audioTracks);
        const auto settings = project.trackAudioSettings.find(track.id);
        const double trackVolume =
            settings == project.trackAudioSettings.end() ? 1.0 : settings->second.masterVolume;
        // The product is limited, not its factors: a track at 3 and a preview at 0.5 give 1.5.
        volumes.push_back(clampPlayerVolume(trackVolume * volume));
    }
    return volumes;
}

std::optional<double> backgroundMusicPosition(const TimelineProject& project, double time,
                                              std::optional<double> duration) {
    // Asked at the in point itself, to tell a duration that yields no position at all from a time
    // before the in point, which becomes 0 below.
    if (!duration || !backgroundMusicFileTime(project.inPoint, project.inPoint, *duration))
        return std::nullopt;
    if (!std::isfinite(time)) return std::nullopt;
    // Before the in point the player waits at the file's start.
    return backgroundMusicFileTime(time, project.inPoint, *duration).value_or(0);
}

bool backgroundMusicRuns(const TimelineProject& project, double time) {
    // The file's duration plays no part here; backgroundMusicPosition answers for that.
    return std::isfinite(time) && time >= project.inPoint;
}

float backgroundMusicVolume(const TimelineProject& project, double volume) {
    // A selection volume of 1 at preview volume 1 plays at 0.25, and the limit of 2 applies after
    // this scaling.
    return clampPlayerVolume(volume * (project.backgroundMusicSelection.volume * 0.25));
}

}  // namespace vexelo
