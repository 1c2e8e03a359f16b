/*
 * Turns the snapshot's fields into the texts of the setup card, its summary tiles and the browser
 * telemetry status. Nothing is cached: each call works from the fields as they are, and the
 * methods call one another for shared parts such as the area summary or the microphone label. The
 * capture tile reads the configuration after the performance policy has adjusted it, while the
 * audio, webcam and auto-edit tiles read the settings as chosen. Optional values have fallback
 * wording, so a snapshot without a source still yields a full set of tiles.
 */
#include "Vexelo/App/RecordingSetup/RecordingSetupSnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"

namespace vexelo {

namespace {

// Both separators are plain character pointers, so one operand of each `+` must already be a
// std::string; that is why some lines below wrap them.
constexpr const char* bulletSeparator = " \u2022 ";
constexpr const char* timesSeparator = " \u00D7 ";

std::string sizeText(double width, double height) {
    return wholePointsText(width) + timesSeparator + wholePointsText(height);
}

bool isSelectedDisplay(const std::optional<CaptureSourceItem>& source) {
    return source && !source->id.isWindow();
}

}  // namespace

// Truncates and does not round: 99.9 shows as 99 and -3.7 as -3. NaN and the infinities are caught
// first because they have no integer to convert to.
std::string wholePointsText(double points) {
    if (!std::isfinite(points)) return "0";
    const double whole = std::trunc(points);
    // Beyond the integer range the value is shown as its largest whole number.
    constexpr double limit = double(std::numeric_limits<long long>::max());
    return std::to_string(static_cast<long long>(std::clamp(whole, -limit, limit)));
}

// The policy is applied anew on each call, with the same mode and signals that
// resolvedPerformanceMode uses, so the two agree as long as the fields do not change between them.
RecordingConfig RecordingSetupSnapshot::effectiveRecordingConfig() const {
    return adjustCaptureSettings(recordingConfig, selectedPerformanceMode,
                                 performanceSignals.isLowPowerModeEnabled,
                                 performanceSignals.thermalState);
}

PerformanceMode RecordingSetupSnapshot::resolvedPerformanceMode() const {
    return resolved(selectedPerformanceMode, performanceSignals.isLowPowerModeEnabled,
                    performanceSignals.thermalState);
}

std::string RecordingSetupSnapshot::selectedSourceTitle() const {
    return selectedSource ? selectedSource->title : std::string("No source selected");
}

std::string RecordingSetupSnapshot::modeChipText() const {
    switch (selectedSourceMode) {
        case SourceSelectionMode::display:
            return "Screen";
        case SourceSelectionMode::window:
            return "Window";
        case SourceSelectionMode::area:
            return "Area";
    }
    // The switch has no default, so compilers can warn about a new enumerator left out; this line
    // serves only values outside the enumeration.
    return "Screen";
}

std::string RecordingSetupSnapshot::selectedSourceSubtitle() const {
    if (!selectedSource) return "Choose a source on the left to configure capture.";
    if (selectedSourceMode == SourceSelectionMode::area) {
        // Area mode without a chosen area falls to the prompt below. With one, the subtitle is the
        // same text that areaSelectionSummary gives.
        if (auto summary = areaSelectionSummary()) return *summary;
        return "Select the capture area from the chosen screen.";
    }
    const std::string mode =
        selectedSourceMode == SourceSelectionMode::window ? "Window" : "Screen";
    // An application name that is present but empty counts as missing, so no separator is left
    // hanging after the mode.
    if (selectedSource->appName && !selectedSource->appName->empty())
        return mode + bulletSeparator + *selectedSource->appName;
    return mode;
}

bool RecordingSetupSnapshot::showsAreaSelectionButton() const {
    // Decided by the kind of source and not by the mode, so the button stays for a screen after
    // area mode is on and can then offer to edit the area.
    return isSelectedDisplay(selectedSource);
}

std::string RecordingSetupSnapshot::areaSelectionButtonTitle() const {
    return selectedSourceMode == SourceSelectionMode::area ? "Edit Area" : "Select Area";
}

std::string RecordingSetupSnapshot::readinessText() const {
    return hasRecordableSource ? "Ready" : "Needs setup";
}

std::optional<std::string> RecordingSetupSnapshot::areaSelectionSummary() const {
    if (!selectedArea) return std::nullopt;
    // An area at 10.8, 20 of 300 x 200 on a display without a listed title reads "Area on selected
    // screen: x 10 y 20 • 300 × 200".
    const CaptureSourceRect& r = selectedArea->globalRect;
    return "Area on " + areaDisplayTitle.value_or("selected screen") + ": x " +
           wholePointsText(r.x) + " y " + wholePointsText(r.y) + bulletSeparator +
           sizeText(r.width, r.height);
}

// Takes the first rectangle known, in this order: the one the content filter reported, the one in
// the present source list, the one kept with the selection. With a source selected there is always
// a result, and sourceFrameSummary depends on that.
std::optional<CaptureSourceRect> RecordingSetupSnapshot::sourceContentRect() const {
    if (!selectedSource) return std::nullopt;
    if (selectedSourceContentRect) return selectedSourceContentRect;
    if (listedSourceFrame) return listedSourceFrame;
    return selectedSource->frame;
}

// The braces fix both the order of the tiles and the order in which their texts are built.
std::vector<RecordingSetupTile> RecordingSetupSnapshot::setupSummaryTiles() const {
    return {
        {"Type", sourceTypeSummary()},
        {"Frame", sourceFrameSummary()},
        {"Capture", captureSummary()},
        {"Audio", audioSummary()},
        {"Webcam", webcamSummary()},
        {"Auto Edits", autoEditSummary()},
        {"Performance", performanceSummary()},
        {"Metadata", metadataSummary()},
        {"Debug", debugSummary()},
    };
}

std::string RecordingSetupSnapshot::sourceTypeSummary() const {
    if (!selectedSource) return "Not selected";
    switch (selectedSourceMode) {
        case SourceSelectionMode::display:
            return "Screen";
        case SourceSelectionMode::window:
            // The kind of source, as for the others; the application's name (an X class such as
            // "xterm") is no type.
            return "Window";
        case SourceSelectionMode::area:
            // Area mode can be on before an area has been drawn, so the tile tells the two states
            // apart.
            return selectedArea ? "Selected area" : "Area not selected";
    }
    return "Screen";
}

std::string RecordingSetupSnapshot::sourceFrameSummary() const {
    if (!selectedSource) return "No source frame";
    // Dereferencing is valid only after the check above, since sourceContentRect is empty solely
    // when no source is selected.
    const CaptureSourceRect r = *sourceContentRect();
    std::string text = sizeText(r.width, r.height);
    // A 1920 x 1080 screen with a 640 x 480 area reads "1920 × 1080 source • area 640 × 480". Area
    // mode without an area takes the plain form below.
    if (selectedSourceMode == SourceSelectionMode::area && selectedArea)
        return text + " source" + bulletSeparator + "area " +
               sizeText(selectedArea->globalRect.width, selectedArea->globalRect.height);
    return text + " px";
}

std::string RecordingSetupSnapshot::captureSummary() const {
    // Uses the adjusted configuration, so the tile can show a lower frame rate than the one chosen
    // in the settings.
    const RecordingConfig c = effectiveRecordingConfig();
    std::string text = std::to_string(c.frameRate) + " fps";
    text += c.captureRetina ? std::string(bulletSeparator) + "Retina"
                            : std::string(bulletSeparator) + "Standard";
    // The crop comes from the configuration's own region and not from selectedArea, so it can
    // appear whatever the source mode is.
    if (c.captureRegion)
        text += std::string(bulletSeparator) + "crop " +
                sizeText(c.captureRegion->width, c.captureRegion->height);
    return text;
}

std::string RecordingSetupSnapshot::microphoneSummaryLabel() const {
    if (!includesMicrophoneSource) return "Off";
    const auto& id = recordingConfig.microphoneDeviceID;
    // No stored id means the default device. A stored id that is not among the options, such as
    // that of an unplugged microphone, ends at the same label after the loop.
    if (!id) return "Default mic";
    for (const auto& option : microphoneOptions)
        if (option.id == *id) return option.name;
    return "Default mic";
}

std::string RecordingSetupSnapshot::audioSummary() const {
    if (includesSystemAudioSource && includesMicrophoneSource)
        return "System output + " + microphoneSummaryLabel();
    if (includesSystemAudioSource) return "System output only";
    if (includesMicrophoneSource) return microphoneSummaryLabel();
    return "No audio inputs";
}

std::string RecordingSetupSnapshot::webcamPositionSummary() const {
    // Both coordinates must be set, the same rule by which RecordingPreviewGeometry places the
    // overlay; one alone counts as the default position.
    return recordingConfig.webcamPositionX && recordingConfig.webcamPositionY ? "Custom position"
                                                                              : "Default position";
}

std::string RecordingSetupSnapshot::webcamSummary() const {
    // The source switch goes before the settings: with the webcam off, its stored shape,
    // resolution and position are not shown. Otherwise the text reads like "Visible
    // picture-in-picture • 1080p, Circle, Default position".
    if (!includesWebcamSource) return "No camera overlay";
    const RecordingConfig& c = recordingConfig;
    std::string text = c.webcamVisible ? "Visible" : "Hidden";
    text += c.webcamFullFrame ? " full-frame" : " picture-in-picture";
    text += bulletSeparator;
    switch (c.webcamResolution) {
        case RecordingConfig::WebcamResolution::automatic:
            text += "Auto";
            break;
        case RecordingConfig::WebcamResolution::p720:
            text += "720p";
            break;
        case RecordingConfig::WebcamResolution::p1080:
            text += "1080p";
            break;
        case RecordingConfig::WebcamResolution::p4k:
            text += "4K";
            break;
    }
    text += ", ";
    switch (c.webcamShape) {
        case RecordingConfig::WebcamShape::square:
            text += "Square";
            break;
        case RecordingConfig::WebcamShape::circle:
            text += "Circle";
            break;
        case RecordingConfig::WebcamShape::roundedRect:
            text += "Rounded";
            break;
    }
    return text + ", " + webcamPositionSummary();
}

std::string RecordingSetupSnapshot::autoEditSummary() const {
    const bool zoom = recordingConfig.autoZoomEnabled;
    const bool spotlight = recordingConfig.autoSpotlightEnabled;
    if (zoom && spotlight) return "Zoom + spotlight";
    if (zoom) return "Zoom only";
    if (spotlight) return "Spotlight only";
    return "Off";
}

std::string RecordingSetupSnapshot::performanceSummary() const {
    // The status begins with the resolved mode already; only Automatic, which resolves to
    // another mode, is worth naming before it.
    const std::string status = performanceStatus.empty()
                                   ? std::string(displayName(resolvedPerformanceMode()))
                                   : performanceStatus;
    // An explicitly chosen mode would appear twice if it were put before a status that already
    // starts with it.
    if (selectedPerformanceMode != PerformanceMode::automatic) return status;
    return std::string(displayName(PerformanceMode::automatic)) + bulletSeparator + status;
}

std::string RecordingSetupSnapshot::metadataSummary() const {
    // A permission that has not been asked for yet reads as off, just like a refused one.
    return inputMonitoring == PermissionState::granted ? "Keyboard metadata available"
                                                       : "Input Monitoring off";
}

std::string RecordingSetupSnapshot::debugSummary() const {
    return showContextDebugOverlay ? "Context overlay visible" : "Context overlay hidden";
}

bool BrowserTelemetryStatusInput::isConnected() const {
    // Exactly 5.0 seconds is no longer connected, and no event at all is not connected. A negative
    // age, from an event stamped in the future, counts as recent.
    return secondsSinceLatestEvent && *secondsSinceLatestEvent < 5.0;
}

std::string browserTelemetryStatusLabel(const BrowserTelemetryStatusInput& input) {
    // A recent event outranks the listener flag, so the label can be "Connected" while
    // listenerReady is false.
    if (input.isConnected()) return "Connected";
    if (input.listenerReady) return "Waiting";
    return "Unavailable";
}

std::string browserTelemetryStatusDetail(const BrowserTelemetryStatusInput& input) {
    // Here a listener error comes first, ahead of the connection test, so its text is shown even
    // while the label still says "Connected".
    if (input.listenerErrorDescription && !input.listenerErrorDescription->empty())
        return *input.listenerErrorDescription;
    if (input.isConnected())
        return "Receiving semantic browser events from " +
               input.latestEventBrowserName.value_or("your browser") +
               ". Last event: " + input.latestEventType.value_or("event") + ".";
    if (input.listenerReady)
        return "Vexelo is listening on localhost for browser telemetry extensions. Enable the "
               "Vexelo extension in Chrome or Chromium, then interact with a page to connect.";
    return "Vexelo could not start the local browser telemetry bridge.";
}

}  // namespace vexelo
