#pragma once

// What the setup screen shows, as one value read from the recording window: the chosen source
// and mode, the area, the settings and what the performance policy makes of them, and the
// texts of the setup card and its nine summary tiles. Every text is worked out from the value
// alone, so the screen and the tests read the same rules.

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The staging records have a field named `slots`, which Qt's keyword macro would rewrite.
#pragma push_macro("slots")
#undef slots
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#pragma pop_macro("slots")
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

struct RecordingSetupMicrophone {
    std::string id;
    std::string name;
};

struct RecordingSetupTile {
    std::string label;
    std::string value;

    bool operator==(const RecordingSetupTile&) const = default;
};

struct RecordingSetupSnapshot {
    std::optional<CaptureSourceItem> selectedSource;
    SourceSelectionMode selectedSourceMode = SourceSelectionMode::display;
    std::optional<ContentAreaSelection> selectedArea;
    // The selected source's content rectangle as its filter reported it; none until known.
    std::optional<CaptureSourceRect> selectedSourceContentRect;
    // The selected source's frame as the source list has it now; none when it is not listed.
    std::optional<CaptureSourceRect> listedSourceFrame;
    // The stored area in the display's own top-left points as the window works it out; none
    // for a window or without an area that covers more than 2 x 2 points of the display.
    std::optional<CaptureSourceRect> areaCaptureRect;
    // The title of the listed display the area lies on; none when it is not listed.
    std::optional<std::string> areaDisplayTitle;
    RecordingConfig recordingConfig;
    bool includesSystemAudioSource = true;
    bool includesMicrophoneSource = false;
    bool includesWebcamSource = false;
    std::vector<RecordingSetupMicrophone> microphoneOptions;
    PerformanceMode selectedPerformanceMode = PerformanceMode::automatic;
    PerformanceSignals performanceSignals;
    // The policy's status line ("High Quality • Low Power Mode off • Thermal Nominal").
    std::string performanceStatus;
    PermissionState inputMonitoring = PermissionState::notDetermined;
    bool showContextDebugOverlay = false;
    bool isRecording = false;
    // The window's readiness rule, taken as the window decides it.
    bool hasRecordableSource = false;

    // The configuration the capture uses: the settings capped by the performance mode.
    RecordingConfig effectiveRecordingConfig() const;
    PerformanceMode resolvedPerformanceMode() const;

    // The source header and readiness badge.
    std::string selectedSourceTitle() const;
    std::string selectedSourceSubtitle() const;
    std::string modeChipText() const;
    bool isModeChipActive() const { return selectedSource.has_value(); }
    // The area button stands only for a display; otherwise an empty box keeps the height.
    bool showsAreaSelectionButton() const;
    std::string areaSelectionButtonTitle() const;
    std::string readinessText() const;
    std::optional<std::string> areaSelectionSummary() const;

    // Geometry of the selected source, in points.
    std::optional<CaptureSourceRect> sourceContentRect() const;

    // The summary tiles, in their order, and the value of each.
    std::vector<RecordingSetupTile> setupSummaryTiles() const;
    std::string sourceTypeSummary() const;
    std::string sourceFrameSummary() const;
    std::string captureSummary() const;
    std::string audioSummary() const;
    std::string microphoneSummaryLabel() const;
    std::string webcamSummary() const;
    std::string webcamPositionSummary() const;
    std::string autoEditSummary() const;
    std::string performanceSummary() const;
    std::string metadataSummary() const;
    std::string debugSummary() const;
};

// A size shown to the user: points truncated toward zero; a value that is not finite shows 0.
std::string wholePointsText(double points);

// The browser telemetry bridge as the settings show it.
struct BrowserTelemetryStatusInput {
    bool listenerReady = false;
    std::optional<std::string> listenerErrorDescription;
    // Seconds since the latest browser event; negative for one stamped in the future; none
    // before the first.
    std::optional<double> secondsSinceLatestEvent;
    // "Chrome" or "Safari" for the latest event's source; none for another source.
    std::optional<std::string> latestEventBrowserName;
    std::optional<std::string> latestEventType;

    bool isConnected() const;
};
std::string browserTelemetryStatusLabel(const BrowserTelemetryStatusInput& input);
std::string browserTelemetryStatusDetail(const BrowserTelemetryStatusInput& input);

// Whether a camera with this id is listed.
template <class Options>
bool webcamOptionsContain(const Options& options, const std::string& id) {
    for (const auto& option : options)
        if (option.id == id) return true;
    return false;
}

}  // namespace vexelo
