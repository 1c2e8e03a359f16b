#pragma once

// The saved editing state of a project, "timeline.session.json" in its package folder: what
// the user and the agents changed on top of what the recording package yields by itself. The
// recording, the tracks the import builds, the selection and the revision are never stored.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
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

    // Defined once in the .cpp, not in every file that copies a document.
    TimelineSessionDocument();
    TimelineSessionDocument(const TimelineSessionDocument&);
    TimelineSessionDocument(TimelineSessionDocument&&) noexcept;
    TimelineSessionDocument& operator=(const TimelineSessionDocument&);
    TimelineSessionDocument& operator=(TimelineSessionDocument&&) noexcept;
    ~TimelineSessionDocument();
    bool operator==(const TimelineSessionDocument&) const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineSessionDocument fromJSON(const JSONReader& r);
    // The document of `text`, as decoding its whole tree gives it (value or DecodingError); the
    // lanes and word lists, nearly all of an edited hour's text, are decoded element by element
    // without their tree.
    static TimelineSessionDocument decode(std::string_view text);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

// The rebuilt project with the package's saved editing state applied, normalised against
// `musicCatalog` (see TimelineProject::normalized); only normalised when the package has no
// "timeline.session.json". Read and decoding errors fail.
TimelineProject loadTimelineSession(const TimelineProject& rebuilt,
                                    const TimelineBackgroundMusicCatalogIndex* musicCatalog);

}  // namespace vexelo
