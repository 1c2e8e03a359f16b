/*
 * Turns a performance mode into concrete limits for recording, export and the editor's preview.
 * The two adjust functions first resolve the selected mode against the power and thermal signals
 * and then lower settings on a copy, so the caller's settings stay as they were. The preview
 * budget takes a mode as given and does no resolving, so a caller who wants the signals to count
 * must resolve first. The loggers at the end are independent of the mode.
 */
#include "Vexelo/Automation/Planning/PerformancePolicy.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {

namespace {

// Compares the stored parts, not the quotient, so 1/30 and 2/60 count as different.
bool sameMediaTime(const MediaTime& a, const MediaTime& b) {
    return a.value == b.value && a.timescale == b.timescale;
}

// Derives the tick from the rate so that the two cannot drift apart: 60 gives 16,666,667
// nanoseconds, 30 gives 33,333,333. The rate must not be zero.
PerformancePolicy policyWithTarget(std::int64_t previewTargetFPS) {
    PerformancePolicy p;
    p.previewTargetFPS = previewTargetFPS;
    p.playbackTickNanoseconds = std::llround(1e9 / static_cast<double>(previewTargetFPS));
    return p;
}

}  // namespace

std::string_view thermalStateName(ThermalState state) {
    switch (state) {
        case ThermalState::nominal:
            return "Nominal";
        case ThermalState::fair:
            return "Fair";
        case ThermalState::serious:
            return "Serious";
        case ThermalState::critical:
            return "Critical";
    }
    // Reached when the value is none of the named states, as a cast integer could be.
    return "Unknown";
}

// A field added to the struct must be added here too, or two policies that differ in it alone
// compare equal.
bool PerformancePolicy::operator==(const PerformancePolicy& o) const {
    return previewTargetFPS == o.previewTargetFPS &&
           playbackTickNanoseconds == o.playbackTickNanoseconds && scrubbingFPS == o.scrubbingFPS &&
           sameMediaTime(previewSeekTolerance, o.previewSeekTolerance) &&
           sameMediaTime(scrubSeekTolerance, o.scrubSeekTolerance) &&
           sameMediaTime(hoverSeekTolerance, o.hoverSeekTolerance) &&
           reducesPreviewEffects == o.reducesPreviewEffects &&
           showsLiveWebcamPreview == o.showsLiveWebcamPreview &&
           defersWaveformsOnOpen == o.defersWaveformsOnOpen &&
           waveformBinsPerSecond == o.waveformBinsPerSecond &&
           smartEditWindowSize == o.smartEditWindowSize;
}

// Folds both signals into a single pressure flag and leaves the choice of mode to the two-argument
// form.
PerformanceMode resolved(PerformanceMode selectedMode, bool isLowPowerModeEnabled,
                         ThermalState thermalState) {
    return resolved(selectedMode,
                    PerformanceSignals{isLowPowerModeEnabled, thermalState}.isUnderPressure());
}

RecordingConfig adjustCaptureSettings(const RecordingConfig& config, PerformanceMode selectedMode,
                                      bool isLowPowerModeEnabled, ThermalState thermalState) {
    RecordingConfig out = config;
    const PerformanceMode mode = resolved(selectedMode, isLowPowerModeEnabled, thermalState);
    using Quality = RecordingEncodingQuality;
    switch (mode) {
        case PerformanceMode::automatic:
        case PerformanceMode::highQuality:
            return out;
        case PerformanceMode::balanced:
            // A cap, not a fixed rate: 60 becomes 30, while 24 stays 24.
            out.frameRate = std::min<std::int64_t>(out.frameRate, 30);
            // Lowers the top quality by one choice and leaves the others as the user set them.
            if (std::holds_alternative<Quality::maxQuality>(out.quality.value))
                out.quality.value = Quality::codeOptimized{};
            return out;
        case PerformanceMode::lowPower:
            out.frameRate = std::min<std::int64_t>(out.frameRate, 30);
            out.captureRetina = false;
            // Both choices end at balanced here, so maxQuality drops further than it does in
            // balanced mode. Other qualities are kept.
            if (std::holds_alternative<Quality::maxQuality>(out.quality.value) ||
                std::holds_alternative<Quality::codeOptimized>(out.quality.value))
                out.quality.value = Quality::balanced{};
            return out;
    }
    return out;
}

