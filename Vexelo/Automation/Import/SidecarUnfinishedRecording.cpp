// A recording that was never stopped opens from what reached the disk.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <vector>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo::SidecarResolver {

namespace {

namespace fs = std::filesystem;

// The movie a recording writes into its package.
constexpr const char* recordingMovieName = "recording.mov";
constexpr const char* webcamMovieName = "webcam.mov";
// The rate a sidecar names when the movie states none (as the engine without a configuration).
constexpr std::int64_t fallbackFrameRate = 60;

std::string clockText(double seconds) {
    const auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

bool isFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::symlink_status(path, ignored));
}

// The sidecar of a package that holds only its movie: what the movie tells.
RecordingTelemetrySidecar sidecarOfMovie(const fs::path& movie, const MediaFileInfo& probed,
                                         bool cameraMovie) {
    RecordingTelemetrySidecar sidecar;
    std::error_code ignored;
    const auto written = fs::last_write_time(movie, ignored);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::file_clock::to_sys(written).time_since_epoch());
    // The movie was last written as the recording ended: it began its length before.
    const double length = probed.samplesEnd.value_or(0);
    sidecar.createdAt =
        RecordingTelemetrySidecar::createdAtText(Date::fromUnixTime(seconds.count() - length));
    sidecar.sessionID = Uuid::random();
    sidecar.recordingFileName = recordingMovieName;
    sidecar.recordingRelativePath = std::string("./") + recordingMovieName;
    sidecar.frameRate = fallbackFrameRate;
    if (!probed.videoStreams.empty()) {
        const MediaVideoStreamInfo& video = probed.videoStreams.front();
        sidecar.captureSize = SizePayload{video.width, video.height};
        const double rate = video.nominalFrameRate.value_or(0);
        if (std::isfinite(rate) && rate >= 1) sidecar.frameRate = std::llround(rate);
    }
    // A recording's movie never holds the pointer: it is drawn over it.
    sidecar.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    sidecar.cursorEnabled = true;
    RecordingTrackFacts facts;
    using Mode = RecordingAudioInputMode;
    // Tracks in the order system audio, microphone: one alone cannot be told apart, and is taken
    // for the microphone, the usual one of a demo.
    facts.audioMode = probed.audioStreamCount >= 2   ? Mode::both
                      : probed.audioStreamCount == 1 ? Mode::microphone
                                                     : Mode::off;
    facts.systemAudioReachedRecording = probed.audioStreamCount >= 2;
    facts.microphoneAudioReachedRecording = probed.audioStreamCount >= 1;
    facts.cameraRecorded = cameraMovie;
    facts.cameraFramesReachedRecording = cameraMovie;
    sidecar.tracks = recordingTimelineTracks(sidecar, facts);
    return sidecar;
}

// The first sidecar's tracks say nothing reached the recording yet; the movie says what did.
void markRecordedTracks(RecordingTelemetrySidecar& sidecar, const MediaFileInfo& probed,
                        bool cameraMovie) {
    const bool hasSystemTrack = std::any_of(sidecar.tracks.begin(), sidecar.tracks.end(),
                                            [](const auto& t) { return t.id == "system_audio"; });
    for (TimelineTrackPayload& track : sidecar.tracks) {
        if (track.id == "system_audio") track.hasContent = probed.audioStreamCount >= 1;
        if (track.id == "microphone")
            track.hasContent = probed.audioStreamCount >= (hasSystemTrack ? 2u : 1u);
        if (track.id == "webcam") track.hasContent = cameraMovie;
    }
}

// Killed in its first moments, before the movie's first fragment was written.
SidecarResolverNotice nothingReachedTheDisk() {
    return {SidecarResolverNotice::Kind::unfinishedRecording,
            "This recording was never stopped: Vexelo or the computer quit before any of its "
            "movie reached the disk, so it holds nothing to play or export.",
            {}};
}

}  // namespace

void removeMovieRewriteLeftovers(const fs::path& packageURL, const fs::path& movie) {
    // Its take's process is still writing them.
    if (recordingTakeState(packageURL) != RecordingTakeState::none) return;
    removeAbandonedMovieRewrite(movie);
    try {
        removeAbandonedMovieRewrite(resolvePackagePath(packageURL, webcamMovieName));
    } catch (const PackagePathError&) {
        // A camera movie that leads out of the package has no rewrite of ours beside it.
    }
}

void rewriteMoviesLeftInFragments(const fs::path& packageURL) {
    // A take still writes them, or its stop gives them their index.
    if (recordingTakeState(packageURL) != RecordingTakeState::none) return;
    std::vector<fs::path> movies;
    for (const char* name : {recordingMovieName, webcamMovieName}) {
        try {
            movies.push_back(resolvePackagePath(packageURL, name));
        } catch (const PackagePathError&) {
            // A movie that leads out of the package is none of ours to write.
        }
    }
    for (const fs::path& file : movies) {
        if (!isFile(file)) continue;
        rewriteMovieInFragmentsInBackground(file, [file](const std::string& failure) {
            static const Logger log("SidecarResolver");
            if (!failure.empty())
                log.notice("The movie {} keeps its fragments: {}", file.string(), failure);
        });
    }
}

