/*
 * Resolves the picked performance mode against the power and thermal state, then caps recording
 * settings and preview spacing by the result. Adjusting settings resolves the mode itself, while
 * the preview spacing expects a mode already resolved. The functions keep no state.
 */
#include "Vexelo/Capture/Engine/PerformanceMode.h"

#include <algorithm>

namespace vexelo {

std::string_view rawValue(PerformanceMode mode) {
    // The enum value is the index, so the table's entries must stay in the order of the
    // enumerators.
    return performanceModeRawValues[static_cast<std::size_t>(mode)];
}

namespace {

bool constrained(bool lowPowerModeEnabled, ProcessThermalState thermalState) {
    return lowPowerModeEnabled || thermalState == ProcessThermalState::serious ||
           thermalState == ProcessThermalState::critical;
}

}  // namespace

PerformanceMode resolvedPerformanceMode(PerformanceMode mode, bool lowPowerModeEnabled,
                                        ProcessThermalState thermalState) {
    // An explicit pick wins even under a critical thermal state; only automatic reacts to the
    // machine.
    if (mode != PerformanceMode::automatic) return mode;
    return constrained(lowPowerModeEnabled, thermalState) ? PerformanceMode::lowPower
                                                          : PerformanceMode::highQuality;
}

RecordingConfig adjustCaptureSettings(PerformanceMode mode, RecordingConfig config,
                                      bool lowPowerModeEnabled, ProcessThermalState thermalState) {
    using Quality = RecordingEncodingQuality;
    switch (resolvedPerformanceMode(mode, lowPowerModeEnabled, thermalState)) {
        case PerformanceMode::lowPower:
            // A cap, not a target: 60 becomes 30, while 24 stays 24.
            config.frameRate = std::min<std::int64_t>(config.frameRate, 30);
            config.captureRetina = false;
            // Only the two qualities named here step down to balanced; any other choice is kept.
            if (std::holds_alternative<Quality::codeOptimized>(config.quality.value) ||
                std::holds_alternative<Quality::maxQuality>(config.quality.value))
                config.quality.value = Quality::balanced{};
            break;
        case PerformanceMode::balanced:
            config.frameRate = std::min<std::int64_t>(config.frameRate, 30);
            if (std::holds_alternative<Quality::maxQuality>(config.quality.value))
                config.quality.value = Quality::codeOptimized{};
            break;
        // Resolution never returns automatic; the label keeps the switch complete.
        case PerformanceMode::automatic:
        case PerformanceMode::highQuality:
            break;
    }
    return config;
}

double previewMinimumInterval(PerformanceMode resolvedMode) {
    switch (resolvedMode) {
        case PerformanceMode::highQuality:
            return 1.0 / 60.0;
        case PerformanceMode::lowPower:
            return 1.0 / 15.0;
        case PerformanceMode::balanced:
        // An unresolved automatic falls through to the 1/30 s spacing.
        case PerformanceMode::automatic:
            break;
    }
    return 1.0 / 30.0;
}

}  // namespace vexelo
