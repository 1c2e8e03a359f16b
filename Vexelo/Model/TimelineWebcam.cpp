#include "Vexelo/Model/TimelineWebcam.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vexelo {

TimelineWebcamBackgroundMode JSONCoder<TimelineWebcamBackgroundMode>::decode(const JSONReader& r) {
    if (r.isNull()) r.failValueNotFound("String");
    const JSON& j = r.json();
    if (!j.is_string()) r.failTypeMismatch("String");
    const auto& s = j.get_ref<const std::string&>();
    if (s == "blendedHeadshot") return TimelineWebcamBackgroundMode::removed;
    return enumFromRawValue<TimelineWebcamBackgroundMode>(s).value_or(
        TimelineWebcamBackgroundMode::normal);
}

const TimelineGreenScreenSettings& TimelineGreenScreenSettings::defaultValue() {
    static const TimelineGreenScreenSettings value{
        .keyColor = {0, 0.69, 0.25, 1},
        .strength = 0.45,
        .tolerance = 0.28,
        .edgeSoftness = 0.1,
        .spillReduction = 0.25,
    };
    return value;
}

const TimelineWebcamColorCorrectionSettings& TimelineWebcamColorCorrectionSettings::defaultValue() {
    static const TimelineWebcamColorCorrectionSettings value{
        .brightness = 0, .contrast = 1, .saturation = 1, .temperature = 0};
    return value;
}

const TimelineWebcamCropInsets& TimelineWebcamCropInsets::defaultValue() {
    static const TimelineWebcamCropInsets value{.left = 0, .top = 0, .right = 0, .bottom = 0};
    return value;
}

}  // namespace vexelo
