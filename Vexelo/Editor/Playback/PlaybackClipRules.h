#pragma once

// Which clip plays at a timeline time, where in its file that time lands, and the small volume
// and time rules the preview's players share. Pure: the file system is asked through a callback.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Session/TimelineVuzReview.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

struct TimelineProject;

// Whether a file exists; tests hand in their own.
using PlaybackFileExists = std::function<bool(const std::filesystem::path&)>;

inline constexpr const char* voiceOverAudioTrackID = "vuz_audio";
inline constexpr const char* voiceOverWebcamTrackID = "vuz_webcam";

// Every time label of the editor: "m:ss.hh", minutes not wrapped into hours, hundredths
// truncated. Negative, NaN and infinite seconds show 0:00.00.
std::string formatPlayheadTime(double seconds);

// Into 0…2, as players take it.
float clampPlayerVolume(double volume);

// The clip's file in the package: its own path, else its track's; none when neither is set.
std::optional<std::filesystem::path> clipMediaURL(const TimelineProject& project,
                                                  const TimelineTrackClip& clip);
// A screen clip's file, the recording itself when the clip names none.
std::optional<std::filesystem::path> screencastSourceURL(const TimelineProject& project,
                                                         const TimelineTrackClip* clip);
// A webcam clip's file, the package's camera movie when the clip names none.
std::filesystem::path webcamClipFile(const TimelineProject& project, const TimelineTrackClip& clip);
// The package's "webcam.mov" when it lies beneath the package; an empty path, which names no
// file, when a link leads it out.
std::filesystem::path packageCameraMovie(const TimelineProject& project);

// Whether webcam clip `a` plays before `b` where both cover a time.
bool webcamClipPrecedes(const TimelineProject& project, const TimelineTrackClip& a,
                        const TimelineTrackClip& b, const PlaybackFileExists& exists);

// The voice-over take under review as a clip of `kind` at `time`: its camera on "vuz_webcam"
// when it was recorded with the camera, its sound on "vuz_audio", over its span cut to the
// project's end. None without a take, outside its span and for other kinds.
std::optional<TimelineTrackClip> reviewTakeClip(const TimelineProject& project,
                                                const TimelineVuzReviewTake* take,
                                                TimelineTrackKind kind, double time);

// The clip of a visible track of `kind` that plays at `time`; at a cut the earlier clip wins.
// A take under review answers first for the camera and the sound.
std::optional<TimelineTrackClip> playbackClip(const TimelineProject& project,
                                              TimelineTrackKind kind, double time,
                                              const PlaybackFileExists& exists,
                                              const TimelineVuzReviewTake* reviewTake = nullptr);

// The take under review's sound, else the first voice-over clip, in stored order, covering
// `time`.
std::optional<TimelineTrackClip> voiceOverClip(const TimelineProject& project, double time,
                                               const TimelineVuzReviewTake* reviewTake = nullptr);

// The source time of `clip` at timeline `time`: its progress over its source range, limited by
// its own end when it names a file, else by the recording's duration.
double clipSourceTime(const TimelineProject& project, const TimelineTrackClip& clip, double time);
// The voice-over's source time: the same map with no upper limit.
double voiceOverSourceTime(const TimelineTrackClip& clip, double time);

// A range of `length` around `time` inside 0…limit, moved inward where an end cuts it.
std::pair<double, double> centeredTimeRange(double time, double limit, double length);

// Which project audio track governs audio track `index` of a movie with `count` of them.
std::optional<TimelineTrack> matchPreviewAudioTrack(int index, int count,
                                                    const std::vector<TimelineTrack>& audioTracks);
// The volumes of a movie's `count` audio tracks at preview volume `volume`; empty when the project
// has no audio track (the movie then keeps the mix it has).
std::vector<float> previewAudioTrackVolumes(const TimelineProject& project, int count,
                                            double volume);

// Where in a music file of `duration` seconds the preview is at `time`: where the export has it
// from the in point on, and the file's start before it. None for a duration that is not finite
// and above 0.0001 s.
std::optional<double> backgroundMusicPosition(const TimelineProject& project, double time,
                                              std::optional<double> duration);
// The music plays at `time`: before the in point it waits at its start, as the export has none.
bool backgroundMusicRuns(const TimelineProject& project, double time);
// The music player's volume at preview volume `volume`.
float backgroundMusicVolume(const TimelineProject& project, double volume);

}  // namespace vexelo
