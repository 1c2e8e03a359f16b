#include "Vexelo/Model/TimelineSessionWriter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

template <class List>
std::optional<List> unlessEmpty(const List& list) {
    if (list.empty()) return std::nullopt;
    return list;
}

template <class T, class Timing>
std::optional<std::vector<T>> unlessEmpty(const RecordedLane<T, Timing>& lane) {
    if (lane.empty()) return std::nullopt;
    return lane.toVector();
}

std::optional<bool> onlyWhen(bool value, bool written) {
    if (value != written) return std::nullopt;
    return value;
}

// Voice-over tracks, imported media tracks and the cursor-visibility strip's track: the
// recording import cannot rebuild them.
bool isCustomTrack(const TimelineTrack& track) {
    return track.mediaRelativePath.has_value() || track.id == "vuz_audio" ||
           track.id == "vuz_webcam" || track.kind == TimelineTrackKind::cursor;
}

}  // namespace

TimelineSessionDocument timelineSessionDocument(const TimelineProject& p) {
    TimelineSessionDocument d;
    d.inPoint = p.inPoint;
    d.outPoint = p.outPoint;
    d.playhead = p.playhead;
    d.projectDuration = p.duration;
    d.masterVolume = p.masterVolume;
    d.audioSettings = p.audioSettings;
    d.trackAudioSettings = unlessEmpty(p.trackAudioSettings);
    d.mediaLibrary = unlessEmpty(p.mediaLibrary);

    std::vector<TimelineTrack> custom;
    for (const TimelineTrack& track : p.tracks) {
        if (!track.isVisible) d.hiddenTrackIDs.push_back(track.id);
        if (isCustomTrack(track)) custom.push_back(track);
    }
    d.customTracks = unlessEmpty(custom);

    d.backgroundMusicSelection = p.backgroundMusicSelection;
    d.soundEffectsSettings = p.soundEffectsSettings;
    d.exportSettings = p.exportSettings;
    d.outputAspectPreset = p.outputAspectPreset;
    d.customOutputAspectWidth = p.customOutputAspectWidth;
    d.customOutputAspectHeight = p.customOutputAspectHeight;
    d.backgroundSettings = p.backgroundSettings;
    d.redactionSettings = p.redactionSettings;
    d.cursorSettings = p.cursorSettings;
    d.zoomSettings = p.zoomSettings;
    d.sourceVideoHasBakedCursor = p.sourceVideoHasBakedCursor;
    d.cursorVisibilitySegments = unlessEmpty(p.cursorVisibilitySegments);

    d.webcamPipSizeOverride = p.webcamPipSizeOverride;
    d.webcamPipShapeOverride = p.webcamPipShapeOverride;
    d.webcamPipCornerRadiusOverride = p.webcamPipCornerRadiusOverride;
    d.webcamPipPositionX = p.webcamPipPositionX;
    d.webcamPipPositionY = p.webcamPipPositionY;
    d.webcamPipStrokeEnabled = p.webcamPipStrokeEnabled;
    d.webcamPipStrokeWidth = p.webcamPipStrokeWidth;
    d.webcamPipStrokeOpacity = p.webcamPipStrokeOpacity;
    d.webcamPipStrokeColor = p.webcamPipStrokeColor;
    d.webcamPipShadowEnabled = p.webcamPipShadowEnabled;
    d.webcamPipShadowRadius = p.webcamPipShadowRadius;
    d.webcamPipShadowOpacity = p.webcamPipShadowOpacity;
    d.webcamPipShadowOffsetX = p.webcamPipShadowOffsetX;
    d.webcamPipShadowOffsetY = p.webcamPipShadowOffsetY;
    if (p.webcamBackgroundMode != TimelineWebcamBackgroundMode::normal)
        d.webcamBackgroundMode = p.webcamBackgroundMode;
    if (p.webcamMatteMethod != TimelineWebcamMatteMethod::personSegmentation)
        d.webcamMatteMethod = p.webcamMatteMethod;
    // Exact comparisons of every number: one difference writes the whole value.
    if (p.greenScreenSettings != TimelineGreenScreenSettings::defaultValue())
        d.greenScreenSettings = p.greenScreenSettings;
    if (p.webcamColorCorrectionSettings != TimelineWebcamColorCorrectionSettings::defaultValue())
        d.webcamColorCorrectionSettings = p.webcamColorCorrectionSettings;
    if (p.webcamCrop != TimelineWebcamCropInsets::defaultValue()) d.webcamCrop = p.webcamCrop;

    d.trackClips = p.trackClips;
    d.clipTransitions = unlessEmpty(p.clipTransitions);
    d.introTransition = p.introTransition;
    d.outroTransition = p.outroTransition;
    d.zoomSegments = p.zoomSegments.toVector();
    d.punch3DSegments = unlessEmpty(p.punch3DSegments);
    d.zoomKeyframes = p.zoomKeyframes;

    // The import derives highlight annotations afresh; an empty list the user made must say so.
    d.annotations = p.annotations.toVector();
    d.annotationPresets = unlessEmpty(p.annotationPresets);
    if (!p.annotationDefaultPresets.isEmpty())
        d.annotationDefaultPresets = p.annotationDefaultPresets;
    d.visualAssetLibrary = unlessEmpty(p.visualAssetLibrary);
    d.visualAssets = unlessEmpty(p.visualAssets);

    d.subtitleSegments = unlessEmpty(p.subtitleSegments);
    d.transcriptWords = unlessEmpty(p.transcriptWords);
    d.autoEditSuggestions = unlessEmpty(p.autoEditSuggestions);
    d.chapters = unlessEmpty(p.chapters);
    d.redactionDetections = unlessEmpty(p.redactionDetections);
    d.textReplacementOverlays = unlessEmpty(p.textReplacementOverlays);
    d.subtitleSettings = p.subtitleSettings;
    d.keyboardOverlaySettings = p.keyboardOverlaySettings;
    d.watermarkSettings = p.watermarkSettings;
    d.webcamLayoutEnabled = onlyWhen(p.webcamLayoutEnabled, true);
    d.webcamLayoutSegments = unlessEmpty(p.webcamLayoutSegments);
    d.redactionsLaneCollapsed = onlyWhen(p.redactionsLaneCollapsed, true);
    d.overlaysLaneCollapsed = onlyWhen(p.overlaysLaneCollapsed, true);
    d.sourceDuration = p.sourceDuration;
    d.rippleOnSpeedChange = onlyWhen(p.rippleOnSpeedChange, false);
    return d;
}

