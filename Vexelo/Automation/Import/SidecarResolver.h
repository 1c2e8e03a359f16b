#pragma once

// A project package becomes a project only here: the recording is read and converted, lanes,
// clips and the automatic material are planned, and the saved editing state is laid over it.
// Every function is a pure step of that road except `resolve`, which reads the package.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct RecordingTelemetrySidecar;
struct TimelineTrackPayload;
struct TimelineSessionDocument;

class SidecarResolverError : public std::runtime_error {
public:
    enum class Kind {
        // The movie the sidecar names is not there; `url` is the path that was checked.
        recordingFileMissing,
        // The folder's extension is not a package extension.
        invalidPackageURL,
        // The sidecar names its movie outside the package.
        recordingPathRefused,
        // What the package holds as its movie is no regular file (a FIFO, a device, a folder).
        recordingNotRegularFile,
        // A take still records into the package (`url`), in this process or another: nothing
        // of it is read or changed until it stops.
        recordingInProgress,
    };

    SidecarResolverError(Kind kind, std::filesystem::path url);

    Kind kind() const { return m_kind; }
    const std::filesystem::path& url() const { return m_url; }

private:
    Kind m_kind;
    std::filesystem::path m_url;
};

// What the user is told about a package that opened, but not as it was saved.
struct SidecarResolverNotice {
    enum class Kind {
        // "timeline.session.json" could not be read or decoded; it was renamed to `keptAs`.
        unreadableSavedSession,
        // A media item, clip or track named a file outside the package and was left out.
        pathRefused,
        // The recording was never stopped: it opened from what reached the disk.
        unfinishedRecording,
    };
    Kind kind = Kind::pathRefused;
    std::string message;
    std::filesystem::path keptAs;

    bool operator==(const SidecarResolverNotice&) const = default;
};

