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

namespace {

// A JSON number that fits a 32-bit float.
float decodeFloat(const JSONReader& r) {
    const JSON& j = r.json();
    if (!j.is_number()) r.failTypeMismatch("Float");
    double v = j.get<double>();
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
        r.failDataCorrupted("Parsed JSON number <" + shortestDecimalText(v) +
                            "> does not fit in Float.");
    return static_cast<float>(v);
}

// Written with the float's own shortest digits, so 0.9f is stored as 0.9 rather than as the
// nearest double to the float.
JSON encodeFloat(float v) {
    if (!std::isfinite(v))
        throw EncodingError(std::string("Unable to encode Float.") +
                            (std::isnan(v) ? "nan" : "infinity") + " directly in JSON.");
    char text[64];
    auto result = std::to_chars(text, text + sizeof text - 1, v);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

TimelineWebcamStyleKeyframe TimelineWebcamStyleKeyframe::fromJSON(const JSONReader& r) {
    r.requireObject();
    TimelineWebcamStyleKeyframe k;
    k.id = r.required<Uuid>("id");
    k.t = r.required<double>("t");
    k.shape = r.required<std::string>("shape");
    k.position = r.required<std::string>("position");
    k.positionX = r.optional<double>("positionX");
    k.positionY = r.optional<double>("positionY");
    k.size = r.required<double>("size");
    const JSON* opacity = r.member("opacity");
    if (!opacity) r.failKeyNotFound("opacity");
    JSONReader opacityReader = r.child(*opacity, "opacity");
    if (opacity->is_null()) opacityReader.failValueNotFound("Float");
    k.opacity = decodeFloat(opacityReader);
    k.cornerRadius = r.required<double>("cornerRadius");
    return k;
}

JSON TimelineWebcamStyleKeyframe::toJSON() const {
    JSON out = JSON::object();
    out["id"] = JSONCoder<Uuid>::encode(id);
    out["t"] = JSONCoder<double>::encode(t);
    out["shape"] = shape;
    out["position"] = position;
    if (positionX) out["positionX"] = JSONCoder<double>::encode(*positionX);
    if (positionY) out["positionY"] = JSONCoder<double>::encode(*positionY);
    out["size"] = JSONCoder<double>::encode(size);
    out["opacity"] = encodeFloat(opacity);
    out["cornerRadius"] = JSONCoder<double>::encode(cornerRadius);
    return out;
}

void TimelineWebcamStyleKeyframe::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(t);
    h.combine(shape);
    h.combine(position);
    h.combine(positionX);
    h.combine(positionY);
    h.combine(size);
    h.combine(opacity);
    h.combine(cornerRadius);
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