bool completeUnfinishedRecording(const fs::path& packageURL, const fs::path& sidecarURL,
                                 std::optional<RecordingTelemetrySidecar>& sidecar,
                                 std::vector<SidecarResolverNotice>& notices) {
    const RecordingTakeState take = recordingTakeState(packageURL);
    // The first sidecar of a take that still records: it was stopped by nobody yet.
    if (take == RecordingTakeState::recording)
        throw SidecarResolverError(SidecarResolverError::Kind::recordingInProgress, packageURL);
    if (sidecar && !sidecar->isFirstOfTake()) return false;
    fs::path movie;
    try {
        movie = sidecar ? recordingMovieURL(*sidecar, sidecarURL)
                        : resolvePackagePath(packageURL, recordingMovieName);
    } catch (const PackagePathError&) {
        // No movie of its own to open from: the sidecar's absence is the error.
        if (!sidecar) sidecar = RecordingTelemetrySidecar::read(sidecarURL);
        return false;
    }
    std::error_code ignored;
    const fs::file_status movieStatus = fs::symlink_status(movie, ignored);
    if (!sidecar && !fs::exists(movieStatus)) {
        sidecar = RecordingTelemetrySidecar::read(sidecarURL);
        return false;
    }
    // Nothing but a regular file is probed: a FIFO would hold the open for ever.
    if (fs::exists(movieStatus) && !fs::is_regular_file(movieStatus))
        throw SidecarResolverError(SidecarResolverError::Kind::recordingNotRegularFile, movie);
    if (!fs::exists(movieStatus)) return false;
    // Read before its lock file goes: whether the take recorded into this folder (it was cut
    // off) or into another (this is a copy made while it recorded).
    const std::optional<AbandonedTakeOrigin> origin =
        take == RecordingTakeState::none ? abandonedTakeOrigin(packageURL) : std::nullopt;
    const bool copied = origin && !origin->isThisFolder;
    // What a stop that was killed was writing: the movie's rewrite, the sidecar's temporary, and
    // the take's lock file; none while the take's own process still finishes it.
    if (take == RecordingTakeState::none) {
        removeMovieRewriteLeftovers(packageURL, movie);
        removeAbandonedTemporaries(sidecarURL);
        removeAbandonedRecordingTakeLock(packageURL);
    }
    MediaFileInfo probed;
    try {
        // A recording that never stopped never wrote its header's lengths: its samples tell.
        probed = probeMediaFile(movie, MediaProbeReach::samplesEnd);
    } catch (const MediaFileError& error) {
        if (!sidecar)
            throw MediaFileError(fmt::format(
                "The recording has no telemetry sidecar, and its movie cannot be read: {}",
                error.what()));
        notices.push_back(nothingReachedTheDisk());
        // The preview says why the movie does not open.
        return false;
    }
    // The picture's encoder holds frames back that the sound's does not, so a kill leaves sound
    // past the last frame on the disk: the take ends with its picture, not on a still of it.
    const double duration = probed.pictureSamplesEnd.value_or(probed.samplesEnd.value_or(0));
    // A sidecar without a duration whose movie is empty, or states none, is left as it is.
    if (sidecar && !(std::isfinite(duration) && duration > 0)) {
        notices.push_back(nothingReachedTheDisk());
        return false;
    }
    fs::path cameraMovie;
    try {
        cameraMovie = resolvePackagePath(packageURL, webcamMovieName);
    } catch (const PackagePathError&) {
        cameraMovie.clear();
    }
    const bool hasCamera = !cameraMovie.empty() && isFile(cameraMovie);

    const bool hadSidecar = sidecar.has_value();
    if (hadSidecar)
        markRecordedTracks(*sidecar, probed, hasCamera);
    else
        sidecar = sidecarOfMovie(movie, probed, hasCamera);
    if (std::isfinite(duration) && duration > 0) sidecar->recordingDuration = duration;

    const std::string length = clockText(duration);
    std::string message =
        hadSidecar && copied
            ? fmt::format(
                  "This recording was never stopped in this package: it is a copy of "
                  "\u201c{}\u201d "
                  "made while that take recorded (or after it was cut short). It opened with the "
                  "{} of movie that the copy holds; the pointer, clicks, keys, scrolling and "
                  "window changes recorded with it are not in the copy, so it has no automatic "
                  "zooms and no cursor.",
                  origin->package.string(), length)
        : hadSidecar
            ? fmt::format(
                  "This recording was never stopped: Vexelo or the computer quit while it ran. "
                  "It opened with the {} of movie that reached the disk; the pointer, clicks, "
                  "keys, scrolling and window changes recorded with it were lost, so it has no "
                  "automatic zooms and no cursor.",
                  length)
            : fmt::format(
                  "This recording has no telemetry sidecar ({}): it opened from its movie alone "
                  "({}), without the pointer, clicks, keys, scrolling and window changes "
                  "recorded with it, so it has no automatic zooms and no cursor.",
                  sidecarURL.filename().string(), length);
    notices.push_back({SidecarResolverNotice::Kind::unfinishedRecording, std::move(message), {}});
    return true;
}

}  // namespace vexelo::SidecarResolver
