/*
 * Produces the words of the recording settings card: tab names and symbols, the one-line summary
 * under each tab, the microphone check, device names and the performance notes. One table holds
 * the fixed facts about the tabs, and the lookups in both directions read it. The other functions
 * derive their text from the configuration and live signals passed to them, without storing
 * anything. Shared helpers keep wording consistent: the capture summary, for example, serves both
 * the tab and the line about effective capture, which compares two such summaries.
 */
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"

#include <cmath>
#include <filesystem>
#include <type_traits>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

namespace vexelo {

namespace {

// The views point at string literals in the table below, which live as long as the program, so the
// accessors can hand them out without copying.
struct SettingsTabRow {
    RecordingSettingsTab tab;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

// A new tab needs a row here, or the lookup falls back to the first row. Raw values must stay
// distinct, since reading one back takes the first row that matches.
constexpr SettingsTabRow settingsTabRows[] = {
    {RecordingSettingsTab::capture, "capture", "Capture", "record.circle"},
    {RecordingSettingsTab::audio, "audio", "Audio", "speaker.wave.2"},
    {RecordingSettingsTab::webcam, "webcam", "Webcam", "camera"},
    {RecordingSettingsTab::performance, "performance", "Performance", "speedometer"},
    {RecordingSettingsTab::advanced, "advanced", "Advanced", "slider.horizontal.3"},
};

const SettingsTabRow& settingsTabRow(RecordingSettingsTab tab) {
    for (const auto& row : settingsTabRows)
        if (row.tab == tab) return row;
    // A tab without a row takes the capture row, so callers always get a valid reference.
    return settingsTabRows[0];
}

std::string_view webcamShapeSummaryName(RecordingConfig::WebcamShape shape) {
    switch (shape) {
        case RecordingConfig::WebcamShape::square:
            return "Square";
        case RecordingConfig::WebcamShape::circle:
            return "Circle";
        case RecordingConfig::WebcamShape::roundedRect:
            return "Rounded";
    }
    return "Square";
}

// Having no chosen device and having one that is no longer listed give the same fallback. The
// options parameter is generic so that microphones and cameras share the search; it needs elements
// with an id and a name.
std::string listedDeviceName(const std::optional<std::string>& deviceID, const auto& options,
                             const char* fallback) {
    if (deviceID)
        for (const auto& option : options)
            if (option.id == *deviceID) return option.name;
    return fallback;
}

}  // namespace

std::string_view rawValue(RecordingSettingsTab tab) {
    return settingsTabRow(tab).rawValue;
}

// The inverse of rawValue for the tabs in the table. The match is exact, so "Audio" or an empty
// text gives no tab, and the caller decides what to select then.
std::optional<RecordingSettingsTab> recordingSettingsTabFromRawValue(std::string_view raw) {
    for (const auto& row : settingsTabRows)
        if (row.rawValue == raw) return row.tab;
    return std::nullopt;
}

std::string_view title(RecordingSettingsTab tab) {
    return settingsTabRow(tab).title;
}

std::string_view symbolName(RecordingSettingsTab tab) {
    return settingsTabRow(tab).symbol;
}

// Clicking the open tab closes it, and clicking another switches to it. An empty selection never
// equals a tab, so the first click always opens.
std::optional<RecordingSettingsTab> toggledSettingsTab(std::optional<RecordingSettingsTab> selected,
                                                       RecordingSettingsTab clicked) {
    if (selected == clicked) return std::nullopt;
    return clicked;
}

// For 60 and true this gives "60 fps • Retina". effectiveCaptureLine compares these texts, so a
// setting added here also starts to count as a difference there.
std::string captureTabSummary(std::int64_t frameRate, bool captureRetina) {
    std::string text = std::to_string(frameRate) + " fps";
    if (captureRetina) text += " • Retina";
    return text;
}

// Both coordinates are needed; one alone still reads as the default position.
std::string webcamPositionSummary(const RecordingConfig& config) {
    return config.webcamPositionX && config.webcamPositionY ? "Custom position"
                                                            : "Default position";
}

// The limit is exclusive: an event 4.9 seconds old is recent, one exactly 5 seconds old is not. An
// event dated after now gives a negative age and counts as recent. No event at all is not recent.
bool isRecentBrowserEvent(const std::optional<Date>& latestEventAt, Date now) {
    return latestEventAt &&
           now.timeIntervalSinceReferenceDate - latestEventAt->timeIntervalSinceReferenceDate < 5.0;
}

// Each tab reads just its own part of the inputs; now matters for the advanced tab alone, whose
// text can therefore change as time passes.
std::string settingsTabSummary(RecordingSettingsTab tab, const SettingsSummaryInputs& inputs,
                               Date now) {
    const RecordingConfig& config = inputs.recordingConfig;
    switch (tab) {
        case RecordingSettingsTab::capture:
            return captureTabSummary(config.frameRate, config.captureRetina);
        case RecordingSettingsTab::audio:
            // The case with both sources must come first, since either of the single tests would
            // also accept it. With system audio alone the text says that the microphone is off.
            if (inputs.includesSystemAudioSource && inputs.includesMicrophoneSource)
                return "System • Mic";
            if (inputs.includesSystemAudioSource) return "System • Mic off";
            if (inputs.includesMicrophoneSource) return "Mic only";
            return "Off";
        case RecordingSettingsTab::webcam:
            // A missing source is reported before a hidden one, because shape and position mean
            // something just when the webcam is both recorded and visible.
            if (!inputs.includesWebcamSource) return "Off";
            if (!config.webcamVisible) return "Hidden";
            return std::string(webcamShapeSummaryName(config.webcamShape)) + " • " +
                   webcamPositionSummary(config);
        case RecordingSettingsTab::performance:
            // Shows the mode that results from the choice and the present pressure, not the raw
            // choice, so the summary can change while the user's selection stays the same.
            return std::string(displayName(
                resolved(inputs.selectedMode, inputs.performanceSignals.isUnderPressure())));
        case RecordingSettingsTab::advanced:
            // A connected editor or a recent browser event is enough, and either hides the debug
            // overlay's state from the summary.
            if (inputs.connectedEditorCount > 0 ||
                isRecentBrowserEvent(inputs.latestBrowserEventAt, now))
                return "Metadata connected";
            return inputs.showContextDebugOverlay ? "Debug on" : "Debug off";
    }
    return {};
}

std::string captureSourceLine(SourceSelectionMode mode,
                              const std::optional<std::string>& areaSummary,
                              const std::optional<std::string>& selectedSourceTitle) {
    // In area mode a selected source's title is ignored, even when no area has been chosen yet.
    if (mode == SourceSelectionMode::area)
        return areaSummary ? *areaSummary : "Choose the capture area from the left panel.";
    if (selectedSourceTitle) return "Source: " + *selectedSourceTitle;
    return "Select a source to finish your capture setup.";
}

// Visits the status variant and picks symbol, tint, word and sentence for the alternative it
// holds. The branches are chosen at compile time, which is why each may read members that just its
// own alternative has.
MicCheckPresentation micCheckPresentation(const MicrophoneLevelMonitorStatus& status, float level) {
    return std::visit(
        [level](const auto& value) -> MicCheckPresentation {
            using Case = std::decay_t<decltype(value)>;
            using Status = MicrophoneLevelMonitorStatus;
            if constexpr (std::is_same_v<Case, Status::Unavailable>) {
                return {"exclamationmark.triangle.fill", MicCheckTint::warning, "Unavailable",
                        value.reason};
            } else if constexpr (std::is_same_v<Case, Status::Starting>) {
                return {"waveform", MicCheckTint::focusRing, "Starting",
                        "Starting the level check for " + value.deviceName + "…"};
            } else if constexpr (std::is_same_v<Case, Status::Running>) {
                // The level matters just while the monitor runs. A level equal to the threshold
                // counts as a signal; a NaN level fails the comparison and reads as "Listening".
                if (level >= signalDetectedThreshold)
                    return {"checkmark.circle.fill", MicCheckTint::controlActive, "Signal detected",
                            value.deviceName + " is receiving audio."};
                return {"waveform", MicCheckTint::focusRing, "Listening",
                        "Speak into " + value.deviceName + " to confirm the meter moves."};
            } else if constexpr (std::is_same_v<Case, Status::Idle>) {
                return {"mic", MicCheckTint::textMuted, "Idle",
                        "Enable microphone capture to check your input before recording."};
            } else if constexpr (std::is_same_v<Case, Status::RequestingPermission>) {
                return {"waveform", MicCheckTint::focusRing, "Requesting",
                        "Waiting for microphone permission."};
            } else {
                // This branch takes every alternative not named above, so a new status case would
                // compile and show this text until it gets a branch of its own.
                return {"exclamationmark.triangle.fill", MicCheckTint::warning, "Permission off",
                        "Microphone access is off. Connect a microphone that PulseAudio "
                        "offers to record narration."};
            }
        },
        status.value);
}

std::string micCheckAccessibilityValue(const MicrophoneLevelMonitorStatus& status, float level) {
    // The finite check must come before the integer cast below, because casting NaN or infinity to
    // an integer is undefined. A level of 0.426 becomes 42.6 and is read out as "43 percent"; a
    // level that is not finite reads as 0.
    const double percent = std::isfinite(level) ? std::round(double(level) * 100.0) : 0.0;
    return std::to_string(static_cast<long long>(percent)) + " percent, " +
           micCheckPresentation(status, level).word;
}

double micLevelBarWidth(float level, double meterWidth) {
    const double share = std::isfinite(level) ? double(level) * meterWidth : 0.0;
    // Keeps a stub of 4 visible in silence. With a meterWidth of 120, level 0.5 gives 60 and level
    // 0.01 gives 4 instead of 1.2. There is no upper limit here, so a level above 1 yields more
    // than meterWidth.
    return std::max(share, 4.0);
}

std::string recordedMicrophoneName(const std::optional<std::string>& deviceID,
                                   const std::vector<MicrophoneOption>& options) {
    return listedDeviceName(deviceID, options, "Default Mic");
}

std::string recordedCameraName(const std::optional<std::string>& deviceID,
                               const std::vector<WebcamOption>& options) {
    return listedDeviceName(deviceID, options, "Default Camera");
}

std::string webcamRefreshMessage(bool selectionKept, std::size_t cameraCount) {
    // Losing the chosen camera is the more important news, so it replaces the count. Otherwise 1
    // gives "Refreshed 1 camera." and 0 gives "Refreshed 0 cameras."
    if (!selectionKept) return "Selected camera disappeared. Using default camera.";
    return "Refreshed " + std::to_string(cameraCount) + " " +
           (cameraCount == 1 ? "camera" : "cameras") + ".";
}

std::string_view performanceModeExplanation(PerformanceMode mode) {
    switch (mode) {
        case PerformanceMode::automatic:
            return "Follow battery power and the system's thermal state.";
        case PerformanceMode::highQuality:
            return "Prefer 60 fps and higher-fidelity capture when possible.";
        case PerformanceMode::balanced:
            return "Cap preview and export costs without aggressively lowering quality.";
        case PerformanceMode::lowPower:
            return "Simulate a conservative mode for older Macs or battery-sensitive sessions.";
    }
    return {};
}

std::optional<std::string> effectiveCaptureLine(const RecordingConfig& config,
                                                PerformanceMode selectedMode,
                                                const PerformanceSignals& performanceSignals) {
    // Works on the adjusted result and leaves config untouched, so the two can be compared.
    const RecordingConfig effective =
        adjustCaptureSettings(config, selectedMode, performanceSignals.isLowPowerModeEnabled,
                              performanceSignals.thermalState);
    const std::string effectiveSummary =
        captureTabSummary(effective.frameRate, effective.captureRetina);
    // Compares the shown texts, so an adjustment to a setting that the summary leaves out produces
    // no line. If 60 fps Retina is cut to 30 fps without Retina, the line ends in "30 fps".
    if (effectiveSummary == captureTabSummary(config.frameRate, config.captureRetina))
        return std::nullopt;
    return "Effective capture while this mode is active: " + effectiveSummary;
}

std::optional<std::string> currentEditorFileText(const std::optional<std::string>& snapshotFile) {
    if (!snapshotFile) return std::nullopt;
    std::string component = std::filesystem::path(*snapshotFile).filename().string();
    if (component.empty()) {
        // "folder/" names the folder, as a last path component does.
        std::filesystem::path trimmed(*snapshotFile);
        // For "/src/app/" one step gives "/src/app", whose last component is "app". The comparison
        // with the parent ends the loop at a root such as "/", which is its own parent.
        while (!trimmed.empty() && trimmed.filename().empty() && trimmed.has_parent_path() &&
               trimmed.parent_path() != trimmed)
            trimmed = trimmed.parent_path();
        component = trimmed.filename().string();
    }
    // An empty path or a bare root has no last component, so no line is shown rather than one with
    // a blank name.
    if (component.empty()) return std::nullopt;
    return "Current file: " + component;
}

}  // namespace vexelo
