#pragma once

// The saved editing state of a project, "timeline.session.json" in its package folder: what
// the user and the agents changed on top of what the recording package yields by itself. The
// recording, the tracks the import builds, the selection and the revision are never stored.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

inline constexpr std::string_view timelineSessionFileName = "timeline.session.json";

// Five keys are required; every other one may be missing or null, which leaves the field
// absent. No defaults are filled in here: what an absent field means is decided on apply.
struct TimelineSessionDocument {
    double inPoint = 0;
    double outPoint = 0;
    double playhead = 0;
    // The project's `duration`.
    std::optional<double> projectDuration;
    std::optional<double> masterVolume;
    std::optional<TimelineAudioSettings> audioSettings;
    std::optional<std::map<std::string, TimelineAudioSettings>> trackAudioSettings;
    std::optional<std::vector<TimelineMediaItem>> mediaLibrary;
    // The tracks the recording import cannot rebuild.
    std::optional<std::vector<TimelineTrack>> customTracks;
    std::optional<TimelineBackgroundMusicSelection> backgroundMusicSelection;
    std::optional<SoundEffectsSettings> soundEffectsSettings;
    std::optional<TimelineExportSettings> exportSettings;
    std::optional<TimelineOutputAspectPreset> outputAspectPreset;
    std::optional<int> customOutputAspectWidth;
    std::optional<int> customOutputAspectHeight;
    std::optional<TimelineBackgroundSettings> backgroundSettings;
    std::optional<TimelineRedactionSettings> redactionSettings;
    std::optional<TimelineCursorSettings> cursorSettings;
    std::optional<TimelineZoomSettings> zoomSettings;
    std::optional<bool> sourceVideoHasBakedCursor;
    std::optional<std::vector<TimelineCursorVisibilitySegment>> cursorVisibilitySegments;
    std::optional<double> webcamPipSizeOverride;
    std::optional<std::string> webcamPipShapeOverride;
    std::optional<double> webcamPipCornerRadiusOverride;
    std::optional<double> webcamPipPositionX;
    std::optional<double> webcamPipPositionY;
    std::optional<bool> webcamPipStrokeEnabled;
    std::optional<double> webcamPipStrokeWidth;
    std::optional<double> webcamPipStrokeOpacity;
    std::optional<TimelineRGBAColor> webcamPipStrokeColor;
    std::optional<bool> webcamPipShadowEnabled;
    std::optional<double> webcamPipShadowRadius;
    std::optional<double> webcamPipShadowOpacity;
    std::optional<double> webcamPipShadowOffsetX;
    std::optional<double> webcamPipShadowOffsetY;
    std::optional<TimelineWebcamBackgroundMode> webcamBackgroundMode;
    std::optional<TimelineWebcamMatteMethod> webcamMatteMethod;
    std::optional<TimelineGreenScreenSettings> greenScreenSettings;
    std::optional<TimelineWebcamColorCorrectionSettings> webcamColorCorrectionSettings;
    std::optional<TimelineWebcamCropInsets> webcamCrop;
    std::optional<std::vector<TimelineTrackClip>> trackClips;
    std::optional<std::vector<TimelineClipTransition>> clipTransitions;
    std::optional<TimelineBoundaryTransition> introTransition;
    std::optional<TimelineBoundaryTransition> outroTransition;
    std::optional<std::vector<TimelineZoomSegment>> zoomSegments;
    std::optional<std::vector<TimelinePunch3DSegment>> punch3DSegments;
    std::vector<TimelineZoomKeyframe> zoomKeyframes;
    std::vector<std::string> hiddenTrackIDs;
    std::optional<std::vector<TimelineAnnotation>> annotations;
    std::optional<std::vector<TimelineAnnotationPreset>> annotationPresets;
    std::optional<TimelineAnnotationDefaultPresets> annotationDefaultPresets;
    std::optional<std::vector<TimelineVisualAssetLibraryItem>> visualAssetLibrary;
    std::optional<std::vector<TimelineVisualAsset>> visualAssets;
    // Visibility of the overlays track from older documents; today's writer leaves it out and
    // keeps track visibility in `hiddenTrackIDs` alone.
    std::optional<bool> overlaysVisible;
    std::optional<std::vector<TimelineSubtitleSegment>> subtitleSegments;
    std::optional<std::vector<TimelineTranscriptWord>> transcriptWords;
    std::optional<std::vector<TimelineAutoEditSuggestion>> autoEditSuggestions;
    std::optional<std::vector<TimelineChapter>> chapters;
    std::optional<std::vector<TimelineRedactionDetection>> redactionDetections;
    std::optional<std::vector<TimelineTextReplacementOverlay>> textReplacementOverlays;
    std::optional<SubtitleStyleSettings> subtitleSettings;
    std::optional<TimelineKeyboardOverlaySettings> keyboardOverlaySettings;
    std::optional<TimelineWatermarkSettings> watermarkSettings;
    std::optional<bool> webcamLayoutEnabled;
    std::optional<std::vector<TimelineWebcamLayoutSegment>> webcamLayoutSegments;
    std::optional<bool> redactionsLaneCollapsed;
    std::optional<bool> overlaysLaneCollapsed;
    std::optional<double> sourceDuration;
    std::optional<bool> rippleOnSpeedChange;

    bool operator==(const TimelineSessionDocument&) const = default;

