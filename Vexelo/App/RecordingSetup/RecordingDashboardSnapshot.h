#pragma once

// What the recording dashboard shows while the engine records: the live header's wording,
// the running timer, the five statistics tiles, the mode line and the context line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/RecordingSetup/RecordingSetupSnapshot.h"
#include "Vexelo/Capture/ContextInfo.h"

namespace vexelo {

struct RecordingDashboardSnapshot {
    bool isPaused = false;
    double recordingDuration = 0;
    std::int64_t frameCount = 0;
    std::optional<double> measuredRecordedFrameRate;
    std::optional<std::int64_t> activeRecordingFrameRate;
    // The effective configuration's rate, shown before the engine has one of its own.
    std::int64_t effectiveFrameRate = 30;
    std::int64_t droppedVideoFrameCount = 0;
    std::int64_t skippedIncompleteScreenFrameCount = 0;
    std::optional<ContextInfo> currentContext;
    PerformanceMode resolvedPerformanceMode = PerformanceMode::highQuality;

    // "mm:ss.t": minutes go on past 59, tenths are truncated.
    static std::string formatRecordingDuration(double seconds);

    std::string statusWord() const { return isPaused ? "Paused" : "Recording"; }
    // "Measuring" until the second frame, then the rate with one decimal in the current locale.
    std::string measuredFrameRateText() const;
    std::vector<RecordingSetupTile> captureStatTiles() const;
    std::string modeLine() const;
    std::string contextDebugSummary() const;
};

}  // namespace vexelo
