#pragma once

// The small values the recording window's state and views share. Source modes and areas are
// the capture engine's own (AgentRecordingConfiguration.h).

#include <optional>
#include <string>
#include <string_view>

// The staging records have a field named `slots`, which Qt's keyword macro would rewrite.
#pragma push_macro("slots")
#undef slots
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#pragma pop_macro("slots")
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

namespace vexelo {

// Which screen the recording window shows.
enum class ContentStartStep { onboarding, chooser, recordingSetup };

// The onboarding page; its raw value is what "Vexel.onboardingStep" stores.
enum class OnboardingStep { welcome, required, optional };

std::string_view rawValue(OnboardingStep step);
// Only the three exact raw values convert.
std::optional<OnboardingStep> onboardingStepFromRawValue(std::string_view text);

struct WebcamResolutionOption {
    RecordingConfig::WebcamResolution resolution = RecordingConfig::WebcamResolution::automatic;

    RecordingConfig::WebcamResolution id() const { return resolution; }
    bool operator==(const WebcamResolutionOption&) const = default;
};

struct WebcamOption {
    std::string id;
    std::string name;

    bool operator==(const WebcamOption&) const = default;
};

struct MicrophoneOption {
    std::string id;
    std::string name;

    bool operator==(const MicrophoneOption&) const = default;
};

struct WebcamPresentationObservation {
    bool visible = true;
    bool fullFrame = false;

    static WebcamPresentationObservation of(const RecordingConfig& config) {
        return {config.webcamVisible, config.webcamFullFrame};
    }
    bool operator==(const WebcamPresentationObservation&) const = default;
};

// Numbers compare numerically, so NaN never equals and an absent position differs from 0.
struct WebcamStyleObservation {
    RecordingConfig::WebcamShape shape = RecordingConfig::WebcamShape::square;
    RecordingConfig::WebcamPosition position = RecordingConfig::WebcamPosition::bottomRight;
    std::optional<double> positionX;
    std::optional<double> positionY;
    double size = 0.2;
    float opacity = 1.0f;
    double cornerRadius = 10.0;

    static WebcamStyleObservation of(const RecordingConfig& config) {
        return {config.webcamShape,       config.webcamPosition, config.webcamPositionX,
                config.webcamPositionY,   config.webcamSize,     config.webcamOpacity,
                config.webcamCornerRadius};
    }
    bool operator==(const WebcamStyleObservation&) const = default;
};

// "Version " + short + " (" + build + ")", "Version " + short, "Build " + build, or none; a value
// blank after trimming counts as missing, and is shown as stored otherwise.
std::optional<std::string> versionFooterText(const std::optional<std::string>& shortVersion,
                                             const std::optional<std::string>& build);

enum class WindowResizeRowStateKind { working, success, warning, error };

struct WindowResizeRowState {
    WindowResizeRowStateKind kind = WindowResizeRowStateKind::working;
    std::string message;
    bool showsAccessibilitySettingsButton = false;

    bool operator==(const WindowResizeRowState&) const = default;
};

}  // namespace vexelo
