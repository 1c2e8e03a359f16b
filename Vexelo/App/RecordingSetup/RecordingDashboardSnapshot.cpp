#include "Vexelo/App/RecordingSetup/RecordingDashboardSnapshot.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Vexelo/Foundation/CountedNoun.h"

namespace vexelo {

std::string RecordingDashboardSnapshot::formatRecordingDuration(double seconds) {
    // The engine never reports such a duration; the timer then stands at zero.
    constexpr double limit = double(std::numeric_limits<long long>::max() / 2);
    if (!std::isfinite(seconds) || std::abs(seconds) >= limit) seconds = 0;
    const long long whole = static_cast<long long>(std::trunc(seconds));
    const long long tenths = static_cast<long long>((seconds - std::trunc(seconds)) * 10);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%lld", whole / 60, whole % 60, tenths);
    return text;
}

std::string RecordingDashboardSnapshot::measuredFrameRateText() const {
    if (!measuredRecordedFrameRate) return "Measuring";
    return QLocale().toString(*measuredRecordedFrameRate, 'f', 1).toStdString() + " fps";
}

std::vector<RecordingSetupTile> RecordingDashboardSnapshot::captureStatTiles() const {
    return {
        {"Captured", countedNoun(frameCount, "frame")},
        {"Measured FPS", measuredFrameRateText()},
        {"Record Target",
         std::to_string(activeRecordingFrameRate.value_or(effectiveFrameRate)) + " fps"},
        {"Dropped", std::to_string(droppedVideoFrameCount)},
        {"Skipped", std::to_string(skippedIncompleteScreenFrameCount)},
    };
}

std::string RecordingDashboardSnapshot::modeLine() const {
    return "Mode: " + std::string(displayName(resolvedPerformanceMode));
}

std::string RecordingDashboardSnapshot::contextDebugSummary() const {
    if (!currentContext) return "No context sampled yet";
    const ContextInfo& c = *currentContext;
    const std::string app = c.appName.empty() ? "Unknown App" : c.appName;
    const std::string title =
        c.windowTitle && !c.windowTitle->empty() ? *c.windowTitle : "No window title";
    return app + " [" + c.appCategory + "] \u2014 " + title;
}

}  // namespace vexelo
