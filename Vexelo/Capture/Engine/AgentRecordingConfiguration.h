#pragma once

// The recording window's selection and settings as one value, and the one rule that decides
// whether an agent's recording configuration is acceptable and what it changes. With them, the
// agent's views of a listed source and of a window resize.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {

enum class SourceSelectionMode { display, window, area };

// An area of one display, in the space the source list gives display frames in (here display
// space: points from the first screen's top-left corner, y downwards).
struct ContentAreaSelection {
    std::uint32_t displayID = 0;
    CaptureSourceRect globalRect;

    bool operator==(const ContentAreaSelection&) const = default;
};

struct VexelRecordingConfigurationState {
    // For an area, its display.
    std::optional<CaptureSourceItem> selectedSource;
    SourceSelectionMode selectedSourceMode = SourceSelectionMode::display;
    std::optional<ContentAreaSelection> selectedArea;
    RecordingConfig recordingConfig;
    bool countdownEnabled = false;
    bool includesSystemAudio = false;
    bool includesMicrophone = false;
    bool includesWebcam = false;

    // A copy with the payload applied, checked against the lists the recording window has just
    // refreshed; the first rule broken throws VexelAgentError::invalidRequest and nothing is
    // returned. The audio mode and the webcam flag are always derived again from the toggles.
    VexelRecordingConfigurationState applying(const VexelRecordingConfigurationPayload& payload,
                                              const std::vector<CaptureSourceItem>& displays,
                                              const std::vector<CaptureSourceItem>& windows,
                                              const std::set<std::string>& microphoneIDs,
                                              const std::set<std::string>& cameraIDs) const;

    // The settings as an agent reads them, "default" for a device left to the system.
    VexelRecordingSettingsSnapshot settingsSnapshot() const;
};

VexelCaptureSourceSnapshot makeCaptureSourceSnapshot(const CaptureSourceItem& item);
VexelWindowResizeSnapshot makeWindowResizeSnapshot(const WindowResizeOutcome& outcome);

}  // namespace vexelo
