#include "Vexelo/Model/TimelineZoom.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace vexelo {

namespace {

// Confidences are stored in 32 bits: a number beyond that range is refused rather than
// silently becoming infinity.
float requiredFloat(const JSONReader& r, std::string_view key) {
    const JSON* v = r.member(key);
    if (!v) r.failKeyNotFound(key);
    JSONReader c = r.child(*v, key);
    if (v->is_null()) c.failValueNotFound("Float");
    if (!v->is_number()) c.failTypeMismatch("Float");
    double d = v->get<double>();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX))
        c.failDataCorrupted(
            fmt::format("Parsed JSON number <{}> does not fit in Float.", shortestDecimalText(d)));
    return static_cast<float>(d);
}

// Written as the shortest text of the 32-bit value, so 0.9f is stored as 0.9 and not as
// 0.8999999761581421.
JSON encodeFloat(float v) {
    if (!std::isfinite(v))
        throw EncodingError(fmt::format("Unable to encode Float.{} directly in JSON.",
                                        std::isnan(v) ? "nan" : "infinity"));
    char buf[32];
    auto written = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, written.ptr, d);
    return d;
}

}  // namespace

void TimelineZoomSettings::didDecode(TimelineZoomSettings& settings) {
    // A NaN passes every comparison of a clamp; it counts as no value.
    if (std::isnan(settings.transitionDuration))
        settings.transitionDuration = defaultTransitionDuration;
    settings.transitionDuration = std::clamp(settings.transitionDuration, minimumTransitionDuration,
                                             maximumTransitionDuration);
}

TimelineZoomSegment TimelineZoomSegment::fromJSON(const JSONReader& r) {
    r.requireObject();
    TimelineZoomSegment s;
    s.id = r.required<Uuid>("id");
    s.start = r.required<double>("start");
    s.end = r.required<double>("end");
    s.source = r.required<std::string>("source");
    s.confidence = requiredFloat(r, "confidence");
    s.region = r.required<TimelineNormalizedRect>("region");
    s.interpolation = r.required<TimelineInterpolation>("interpolation");
    s.manualCenterX = r.optional<double>("manualCenterX");
    s.manualCenterY = r.optional<double>("manualCenterY");
    s.rampStyle = r.value("rampStyle", TimelineZoomRampStyle::holdInOut);
    s.curve = r.value("curve", TimelineZoomCurve::smooth);
    s.transitionDurationOverride = r.optional<double>("transitionDurationOverride");
    if (s.transitionDurationOverride) {
        // A NaN override would pass the lower bound; the segment then uses the project's timing.
        if (std::isnan(*s.transitionDurationOverride))
            s.transitionDurationOverride.reset();
        else
            s.transitionDurationOverride = std::max(
                *s.transitionDurationOverride, TimelineZoomSettings::minimumTransitionDuration);
    }
    s.textClarityEnabled = r.value("textClarityEnabled", false);
    s.generationProvenance = r.optional<TimelineZoomGenerationProvenance>("generationProvenance");
    s.cameraPath = r.value("cameraPath", std::vector<TimelineZoomCameraPathTarget>{});
    return s;
}

JSON TimelineZoomSegment::toJSON() const {
    JSON out = JSON::object();
    out["id"] = encodeJSON(id);
    out["start"] = encodeJSON(start);
    out["end"] = encodeJSON(end);
    out["source"] = source;
    out["confidence"] = encodeFloat(confidence);
    out["region"] = encodeJSON(region);
    out["interpolation"] = encodeJSON(interpolation);
    if (manualCenterX) out["manualCenterX"] = encodeJSON(*manualCenterX);
    if (manualCenterY) out["manualCenterY"] = encodeJSON(*manualCenterY);
    out["rampStyle"] = encodeJSON(rampStyle);
    out["curve"] = encodeJSON(curve);
    if (transitionDurationOverride)
        out["transitionDurationOverride"] = encodeJSON(*transitionDurationOverride);
    out["textClarityEnabled"] = textClarityEnabled;
    if (generationProvenance) out["generationProvenance"] = encodeJSON(*generationProvenance);
    out["cameraPath"] = encodeJSON(cameraPath);
    return out;
}

void TimelineZoomSegment::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(start);
    h.combine(end);
    h.combine(source);
    h.combine(confidence);
    h.combine(region);
    h.combine(interpolation);
    h.combine(manualCenterX);
    h.combine(manualCenterY);
    h.combine(rampStyle);
    h.combine(curve);
    h.combine(transitionDurationOverride);
    h.combine(textClarityEnabled);
    h.combine(generationProvenance);
    h.combine(cameraPath);
}

TimelineZoomKeyframe TimelineZoomKeyframe::fromJSON(const JSONReader& r) {
    r.requireObject();
    TimelineZoomKeyframe k;
    k.id = r.required<Uuid>("id");
    k.t = r.required<double>("t");
    k.source = r.required<std::string>("source");
    k.confidence = requiredFloat(r, "confidence");
    k.region = r.required<TimelineNormalizedRect>("region");
    k.interpolation = r.required<TimelineInterpolation>("interpolation");
    return k;
}

JSON TimelineZoomKeyframe::toJSON() const {
    JSON out = JSON::object();
    out["id"] = encodeJSON(id);
    out["t"] = encodeJSON(t);
    out["source"] = source;
    out["confidence"] = encodeFloat(confidence);
    out["region"] = encodeJSON(region);
    out["interpolation"] = encodeJSON(interpolation);
    return out;
}

void TimelineZoomKeyframe::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(t);
    h.combine(source);
    h.combine(confidence);
    h.combine(region);
    h.combine(interpolation);
}

}  // namespace vexelo
