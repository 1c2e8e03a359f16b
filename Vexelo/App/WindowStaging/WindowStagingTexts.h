#pragma once

// The texts and small rules around staging windows: what the agent's source listing and
// configuration add, the status a window row shows after a preset resize, and the window size
// menu of a row (its closed title, its items and the size each preset gives on the window's
// screen).

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/WindowStaging/WindowStagingGeometry.h"
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#include "Vexelo/Capture/Sources/WindowResizeError.h"

namespace vexelo {

// Agent listing and configuration.

// One entry: the ephemeral-id note, or the permission note.
std::vector<std::string> agentListingWarnings(bool permissionGranted);
// {"default", defaultName} first, then the devices in order.
std::vector<VexelRecordingDeviceSnapshot> agentDeviceRows(
    const std::string& defaultName, std::vector<VexelRecordingDeviceSnapshot> devices);
std::vector<std::string> agentConfigurationWarnings(SourceSelectionMode mode,
                                                    bool includesMicrophone, bool includesWebcam);
inline constexpr const char* configureWhileRecordingMessage =
    "Recording settings cannot change while Vexelo is recording.";

// A window row's resize status.

// "720p", "1080p", "Portrait 720", "Max 9:16", "Square 1080".
std::string windowResizePresetLabel(WindowResizePreset preset);
// Rounded, halves away from zero, joined by " × ".
std::string windowSizeText(double width, double height);
std::string windowResizeWorkingMessage(WindowResizePreset preset);
std::string windowResizeSuccessMessage(const WindowResizeOutcome& outcome);
std::string windowResizeWarningMessage(const WindowResizeOutcome& outcome);
inline constexpr const char* resizeWhileRecordingMessage =
    "Stop recording before resizing a captured window.";
inline constexpr const char* resizedWindowGoneMessage =
    "The resized window is no longer available in the capture list.";

struct WindowResizeRowText {
    std::string message;
    bool showsAccessibilitySettingsButton = false;
    bool operator==(const WindowResizeRowText&) const = default;
};
// The error row's text; the Accessibility case offers its settings.
WindowResizeRowText windowResizeErrorText(const WindowResizeError& error);

// The window size menu.

// The menu's item symbol (a system symbol name).
std::string windowSizeMenuSymbol(WindowResizePreset preset);
// Truncated whole points joined by " x ".
std::string sourceRowSizeText(double width, double height);
// The preset's size for a window at `windowFrame` among `screens`; without screens, its own.
WindowResizeSize windowSizeMenuTargetSize(WindowResizePreset preset,
                                          const CaptureSourceRect& windowFrame,
                                          const std::vector<StagingScreen>& screens);
bool windowSizeMenuPresetIsCurrent(WindowResizePreset preset, const CaptureSourceRect& windowFrame,
                                   WindowResizeSize currentSize,
                                   const std::vector<StagingScreen>& screens);
// The first preset the window already has, else "Current: " and its size.
std::string windowSizeMenuTitle(const CaptureSourceRect& windowFrame, WindowResizeSize currentSize,
                                const std::vector<StagingScreen>& screens);
// "720p (1280 x 720)".
std::string windowSizeMenuItemTitle(WindowResizePreset preset, const CaptureSourceRect& windowFrame,
                                    const std::vector<StagingScreen>& screens);

inline constexpr WindowResizePreset windowResizePresets[] = {
    WindowResizePreset::hd720p, WindowResizePreset::fullHD1080p, WindowResizePreset::portrait720p,
    WindowResizePreset::maxPortrait9x16, WindowResizePreset::square1080p};

}  // namespace vexelo