namespace {

// Forward slashes are written escaped, as the file has always held them.
JSONTextWriter::Options sessionFileOptions() {
    JSONTextWriter::Options options;
    options.slashes = JSONSlashStyle::escaped;
    return options;
}

}  // namespace

std::string timelineSessionFileText(const TimelineProject& normalizedProject) {
    return packageJSONTextOf(timelineSessionDocument(normalizedProject), sessionFileOptions());
}

void saveTimelineSession(const TimelineProject& project,
                         const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    const TimelineProject normalized = project.normalized(musicCatalog);
    // Written as it is made: the hour's text never sits whole in memory, and a failure part-way
    // (a number with no JSON form) removes the temporary and leaves the old file.
    writePackageJSONOf(timelineSessionFilePath(normalized.packageURL),
                       timelineSessionDocument(normalized), sessionFileOptions());
}

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

TimelineSessionFileVersion versionIn(int folder) {
    static const std::string name(timelineSessionFileName);
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return {true,
            std::uint64_t(info.st_dev),
            std::uint64_t(info.st_ino),
            std::uint64_t(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

// The name beside the session file that no file has yet.
std::filesystem::path freshConflictCopy(int folder, const std::filesystem::path& package) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? std::string("timeline.session.conflict.json")
                                        : fmt::format("timeline.session.conflict-{}.json", n);
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return package / name;
    }
    throw FileError(fmt::format(
        "Could not keep this window's version of \"{}\": too many kept copies beside it.",
        timelineSessionFileName));
}

}  // namespace

TimelineSessionFileVersion timelineSessionFileVersion(const std::filesystem::path& packageFolder) {
    const FileDescriptor folder(::open(packageFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return {};
    return versionIn(folder.get());
}

TimelineSessionChangedOnDisk::TimelineSessionChangedOnDisk(std::filesystem::path keptAs)
    : std::runtime_error(fmt::format(
          "the project changed on disk: another editor saved \"{}\" after this window read "
          "it. That file was left as it is, and this window's version was kept beside it as "
          "\"{}\".",
          timelineSessionFileName, keptAs.filename().string())),
      m_keptAs(std::move(keptAs)) {}

TimelineSessionFileVersion saveTimelineSessionOver(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog,
    const TimelineSessionFileVersion& expected,
    const std::optional<std::filesystem::path>& keptAs) {
    const TimelineProject normalized = project.normalized(musicCatalog);
    const std::filesystem::path& package = normalized.packageURL;
    const FileDescriptor folder(::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        throw FileError(fmt::format("Could not open the project folder \"{}\": {}",
                                    package.string(), std::strerror(errno)));
    // Held from the check to the rename; another editor's save waits for it.
    while (::flock(folder.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throw FileError(fmt::format("Could not lock the project folder \"{}\": {}",
                                        package.string(), std::strerror(errno)));
    const TimelineSessionDocument document = timelineSessionDocument(normalized);
    if (versionIn(folder.get()) != expected) {
        const std::filesystem::path copy =
            keptAs ? *keptAs : freshConflictCopy(folder.get(), package);
        writePackageJSONOf(copy, document, sessionFileOptions());
        throw TimelineSessionChangedOnDisk(copy);
    }
    writePackageJSONOf(timelineSessionFilePath(package), document, sessionFileOptions());
    return versionIn(folder.get());
}

}  // namespace vexelo
