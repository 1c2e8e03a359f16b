#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/SoundEffectsSettings.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineCursorSettings.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineMediaItem.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineSuggestions.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

// Agent events order by their start; an event's end moves with it.
struct AgentEventTiming {
    static double time(const AgentSessionEvent& event) { return event.t; }
    static void retime(AgentSessionEvent& event, const LaneTimeMap& map) {
        event.t = map(event.t);
        if (event.endT) event.endT = map(*event.endT);
    }
    static double largestTime(const AgentSessionEvent& event) {
        return std::max(std::abs(event.t), event.endT ? std::abs(*event.endT) : 0.0);
    }
};
using AgentEventLane = RecordedLane<AgentSessionEvent, AgentEventTiming>;

// Subtitles and transcript words order by their start; both ends move with an edit.
using TimelineSubtitleLane =
    RecordedLane<TimelineSubtitleSegment,
                 FieldTiming<&TimelineSubtitleSegment::start, &TimelineSubtitleSegment::end>>;
using TimelineTranscriptLane =
    RecordedLane<TimelineTranscriptWord,
                 FieldTiming<&TimelineTranscriptWord::start, &TimelineTranscriptWord::end>>;

// Redactions and text replacements order by their start; every time they hold moves with an
// edit, the tracked samples' times included.
template <class Item>
struct TimelinePrivacyItemTiming {
    static constexpr bool retimesNestedTimes = true;
    static double time(const Item& item) { return item.start; }
    static void retime(Item& item, const LaneTimeMap& map) {
        item.start = map(item.start);
        item.end = map(item.end);
        item.representativeTime = map(item.representativeTime);
        if (item.anchorTime) item.anchorTime = map(*item.anchorTime);
        if (item.samples.empty()) return;
        for (auto& sample : item.samples.mutableElements()) sample.t = map(sample.t);
    }
    static double largestTime(const Item& item) {
        double largest =
            std::max({std::abs(item.start), std::abs(item.end), std::abs(item.representativeTime),
                      item.anchorTime ? std::abs(*item.anchorTime) : 0.0});
        for (const auto& sample : item.samples) largest = std::max(largest, std::abs(sample.t));
        return largest;
    }
};
using TimelineRedactionLane =
    RecordedLane<TimelineRedactionDetection, TimelinePrivacyItemTiming<TimelineRedactionDetection>>;
using TimelineTextReplacementLane =
    RecordedLane<TimelineTextReplacementOverlay,
                 TimelinePrivacyItemTiming<TimelineTextReplacementOverlay>>;

// Zoom segments order by their start; their camera targets move with them.
struct TimelineZoomSegmentTiming {
    static constexpr bool retimesNestedTimes = true;
    static double time(const TimelineZoomSegment& segment) { return segment.start; }
    static void retime(TimelineZoomSegment& segment, const LaneTimeMap& map) {
        segment.start = map(segment.start);
        segment.end = map(segment.end);
        for (auto& target : segment.cameraPath) target.t = map(target.t);
    }
    static double largestTime(const TimelineZoomSegment& segment) {
        double largest = std::max(std::abs(segment.start), std::abs(segment.end));
        for (const auto& target : segment.cameraPath)
            largest = std::max(largest, std::abs(target.t));
        return largest;
    }
};
using TimelineZoomSegmentLane = RecordedLane<TimelineZoomSegment, TimelineZoomSegmentTiming>;

// Overlays order by their start; both ends move with an edit.
using TimelineAnnotationLane =
    RecordedLane<TimelineAnnotation,
                 FieldTiming<&TimelineAnnotation::startTime, &TimelineAnnotation::endTime>>;

// Chapters order by their start.
using TimelineChapterLane = RecordedLane<TimelineChapter, FieldTiming<&TimelineChapter::start>>;

// Ranged segments order by their start; both ends move with an edit, their ramp and transition
// lengths stay.
using TimelinePunch3DSegmentLane =
    RecordedLane<TimelinePunch3DSegment,
                 FieldTiming<&TimelinePunch3DSegment::start, &TimelinePunch3DSegment::end>>;
using TimelineCursorVisibilityLane = RecordedLane<
    TimelineCursorVisibilitySegment,
    FieldTiming<&TimelineCursorVisibilitySegment::start, &TimelineCursorVisibilitySegment::end>>;
