#include "Vexelo/Model/TimelineWebcam.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Vexelo/Foundation/NumericClamp.h"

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

TimelineGreenScreenSettings TimelineGreenScreenSettings::normalized() const {
    const auto& d = defaultValue();
    TimelineGreenScreenSettings s = *this;
    s.keyColor = keyColor.clamped();
    s.strength = clampedOr(strength, 0, 1, 0);
    s.spillReduction = clampedOr(spillReduction, 0, 1, 0);
    s.tolerance = clampedNaNTo(tolerance, 0.02, 0.8, d.tolerance);
    s.edgeSoftness = clampedNaNTo(edgeSoftness, 0, 0.3, d.edgeSoftness);
    return s;
}

TimelineWebcamColorCorrectionSettings TimelineWebcamColorCorrectionSettings::normalized() const {
    return {clampedOr(brightness, -0.5, 0.5, 0), clampedOr(contrast, 0.5, 1.5, 1),
            clampedOr(saturation, 0, 2, 1), clampedOr(temperature, -1, 1, 0)};
}

TimelineWebcamCropInsets TimelineWebcamCropInsets::normalized() const {
    return {clampedNaNTo(left, 0, 0.45, 0), clampedNaNTo(top, 0, 0.45, 0),
            clampedNaNTo(right, 0, 0.45, 0), clampedNaNTo(bottom, 0, 0.45, 0)};
}

}  // namespace vexelo
