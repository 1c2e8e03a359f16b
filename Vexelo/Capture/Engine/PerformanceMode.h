#pragma once

// How much of the machine a recording may use: the mode the user picked, resolved against Low
// Power Mode and the thermal state, and the recording settings capped for it.

#include <array>
#include <string_view>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

namespace vexelo {

enum class PerformanceMode { automatic, highQuality, balanced, lowPower };

enum class ProcessThermalState { nominal, fair, serious, critical };

inline constexpr std::array<std::string_view, 4> performanceModeRawValues = {
    "automatic", "highQuality", "balanced", "lowPower"};

std::string_view rawValue(PerformanceMode mode);

// `automatic` becomes `lowPower` under Low Power Mode or a serious or critical thermal state,
// else `highQuality`; the other modes stay as they are.
PerformanceMode resolvedPerformanceMode(PerformanceMode mode, bool lowPowerModeEnabled,
                                        ProcessThermalState thermalState);

// The recording settings for the mode (the recording window applies it before a start).
RecordingConfig adjustCaptureSettings(PerformanceMode mode, RecordingConfig config,
                                      bool lowPowerModeEnabled, ProcessThermalState thermalState);

// Shortest spacing of shown preview frames for a resolved mode.
double previewMinimumInterval(PerformanceMode resolvedMode);

}  // namespace vexelo