namespace SidecarResolver {

// The project of a package, normalised against `musicCatalog` (see TimelineProject::normalized),
// whose default style a new recording starts with ("lofi" without one). Fails with
// SidecarResolverError (recordingInProgress, touching nothing, while a take records into it), the
// sidecar's read or decoding error, or a FileError when an unreadable saved session cannot even
// be set aside.
// `recordingFound`, when given, is called with the recording's movie as soon as it is known,
// before the saved edits are read, so that a caller can start opening the movie meanwhile.
TimelineProject resolve(
    const std::filesystem::path& packageURL,
    const TimelineBackgroundMusicCatalogIndex* musicCatalog,
    const std::function<void(const std::filesystem::path& movie)>& recordingFound = {});
// The same, telling what was set aside or refused in `notices` (appended in the order met).
TimelineProject resolve(
    const std::filesystem::path& packageURL,
    const TimelineBackgroundMusicCatalogIndex* musicCatalog,
    std::vector<SidecarResolverNotice>& notices,
    const std::function<void(const std::filesystem::path& movie)>& recordingFound = {});

// The path of the movie the sidecar names, inside the sidecar's folder: "." parts and a leading
// ".\" dropped as whole parts, so that no text becomes "..". Fails with
// SidecarResolverError(recordingPathRefused) for a path leading out of the folder.
std::filesystem::path recordingMovieURL(const RecordingTelemetrySidecar& sidecar,
                                        const std::filesystem::path& sidecarURL);

// Removes, from the package, the files of the movie's rewrites (the screen's `movie` and the
// camera's) that a kill ended before they took the movie's place; never one still running, and
// nothing while a take still writes into the package.
void removeMovieRewriteLeftovers(const std::filesystem::path& packageURL,
                                 const std::filesystem::path& movie);

// Writes the movies the recording wrote into the package (the screen's and the camera's) again
// with their index at the end, on threads of their own, where they are still in fragments: a
// quit cut their rewrite short. One whose rewrite already runs, or for which the disk lacks
// room, is left as it is, and so is media the package was made from and a package a take still
// writes into (its own stop gives them their index).
void rewriteMoviesLeftInFragments(const std::filesystem::path& packageURL);

// A recording whose process died before it stopped left its movie with the sidecar of its first
// moment (which states a duration of 0 and holds no pointer sample, click or key), or none. Such a
// sidecar is completed from the movie: its length, the sound tracks and the camera it holds, and,
// without a sidecar, its size and rate; a notice says what is missing. Returns false, changing
// nothing, for a stopped recording. `sidecar` is the one read, or none; without one and without a
// movie to open from, fails with the sidecar's read error. Fails with
// SidecarResolverError(recordingInProgress), changing nothing, while a take records into the
// package: its take is not one that was never stopped.
bool completeUnfinishedRecording(const std::filesystem::path& packageURL,
                                 const std::filesystem::path& sidecarURL,
                                 std::optional<RecordingTelemetrySidecar>& sidecar,
                                 std::vector<SidecarResolverNotice>& notices);

// The sidecar's pointer samples as the project keeps them: a sample without a kind shows the
// arrow.
std::vector<TimelineCursorSample> cursorSamples(const RecordingTelemetrySidecar& sidecar);

// The recording duration D: the latest recorded time, or the sidecar's duration when longer.
double recordingDuration(const RecordingTelemetrySidecar& sidecar,
                         const std::vector<TimelineZoomKeyframe>& zoomKeyframes,
                         const std::vector<TimelineWebcamPresentationSegment>& presentation,
                         const std::vector<TimelineWebcamStyleKeyframe>& styleKeyframes);

// ---- Tracks and clips ----------------------------------------------------------------------

// Sort key of the track list.
int laneRank(TimelineTrackKind kind);
// The track order, from the first resolution on: by rank, equal ranks by id, so that the order a
// saved session puts the tracks in is the one they had.
bool trackOrderLess(const TimelineTrack& a, const TimelineTrack& b);

std::optional<TimelineTrack> trackFromDescriptor(const TimelineTrackPayload& descriptor);
std::vector<TimelineTrack> defaultTracks(const RecordingTelemetrySidecar& sidecar);
// The lane resolution appends when the package holds agent events and no agent track.
TimelineTrack agentTrack();
std::vector<TimelineTrackClip> defaultClips(const TimelineProject& project);
void refreshTrackVisibility(TimelineProject& project);
bool isTrackVisible(const TimelineTrack& track, const TimelineProject& project,
                    const std::set<std::string>& tracksWithClips, bool webcamMovieExists);
std::vector<TimelineActivityPoint> agentActivityPoints(
    const std::vector<AgentSessionEvent>& agentEvents);
TimelineCursorSettings cursorSettings(bool syntheticOverlay,
                                      const std::vector<AgentSessionEvent>& agentEvents);
// The centre of the webcam picture in fractions of the output frame.
std::pair<double, double> webcamPipCenter(const TimelineWebcamStyleKeyframe& keyframe,
                                          double sourceAspectRatio);

// ---- Saved editing state -------------------------------------------------------------------

void applySavedSession(const TimelineSessionDocument& document, TimelineProject& project,
                       const std::vector<TimelineZoomSegment>& freshZoomSegments,
                       const std::vector<TimelineAnnotation>& freshHighlights);
std::vector<TimelineMediaItem> mergedMediaLibrary(const std::vector<TimelineMediaItem>& saved,
                                                  const std::optional<TimelineMediaItem>& primary);
void ensureScreenClip(TimelineProject& project);
TimelineGreenScreenSettings clampedGreenScreenSettings(const TimelineGreenScreenSettings& s);
TimelineWebcamColorCorrectionSettings clampedColorCorrection(
    const TimelineWebcamColorCorrectionSettings& s);
TimelineWebcamCropInsets clampedWebcamCrop(const TimelineWebcamCropInsets& s);
void pruneDefaultPresetIDs(TimelineProject& project);

// Media items, clips and tracks whose relative path leads out of the package are removed; one
// notice per refused path.
void refusePathsOutsidePackage(TimelineProject& project,
                               std::vector<SidecarResolverNotice>& notices);

// Moves every recorded lane from recording time onto the screen clips' timeline; events in
// parts of the movie no clip shows are dropped.
void remapRecordedEvents(TimelineProject& project);

// ---- Refresh rules for saved automatic material --------------------------------------------

bool shouldRefreshAutomaticZooms(const std::vector<TimelineZoomSegment>& saved,
                                 const std::vector<TimelineZoomSegment>& fresh,
                                 const TimelineProject& project);
bool shouldRefreshGeneratedAnnotations(const std::vector<TimelineAnnotation>& saved);
std::vector<TimelineZoomSegment> zoomSegmentsFromKeyframes(
    const std::vector<TimelineZoomKeyframe>& keyframes, const TimelineProject& project);
std::vector<TimelineZoomSegment> mergeNearbyZoomSegments(std::vector<TimelineZoomSegment> segments);

}  // namespace SidecarResolver

}  // namespace vexelo