using TimelineWebcamLayoutLane =
    RecordedLane<TimelineWebcamLayoutSegment, FieldTiming<&TimelineWebcamLayoutSegment::start,
                                                          &TimelineWebcamLayoutSegment::end>>;

// The project's lanes are instantiated once, in TimelineRecordedLanes.cpp: their edits,
// comparison and recording are too large to compile again in every file that uses a project.
#define VEXELO_TIMELINE_PROJECT_LANES(X)                                                           \
    X(TimelineActivityPoint)                                                                       \
    X(TimelineKeystrokeEvent)                                                                      \
    X(TimelineContextEvent)                                                                        \
    X(IDERecordedEventPayload)                                                                     \
    X(TimelineCursorSample)                                                                        \
    X(TimelineClickEvent)                                                                          \
    X(TimelineScrollEvent)                                                                         \
    X(AgentSessionEvent, AgentEventTiming)                                                         \
    X(TimelineSubtitleSegment,                                                                     \
      FieldTiming<&TimelineSubtitleSegment::start, &TimelineSubtitleSegment::end>)                 \
    X(TimelineTranscriptWord,                                                                      \
      FieldTiming<&TimelineTranscriptWord::start, &TimelineTranscriptWord::end>)                   \
    X(TimelineRedactionDetection, TimelinePrivacyItemTiming<TimelineRedactionDetection>)           \
    X(TimelineTextReplacementOverlay, TimelinePrivacyItemTiming<TimelineTextReplacementOverlay>)   \
    X(TimelineZoomSegment, TimelineZoomSegmentTiming)                                              \
    X(TimelineAnnotation,                                                                          \
      FieldTiming<&TimelineAnnotation::startTime, &TimelineAnnotation::endTime>)                   \
    X(TimelineChapter, FieldTiming<&TimelineChapter::start>)                                       \
    X(TimelinePunch3DSegment,                                                                      \
      FieldTiming<&TimelinePunch3DSegment::start, &TimelinePunch3DSegment::end>)                   \
    X(TimelineCursorVisibilitySegment,                                                             \
      FieldTiming<&TimelineCursorVisibilitySegment::start, &TimelineCursorVisibilitySegment::end>) \
    X(TimelineWebcamLayoutSegment,                                                                 \
      FieldTiming<&TimelineWebcamLayoutSegment::start, &TimelineWebcamLayoutSegment::end>)
#define VEXELO_EXTERN_LANE(...) extern template class RecordedLane<__VA_ARGS__>;
VEXELO_TIMELINE_PROJECT_LANES(VEXELO_EXTERN_LANE)
#undef VEXELO_EXTERN_LANE

// The whole editable state of one project as one value. Only the editor store changes the
// project it owns; everyone else works on copies, which share the recorded arrays.
struct TimelineProject {
    // Files and media
    std::filesystem::path packageURL;
    std::filesystem::path mediaURL;
    std::filesystem::path sidecarURL;
    CowVector<TimelineMediaItem> mediaLibrary;

    // Length and time
    double sourceDuration = 0;
    double duration = 0;
    double inPoint = 0;
    double outPoint = 0;
    double playhead = 0;

    // Tracks, clips and transitions
    CowVector<TimelineTrack> tracks;
    CowVector<TimelineTrackClip> trackClips;
    CowVector<TimelineClipTransition> clipTransitions;
    std::optional<TimelineBoundaryTransition> introTransition;
    std::optional<TimelineBoundaryTransition> outroTransition;

    // Camera and webcam lanes
    CowVector<TimelineZoomKeyframe> zoomKeyframes;
    TimelineZoomSegmentLane zoomSegments;
    TimelinePunch3DSegmentLane punch3DSegments;
    RecordedLane<TimelineActivityPoint> activityPoints;
    CowVector<TimelineWebcamPresentationSegment> webcamPresentationSegments;
    CowVector<TimelineWebcamStyleKeyframe> webcamStyleKeyframes;
    bool webcamLayoutEnabled = false;
    TimelineWebcamLayoutLane webcamLayoutSegments;

    // Recorded events
    RecordedLane<TimelineKeystrokeEvent> keystrokeEvents;
    RecordedLane<TimelineContextEvent> contextEvents;
    RecordedLane<IDERecordedEventPayload> ideEvents;
    CowArray<BrowserRecordedEventPayload> browserEvents;
    AgentEventLane agentEvents;
    double agentClockOffset = 0;
    TimelineChapterLane chapters;

