#pragma once

// Readable failure output for projects: gtest prints a TimelineProject one field a line, as
// JSON where the field has a JSON form, instead of dumping its bytes. Include it in every test
// file that compares projects, so that all of them see the same PrintTo.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineProject.h"

// Every field of TimelineProject, in declaration order.
// clang-format off
#define VEXELO_PROJECT_FIELDS(F)                                                                   \
    F(packageURL) F(mediaURL) F(sidecarURL) F(mediaLibrary) F(sourceDuration) F(duration)         \
    F(inPoint) F(outPoint) F(playhead) F(tracks) F(trackClips) F(clipTransitions)                 \
    F(introTransition) F(outroTransition) F(zoomKeyframes) F(zoomSegments) F(punch3DSegments)     \
    F(activityPoints) F(webcamPresentationSegments) F(webcamStyleKeyframes)                       \
    F(webcamLayoutEnabled) F(webcamLayoutSegments) F(keystrokeEvents) F(contextEvents)            \
    F(ideEvents) F(browserEvents) F(agentEvents) F(agentClockOffset) F(chapters)                  \
    F(masterVolume) F(audioSettings) F(trackAudioSettings) F(backgroundMusicSelection)             \
    F(soundEffectsSettings) F(sourceAspectRatio) F(outputAspectPreset)                             \
    F(customOutputAspectWidth) F(customOutputAspectHeight) F(exportSettings)                      \
    F(backgroundSettings) F(redactionSettings) F(webcamPipSizeOverride)                           \
    F(webcamPipShapeOverride) F(webcamPipCornerRadiusOverride) F(webcamPipPositionX)              \
    F(webcamPipPositionY) F(webcamPipStrokeEnabled) F(webcamPipStrokeWidth)                       \
    F(webcamPipStrokeOpacity) F(webcamPipStrokeColor) F(webcamPipShadowEnabled)                   \
    F(webcamPipShadowRadius) F(webcamPipShadowOpacity) F(webcamPipShadowOffsetX)                  \
    F(webcamPipShadowOffsetY) F(webcamBackgroundMode) F(webcamMatteMethod)                        \
    F(greenScreenSettings) F(webcamColorCorrectionSettings) F(webcamCrop)                         \
    F(sourceVideoHasBakedCursor) F(cursorSettings) F(zoomSettings) F(cursorSamples)               \
    F(clickEvents) F(scrollEvents) F(cursorVisibilitySegments) F(annotations)                     \
    F(annotationPresets) F(annotationDefaultPresets) F(visualAssetLibrary) F(visualAssets)        \
    F(subtitleSegments) F(transcriptWords) F(autoEditSuggestions) F(redactionDetections)          \
    F(textReplacementOverlays) F(subtitleSettings) F(keyboardOverlaySettings)                     \
    F(watermarkSettings) F(selectedClipID) F(selectedClipTransitionID) F(selectedZoomKeyframeID)  \
    F(selectedZoomSegmentID) F(selectedPunch3DSegmentID) F(selectedAnnotationID)                  \
    F(selectedVisualAssetID) F(selectedSubtitleSegmentID) F(selectedAutoEditSuggestionID)         \
    F(selectedRedactionDetectionID) F(selectedTextReplacementOverlayID)                           \
    F(selectedWebcamLayoutSegmentID) F(selectedCursorVisibilitySegmentID)                         \
    F(selectedIDEEventSignature) F(selectedTimelineItems) F(redactionsLaneCollapsed)              \
    F(overlaysLaneCollapsed) F(rippleOnSpeedChange) F(revision)
// clang-format on

namespace vexelo {

namespace project_printing {

// A field's value as text: its JSON form where it has one (non-finite numbers included, which
// JSON cannot hold), else its size or a placeholder.
template <class T>
std::string fieldText(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
        return JSON(value).dump();
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        return JSON(value.string()).dump();
    } else if constexpr (requires { JSONCoder<T>::encode(value); }) {
        try {
            return JSONCoder<T>::encode(value).dump();
        } catch (const EncodingError& e) {
            return std::string("<not encodable: ") + e.what() + ">";
        }
    } else if constexpr (requires { value.size(); }) {
        return "<" + std::to_string(value.size()) + " items>";
    } else {
        return "<no text form>";
    }
}

}  // namespace project_printing

// Defined once in ProjectPrinting.cpp: printing every field instantiates the JSON coding of
// every field type, too much to compile again in each test batch that includes this header.
void PrintTo(const TimelineProject& project, std::ostream* out);

// The names of the fields in which two projects differ, in declaration order, each with both
// values; empty when the projects are equal.
std::string projectDifferences(const TimelineProject& a, const TimelineProject& b);

}  // namespace vexelo
