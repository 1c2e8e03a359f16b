#include "Vexelo/Model/TimelineSessionWriter.h"

#include "Vexelo/Foundation/Coding.h"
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

}  // namespace vexelo