    // Audio
    double masterVolume = 1;
    TimelineAudioSettings audioSettings;
    std::map<std::string, TimelineAudioSettings> trackAudioSettings;
    TimelineBackgroundMusicSelection backgroundMusicSelection;
    SoundEffectsSettings soundEffectsSettings;

    // Output, export, background and redaction
    double sourceAspectRatio = 16.0 / 9.0;
    TimelineOutputAspectPreset outputAspectPreset = TimelineOutputAspectPreset::source;
    std::optional<int> customOutputAspectWidth;
    std::optional<int> customOutputAspectHeight;
    TimelineExportSettings exportSettings;
    TimelineBackgroundSettings backgroundSettings;
    TimelineRedactionSettings redactionSettings;

    // Webcam picture-in-picture
    std::optional<double> webcamPipSizeOverride;
    std::optional<std::string> webcamPipShapeOverride;
    std::optional<double> webcamPipCornerRadiusOverride;
    std::optional<double> webcamPipPositionX;
    std::optional<double> webcamPipPositionY;
    bool webcamPipStrokeEnabled = true;
    double webcamPipStrokeWidth = 1.0 / 220;
    double webcamPipStrokeOpacity = 0.9;
    TimelineRGBAColor webcamPipStrokeColor{0.761, 0.906, 0.851, 1.0};
    bool webcamPipShadowEnabled = true;
    double webcamPipShadowRadius = 8.0 / 220;
    double webcamPipShadowOpacity = 0.35;
    double webcamPipShadowOffsetX = 0;
    double webcamPipShadowOffsetY = 0;

    // Webcam processing
    TimelineWebcamBackgroundMode webcamBackgroundMode = TimelineWebcamBackgroundMode::normal;
    TimelineWebcamMatteMethod webcamMatteMethod = TimelineWebcamMatteMethod::personSegmentation;
    TimelineGreenScreenSettings greenScreenSettings;
    TimelineWebcamColorCorrectionSettings webcamColorCorrectionSettings;
    TimelineWebcamCropInsets webcamCrop;

    // Pointer and zoom
    bool sourceVideoHasBakedCursor = true;
    TimelineCursorSettings cursorSettings;
    TimelineZoomSettings zoomSettings;
    RecordedLane<TimelineCursorSample> cursorSamples;
    RecordedLane<TimelineClickEvent> clickEvents;
    RecordedLane<TimelineScrollEvent> scrollEvents;
    TimelineCursorVisibilityLane cursorVisibilitySegments;

    // Overlays, subtitles, suggestions and privacy items
    TimelineAnnotationLane annotations;
    CowVector<TimelineAnnotationPreset> annotationPresets;
    TimelineAnnotationDefaultPresets annotationDefaultPresets;
    CowVector<TimelineVisualAssetLibraryItem> visualAssetLibrary;
    CowVector<TimelineVisualAsset> visualAssets;
    TimelineSubtitleLane subtitleSegments;
    TimelineTranscriptLane transcriptWords;
    CowVector<TimelineAutoEditSuggestion> autoEditSuggestions;
    TimelineRedactionLane redactionDetections;
    TimelineTextReplacementLane textReplacementOverlays;

    // Style settings
    SubtitleStyleSettings subtitleSettings;
    TimelineKeyboardOverlaySettings keyboardOverlaySettings;
    TimelineWatermarkSettings watermarkSettings;

    // Selection
    std::optional<Uuid> selectedClipID;
    std::optional<Uuid> selectedClipTransitionID;
    std::optional<Uuid> selectedZoomKeyframeID;
    std::optional<Uuid> selectedZoomSegmentID;
    std::optional<Uuid> selectedPunch3DSegmentID;
    std::optional<Uuid> selectedAnnotationID;
    std::optional<Uuid> selectedVisualAssetID;
    std::optional<Uuid> selectedSubtitleSegmentID;
    std::optional<Uuid> selectedAutoEditSuggestionID;
    std::optional<Uuid> selectedRedactionDetectionID;
    std::optional<Uuid> selectedTextReplacementOverlayID;
    std::optional<Uuid> selectedWebcamLayoutSegmentID;
    std::optional<Uuid> selectedCursorVisibilitySegmentID;
    std::optional<std::string> selectedIDEEventSignature;
    TimelineSelectionSet selectedTimelineItems;

    // Editor flags and revision
    bool redactionsLaneCollapsed = false;
    bool overlaysLaneCollapsed = false;
    bool rippleOnSpeedChange = true;
    int revision = 0;

