#pragma once

// The voice-over's small rules without Qt: the devices and modes the setup offers, the level
// meter's fill, the texts of the record button and of the review panel, and where a take's
// movie lies inside the package.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Capture/Devices/VuzCaptureController.h"
#include "Vexelo/Editor/Session/TimelineVuzReview.h"

namespace vexelo {

// One entry of a device picker: the device's unique identifier (what is stored as the choice)
// and its name (what is shown).
struct TimelineVuzDeviceOption {
    std::string id;
    std::string name;
    bool operator==(const TimelineVuzDeviceOption&) const = default;
};

// The two mode buttons of the setup, in their order.
enum class TimelineVuzModeOption { audioOnly, audioAndWebcam };
inline constexpr TimelineVuzModeOption timelineVuzModeOptions[] = {
    TimelineVuzModeOption::audioOnly, TimelineVuzModeOption::audioAndWebcam};

std::string_view vuzModeOptionRawValue(TimelineVuzModeOption option);
std::string_view vuzModeOptionTitle(TimelineVuzModeOption option);
std::string_view vuzModeOptionSymbol(TimelineVuzModeOption option);
VuzCaptureMode vuzCaptureMode(TimelineVuzModeOption option);

// A chosen device that is no longer listed falls back to the default (none); identifiers are
// compared as exact strings.
std::optional<std::string> keptVuzDeviceID(const std::optional<std::string>& chosen,
                                           const std::vector<TimelineVuzDeviceOption>& options);

// The level meter's fill for a track `width` wide: at least 4 points, at most the track.
double vuzLevelMeterFillWidth(double level, double width);

// "m:ss" of whole seconds, minutes unpadded; 0:00 below one second.
std::string vuzTimeText(double seconds);
// "Recorded 12.3 s from 1:15".
std::string vuzReviewLine(const TimelineVuzReviewTake& take);

// What the record button shows in a phase.
struct VuzRecordButtonLook {
    std::string text;
    std::string symbol;
    bool isActive = false;
    bool operator==(const VuzRecordButtonLook&) const = default;
};
VuzRecordButtonLook vuzRecordButtonLook(const TimelineVuzPhase& phase);

}  // namespace vexelo