TimelineExportSettings adjustExportSettings(const TimelineExportSettings& settings,
                                            PerformanceMode selectedMode,
                                            bool isLowPowerModeEnabled, ThermalState thermalState) {
    TimelineExportSettings out = settings;
    const PerformanceMode mode = resolved(selectedMode, isLowPowerModeEnabled, thermalState);
    using Preset = TimelineExportResolutionPreset;
    switch (mode) {
        case PerformanceMode::automatic:
        case PerformanceMode::highQuality:
            return out;
        case PerformanceMode::balanced:
            // Changes the one rate named; other rates pass through.
            if (out.fps == TimelineExportFPS::fps60) out.fps = TimelineExportFPS::fps30;
            if (out.quality == TimelineExportQuality::high)
                out.quality = TimelineExportQuality::medium;
            // Source and 1440p exports keep their size in this mode; low power reduces them as
            // well.
            if (out.resolutionPreset == Preset::aspect2160p)
                out.resolutionPreset = Preset::aspect1080p;
            return out;
        case PerformanceMode::lowPower:
            // Set whatever the chosen rate was, unlike the conditional change in balanced mode.
            out.fps = TimelineExportFPS::fps30;
            if (out.quality == TimelineExportQuality::high)
                out.quality = TimelineExportQuality::medium;
            // Presets not listed here are kept.
            if (out.resolutionPreset == Preset::source ||
                out.resolutionPreset == Preset::aspect1440p ||
                out.resolutionPreset == Preset::aspect2160p)
                out.resolutionPreset = Preset::aspect1080p;
            return out;
    }
    return out;
}

// From high quality to low power, preview rates fall and seek tolerances widen: preview seeking
// goes from 0 through 1/24 to 1/12. Looser seeks cost less precision work while the user scrubs.
PerformancePolicy policy(PerformanceMode mode) {
    switch (mode) {
        case PerformanceMode::highQuality: {
            PerformancePolicy p = policyWithTarget(60);
            p.scrubbingFPS = 60;
            p.previewSeekTolerance = MediaTime{0, 1};
            p.scrubSeekTolerance = MediaTime{1, 60};
            p.hoverSeekTolerance = MediaTime{1, 30};
            p.reducesPreviewEffects = false;
            p.showsLiveWebcamPreview = true;
            p.defersWaveformsOnOpen = false;
            p.waveformBinsPerSecond = 100;
            p.smartEditWindowSize = 0.25;
            return p;
        }
        // Leaves the switch for the shared budget below, which also serves a value that is none of
        // the named modes.
        case PerformanceMode::automatic:
        case PerformanceMode::balanced:
            break;
        case PerformanceMode::lowPower: {
            PerformancePolicy p = policyWithTarget(15);
            p.scrubbingFPS = 12;
            p.previewSeekTolerance = MediaTime{1, 12};
            p.scrubSeekTolerance = MediaTime{1, 20};
            p.hoverSeekTolerance = MediaTime{1, 10};
            p.reducesPreviewEffects = true;
            p.showsLiveWebcamPreview = false;
            p.defersWaveformsOnOpen = true;
            p.waveformBinsPerSecond = 30;
            p.smartEditWindowSize = 0.75;
            return p;
        }
    }
    PerformancePolicy p = policyWithTarget(30);
    p.scrubbingFPS = 24;
    p.previewSeekTolerance = MediaTime{1, 24};
    p.scrubSeekTolerance = MediaTime{1, 30};
    p.hoverSeekTolerance = MediaTime{1, 20};
    p.reducesPreviewEffects = true;
    p.showsLiveWebcamPreview = true;
    p.defersWaveformsOnOpen = false;
    p.waveformBinsPerSecond = 60;
    p.smartEditWindowSize = 0.4;
    return p;
}

// The function-local static is built on the first call, and the language makes that safe when
// several threads arrive at once. The reference stays valid until the program's static objects are
// destroyed.
const Logger& exportPerformanceLog() {
    static const Logger log("ExportPerformance");
    return log;
}

const Logger& renderPerformanceLog() {
    static const Logger log("RenderPerformance");
    return log;
}

const Logger& editorPerformanceLog() {
    static const Logger log("EditorPerformance");
    return log;
}

}  // namespace vexelo
