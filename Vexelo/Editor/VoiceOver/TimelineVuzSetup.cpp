/*
 * Holds the voice-over's stateless helpers: they map a mode option to its texts and capture mode,
 * check a chosen device against a list, and turn levels, times and phases into what the controls
 * show. They depend on their arguments alone.
 */
#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexelo {

std::string_view vuzModeOptionRawValue(TimelineVuzModeOption option) {
    return option == TimelineVuzModeOption::audioOnly ? "audioOnly" : "audioAndWebcam";
}

std::string_view vuzModeOptionTitle(TimelineVuzModeOption option) {
    return option == TimelineVuzModeOption::audioOnly ? "Audio" : "Audio + Camera";
}

std::string_view vuzModeOptionSymbol(TimelineVuzModeOption option) {
    return option == TimelineVuzModeOption::audioOnly ? "mic.fill" : "video.fill";
}

VuzCaptureMode vuzCaptureMode(TimelineVuzModeOption option) {
    return option == TimelineVuzModeOption::audioOnly ? VuzCaptureMode::audioOnly
                                                      : VuzCaptureMode::audioAndWebcam;
}

std::optional<std::string> keptVuzDeviceID(const std::optional<std::string>& chosen,
                                           const std::vector<TimelineVuzDeviceOption>& options) {
    if (!chosen) return std::nullopt;
    const bool listed =
        std::any_of(options.begin(), options.end(),
                    [&](const TimelineVuzDeviceOption& o) { return o.id == *chosen; });
    // A device that has been unplugged yields none, the same as no choice.
    return listed ? chosen : std::nullopt;
}

double vuzLevelMeterFillWidth(double level, double width) {
    const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    // At least 4 wide, so silence still shows a stub. At a width of 100, a level of 0.5 gives 50
    // and 0.02 gives 4.
    return std::max(4.0, clamped * width);
}

std::string vuzTimeText(double seconds) {
    // Not finite does not occur for a playhead time; it reads as the start.
    long long s = std::isfinite(seconds) ? static_cast<long long>(std::floor(seconds)) : 0;
    // Negative times read as 0:00. Minutes are not split into hours: 125.9 gives 2:05 and 3725
    // gives 62:05.
    if (s < 1) s = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::string vuzReviewLine(const TimelineVuzReviewTake& take) {
    char duration[32];
    // A take of 12.34 seconds starting at 65.2 reads "Recorded 12.3 s from 1:05".
    std::snprintf(duration, sizeof duration, "%.1f", take.duration);
    return "Recorded " + std::string(duration) + " s from " + vuzTimeText(take.start);
}

VuzRecordButtonLook vuzRecordButtonLook(const TimelineVuzPhase& phase) {
    using Kind = TimelineVuzPhase::Kind;
    // The cases are grouped as in handleVuzRecordButton(), so the label matches what a click does.
    switch (phase.kind) {
        case Kind::countdown:
        case Kind::starting:
            return {"Cancel dub recording", "xmark.circle.fill", true};
        case Kind::recording:
            return {"Stop dub recording", "stop.circle.fill", true};
        case Kind::review:
            return {"Review current dub take before recording again", "mic.circle.fill", false};
        case Kind::idle:
        case Kind::setup:
            break;
    }
    return {"Record dub", "mic.circle.fill", false};
}

}  // namespace vexelo
