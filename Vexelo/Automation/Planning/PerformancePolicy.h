#pragma once

// The performance mode the user picks for the whole application and what the mode in force
// caps: the settings of a recording and of an export, and the editor's preview budget. The
// mode operations are pure and may run on any thread.

#include <cstdint>
#include <string_view>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/MediaTime.h"
#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

struct RecordingConfig;
struct TimelineExportSettings;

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

// The mode in force (see the two-argument form), under these signals.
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

// The performance log categories, each created once on first use; the capture engine keeps its
// own.
const Logger& exportPerformanceLog();
const Logger& renderPerformanceLog();
const Logger& editorPerformanceLog();

}  // namespace vexelo