    // Defined once in the .cpp: inline, every file that copies a project would generate them.
    TimelineProject();
    TimelineProject(const TimelineProject&);
    TimelineProject(TimelineProject&&) noexcept;
    TimelineProject& operator=(const TimelineProject&);
    TimelineProject& operator=(TimelineProject&&) noexcept;
    ~TimelineProject();

    // Every field, in order, stopping at the first difference.
    bool operator==(const TimelineProject&) const;

    // Width ÷ height of the output, 0.1…10.
    double outputAspectRatio() const;
    // The export size in pixels; `sourcePixelSize` is the recorded video's size when known.
    CanvasSize exportRenderSize(std::optional<CanvasSize> sourcePixelSize) const;

    // A sanitised copy: what is saved and what a loaded document becomes. The music choice is
    // checked against `musicCatalog`; without one the stored style and track are kept, since
    // a known one cannot be told from an unknown one.
    TimelineProject normalized(const TimelineBackgroundMusicCatalogIndex* musicCatalog) const;
    // Whether `item` still names something of this project (a gap always does).
    bool containsSelectionItem(const TimelineSelectionItem& item) const;

    // Each editable list equal to `other`'s takes its storage: a list an edit copied without
    // changing it is then held once by the undo history, not twice.
    void shareListsEqualTo(const TimelineProject& other);

    // The undo history's side of a change from `before` to this project: each packable list the
    // change replaced keeps a packed copy here, built against `before`'s, and `before` lets go
    // of the elements it holds packed; the history then holds of a changed list what changed.
    void packChangedListsAgainst(TimelineProject& before);
    // Lets go of the elements of every list that holds a packed copy, as an undo snapshot does.
    void releaseUnpackedLists();
    // Unpacks every list held packed only, as the project being edited must be.
    void unpackLists() const;
};

// What a finished recording contributes to a new project; the recording import fills it.
struct TimelineRecordingImportValues {
    std::filesystem::path packageURL;
    std::filesystem::path mediaURL;
    std::filesystem::path sidecarURL;
    std::vector<TimelineMediaItem> mediaLibrary;
    std::vector<TimelineTrack> tracks;
    double duration = 0;
    std::vector<TimelineTrackClip> trackClips;
    std::vector<TimelineZoomKeyframe> zoomKeyframes;
    std::vector<TimelineZoomSegment> zoomSegments;
    RecordedLane<TimelineActivityPoint> activityPoints;
    std::vector<TimelineWebcamPresentationSegment> webcamPresentationSegments;
    std::vector<TimelineWebcamStyleKeyframe> webcamStyleKeyframes;
    RecordedLane<TimelineKeystrokeEvent> keystrokeEvents;
    RecordedLane<TimelineContextEvent> contextEvents;
    RecordedLane<IDERecordedEventPayload> ideEvents;
    CowArray<BrowserRecordedEventPayload> browserEvents;
    AgentEventLane agentEvents;
    // From the agent-session file; none without one.
    std::optional<double> agentClockOffset;
    RecordedLane<TimelineCursorSample> cursorSamples;
    RecordedLane<TimelineClickEvent> clickEvents;
    RecordedLane<TimelineScrollEvent> scrollEvents;
    // Pixel size of the recording; none or below 1 when unknown.
    std::optional<CanvasSize> pixelSize;
    int frameRate = 60;
    std::optional<CursorCaptureMode> cursorCaptureMode;
    std::optional<bool> cursorEnabled;
    // The annotations derived from browser and scroll events (already empty when the
    // recording's automatic-spotlight option is off).
    std::vector<TimelineAnnotation> derivedAnnotations;
    // The background-music catalogue's default style.
    std::string defaultMusicStyleID;
    TimelineRecordingImportValues();
    TimelineRecordingImportValues(const TimelineRecordingImportValues&);
    TimelineRecordingImportValues(TimelineRecordingImportValues&&) noexcept;
    TimelineRecordingImportValues& operator=(const TimelineRecordingImportValues&);
    TimelineRecordingImportValues& operator=(TimelineRecordingImportValues&&) noexcept;
    ~TimelineRecordingImportValues();
};

// TimelineExportFPS.nearest: the export rate nearest to a recorded integer frame rate.
TimelineExportFPS nearestExportFPS(int recordedFrameRate);

// A project with the values a new recording gives every field.
TimelineProject makeNewRecordingProject(const TimelineRecordingImportValues& recorded);

}  // namespace vexelo
