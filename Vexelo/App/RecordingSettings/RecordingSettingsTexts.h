#pragma once

// The rules and texts of the recording window's settings card and its capture, audio, webcam,
// performance and advanced tabs, without a widget: what each tab's header summarises, what the
// capture source line and the mic check say, and the camera refresh's outcome. The widgets in
// Views/ show what these return.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

struct CaptureSourceItem;

// The sections of the settings card, in their order, with their titles and symbols.
inline constexpr std::array<RecordingSettingsTab, 5> allRecordingSettingsTabs = {
    RecordingSettingsTab::capture, RecordingSettingsTab::audio, RecordingSettingsTab::webcam,
    RecordingSettingsTab::performance, RecordingSettingsTab::advanced};
std::string_view rawValue(RecordingSettingsTab tab);
std::optional<RecordingSettingsTab> recordingSettingsTabFromRawValue(std::string_view raw);
std::string_view title(RecordingSettingsTab tab);
std::string_view symbolName(RecordingSettingsTab tab);

// A header click: the open section closes, any other opens (closing the open one).
std::optional<RecordingSettingsTab> toggledSettingsTab(std::optional<RecordingSettingsTab> selected,
                                                       RecordingSettingsTab clicked);

// What the tab headers summarise.
struct SettingsSummaryInputs {
    RecordingConfig recordingConfig;
    bool includesSystemAudioSource = true;
    bool includesMicrophoneSource = false;
    bool includesWebcamSource = false;
    bool showContextDebugOverlay = false;
    PerformanceMode selectedMode = PerformanceMode::automatic;
    PerformanceSignals performanceSignals;
    std::int64_t connectedEditorCount = 0;
    std::optional<Date> latestBrowserEventAt;
};
std::string settingsTabSummary(RecordingSettingsTab tab, const SettingsSummaryInputs& inputs,
                               Date now);

// "30 fps • Retina", "60 fps".
std::string captureTabSummary(std::int64_t frameRate, bool captureRetina);
// "Default position" or "Custom position".
std::string webcamPositionSummary(const RecordingConfig& config);
// A browser event counts as live while it is less than 5 s old.
bool isRecentBrowserEvent(const std::optional<Date>& latestEventAt, Date now);

// "Area on Screen 1: x 10 y 20 • 640 × 480", or nothing without an area.
std::optional<std::string> areaSelectionSummary(const std::optional<ContentAreaSelection>& area,
                                                const std::vector<CaptureSourceItem>& displays);
// The capture tab's line under its switches.
std::string captureSourceLine(SourceSelectionMode mode,
                              const std::optional<std::string>& areaSummary,
                              const std::optional<std::string>& selectedSourceTitle);

// The mic check: a running level at or above this counts as receiving audio.
inline constexpr float signalDetectedThreshold = 0.12f;

enum class MicCheckTint { warning, focusRing, controlActive, textMuted };

struct MicCheckPresentation {
    std::string symbol;
    MicCheckTint tint = MicCheckTint::textMuted;
    std::string word;
    std::string sentence;
    bool operator==(const MicCheckPresentation&) const = default;
};
MicCheckPresentation micCheckPresentation(const MicrophoneLevelMonitorStatus& status, float level);
// "46 percent, Signal detected".
std::string micCheckAccessibilityValue(const MicrophoneLevelMonitorStatus& status, float level);
// The lit part of the meter: the level's share of the width, never under 4 points.
double micLevelBarWidth(float level, double meterWidth);

// The names a recording keeps for its devices: the listed name of the chosen one, else the
// system default's.
std::string recordedMicrophoneName(const std::optional<std::string>& deviceID,
                                   const std::vector<MicrophoneOption>& options);
std::string recordedCameraName(const std::optional<std::string>& deviceID,
                               const std::vector<WebcamOption>& options);

// The webcam tab's sliders.
struct SettingsSliderRange {
    double minimum;
    double maximum;
};
inline constexpr SettingsSliderRange webcamSizeRange{0.06, 0.45};
inline constexpr SettingsSliderRange webcamOpacityRange{0.3, 1.0};
inline constexpr SettingsSliderRange webcamCornerRadiusRange{0, 24};

// After a camera list refresh: "Refreshed 2 cameras." or that the selection was lost.
inline constexpr const char* cameraPermissionNeededForRefreshMessage =
    "Camera permission is needed to refresh the preview.";
std::string webcamRefreshMessage(bool selectionKept, std::size_t cameraCount);

// The performance tab.
std::string_view performanceModeExplanation(PerformanceMode mode);
// The effective capture line, or nothing when the mode in force changes neither the frame rate
// nor Retina capture.
std::optional<std::string> effectiveCaptureLine(const RecordingConfig& config,
                                                PerformanceMode selectedMode,
                                                const PerformanceSignals& performanceSignals);

// The advanced tab's "Current file: main.swift", or nothing.
std::optional<std::string> currentEditorFileText(const std::optional<std::string>& snapshotFile);

}  // namespace vexelo
