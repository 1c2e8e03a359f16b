#pragma once

// The performance mode the user picks for the whole application and what the mode in force
// caps: the settings of a recording and of an export, and the editor's preview budget. The
// mode operations are pure and may run on any thread.

#include <cstdint>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/MediaTime.h"
#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

struct RecordingConfig;
struct TimelineExportSettings;

enum class PerformanceMode { automatic, highQuality, balanced, lowPower };

template <>
struct EnumTraits<PerformanceMode> {
    static constexpr std::string_view name = "PerformanceMode";
    static constexpr EnumCase<PerformanceMode> cases[] = {
        {PerformanceMode::automatic, "automatic"},
        {PerformanceMode::highQuality, "highQuality"},
        {PerformanceMode::balanced, "balanced"},
        {PerformanceMode::lowPower, "lowPower"},
    };
};

// "Automatic", "High Quality", "Balanced", "Low Power".
std::string_view displayName(PerformanceMode mode);

struct PerformanceSignals {
    bool isLowPowerModeEnabled = false;
    ThermalState thermalState = ThermalState::nominal;

    // Low Power Mode on, or a serious or critical thermal state.
    bool isUnderPressure() const;

    bool operator==(const PerformanceSignals&) const = default;
};

// The editor's budget under one mode in force.
struct PerformancePolicy {
    std::int64_t previewTargetFPS = 0;
    // 10^9 / previewTargetFPS, rounded.
    std::int64_t playbackTickNanoseconds = 0;
    std::int64_t scrubbingFPS = 0;
    MediaTime previewSeekTolerance;
    MediaTime scrubSeekTolerance;
    MediaTime hoverSeekTolerance;
    bool reducesPreviewEffects = false;
    bool showsLiveWebcamPreview = true;
    bool defersWaveformsOnOpen = false;
    double waveformBinsPerSecond = 0;
    // Seconds; the smart-trim pass's analysis window.
    double smartEditWindowSize = 0;

    bool operator==(const PerformancePolicy& other) const;
};

// The mode in force: the three fixed modes are themselves; automatic is lowPower under
// pressure and highQuality otherwise, never balanced.
PerformanceMode resolved(PerformanceMode selectedMode, bool isLowPowerModeEnabled,
                         ThermalState thermalState);

// The recording settings capped for the mode in force (resolved here from the selected mode).
RecordingConfig adjustCaptureSettings(const RecordingConfig& config, PerformanceMode selectedMode,
                                      bool isLowPowerModeEnabled, ThermalState thermalState);

// The export settings capped for the mode in force (resolved here from the selected mode).
TimelineExportSettings adjustExportSettings(const TimelineExportSettings& settings,
                                            PerformanceMode selectedMode,
                                            bool isLowPowerModeEnabled, ThermalState thermalState);

// The budget of a mode, normally a resolved one; automatic gets the balanced budget.
PerformancePolicy policy(PerformanceMode mode);

// "Nominal", "Fair", "Serious", "Critical".
std::string_view thermalStateName(ThermalState state);

// The four performance log categories, each created once on first use.
const Logger& capturePerformanceLog();
const Logger& exportPerformanceLog();
const Logger& renderPerformanceLog();
const Logger& editorPerformanceLog();

}  // namespace vexelo