    // Decoded in field order, so the first failing key is the one reported.
    static auto codingFields() {
        using D = TimelineSessionDocument;
        return std::tuple{
            required("inPoint", &D::inPoint),
            required("outPoint", &D::outPoint),
            required("playhead", &D::playhead),
            optional("projectDuration", &D::projectDuration),
            optional("masterVolume", &D::masterVolume),
            optional("audioSettings", &D::audioSettings),
            optional("trackAudioSettings", &D::trackAudioSettings),
            optional("mediaLibrary", &D::mediaLibrary),
            optional("customTracks", &D::customTracks),
            optional("backgroundMusicSelection", &D::backgroundMusicSelection),
            optional("soundEffectsSettings", &D::soundEffectsSettings),
            optional("exportSettings", &D::exportSettings),
            optional("outputAspectPreset", &D::outputAspectPreset),
            optional("customOutputAspectWidth", &D::customOutputAspectWidth),
            optional("customOutputAspectHeight", &D::customOutputAspectHeight),
            optional("backgroundSettings", &D::backgroundSettings),
            optional("redactionSettings", &D::redactionSettings),
            optional("cursorSettings", &D::cursorSettings),
            optional("zoomSettings", &D::zoomSettings),
            optional("sourceVideoHasBakedCursor", &D::sourceVideoHasBakedCursor),
            optional("cursorVisibilitySegments", &D::cursorVisibilitySegments),
            optional("webcamPipSizeOverride", &D::webcamPipSizeOverride),
            optional("webcamPipShapeOverride", &D::webcamPipShapeOverride),
            optional("webcamPipCornerRadiusOverride", &D::webcamPipCornerRadiusOverride),
            optional("webcamPipPositionX", &D::webcamPipPositionX),
            optional("webcamPipPositionY", &D::webcamPipPositionY),
            optional("webcamPipStrokeEnabled", &D::webcamPipStrokeEnabled),
            optional("webcamPipStrokeWidth", &D::webcamPipStrokeWidth),
            optional("webcamPipStrokeOpacity", &D::webcamPipStrokeOpacity),
            optional("webcamPipStrokeColor", &D::webcamPipStrokeColor),
            optional("webcamPipShadowEnabled", &D::webcamPipShadowEnabled),
            optional("webcamPipShadowRadius", &D::webcamPipShadowRadius),
            optional("webcamPipShadowOpacity", &D::webcamPipShadowOpacity),
            optional("webcamPipShadowOffsetX", &D::webcamPipShadowOffsetX),
            optional("webcamPipShadowOffsetY", &D::webcamPipShadowOffsetY),
            optional("webcamBackgroundMode", &D::webcamBackgroundMode),
            optional("webcamMatteMethod", &D::webcamMatteMethod),
            optional("greenScreenSettings", &D::greenScreenSettings),
            optional("webcamColorCorrectionSettings", &D::webcamColorCorrectionSettings),
            optional("webcamCrop", &D::webcamCrop),
            optional("trackClips", &D::trackClips),
            optional("clipTransitions", &D::clipTransitions),
            optional("introTransition", &D::introTransition),
            optional("outroTransition", &D::outroTransition),
            optional("zoomSegments", &D::zoomSegments),
            optional("punch3DSegments", &D::punch3DSegments),
            required("zoomKeyframes", &D::zoomKeyframes),
            required("hiddenTrackIDs", &D::hiddenTrackIDs),
            optional("annotations", &D::annotations),
            optional("annotationPresets", &D::annotationPresets),
            optional("annotationDefaultPresets", &D::annotationDefaultPresets),
            optional("visualAssetLibrary", &D::visualAssetLibrary),
            optional("visualAssets", &D::visualAssets),
            optional("overlaysVisible", &D::overlaysVisible).legacy("visualAssetsVisible"),
            optional("subtitleSegments", &D::subtitleSegments),
            optional("transcriptWords", &D::transcriptWords),
            optional("autoEditSuggestions", &D::autoEditSuggestions),
            optional("chapters", &D::chapters),
            optional("redactionDetections", &D::redactionDetections),
            optional("textReplacementOverlays", &D::textReplacementOverlays),
            optional("subtitleSettings", &D::subtitleSettings),
            optional("keyboardOverlaySettings", &D::keyboardOverlaySettings),
            optional("watermarkSettings", &D::watermarkSettings),
            optional("webcamLayoutEnabled", &D::webcamLayoutEnabled),
            optional("webcamLayoutSegments", &D::webcamLayoutSegments),
            optional("redactionsLaneCollapsed", &D::redactionsLaneCollapsed),
            optional("overlaysLaneCollapsed", &D::overlaysLaneCollapsed),
            optional("sourceDuration", &D::sourceDuration),
            optional("rippleOnSpeedChange", &D::rippleOnSpeedChange),
        };
    }
};

// "timeline.session.json" inside the package folder.
std::filesystem::path timelineSessionFilePath(const std::filesystem::path& packageFolder);

// The package's saved editing state; nothing when the package has no such file. A file that
// cannot be read (FileError) or decoded (DecodingError) fails: saved editing state is never
// dropped silently.
std::optional<TimelineSessionDocument> readTimelineSessionDocument(
    const std::filesystem::path& packageFolder);

// Lays the document over a project the recording import rebuilt. Present fields replace the
// project's (relative paths stay as read; whoever opens them resolves them in the package);
// absent ones leave the rebuilt values, except the intro and outro transitions, which an absent
// key clears. A present empty lane is applied as empty, so lanes the user emptied stay empty.
// Without "zoomSegments" the rebuilt zoom segments stay: the import derives them from the
// keyframes. Values are brought into range by normalisation afterwards.
void applyTimelineSessionDocument(const TimelineSessionDocument& document,
                                  TimelineProject& project);

// The rebuilt project with the package's saved editing state applied, normalised; only
// normalised when the package has no "timeline.session.json". Read and decoding errors fail.
TimelineProject loadTimelineSession(const TimelineProject& rebuilt);

}  // namespace vexelo
