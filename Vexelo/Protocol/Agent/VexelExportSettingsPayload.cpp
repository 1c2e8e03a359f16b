/*
 * Turns export settings into named choices for agents and turns an agent's choices back into
 * settings. Inward there are two steps: requested lays the given JSON over the current settings
 * and checks the kind of each value, then resolvedSettings matches the names and the frame rate
 * against the supported ones. Both return new values and leave the current settings untouched, so
 * a refusal at any point changes nothing.
 */
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

template <class Visit>
void VexelExportSettingsPayload::codingFields(Visit&& visit) {
    using T = VexelExportSettingsPayload;
    visit(required("container", &T::container), required("codec", &T::codec),
          required("fps", &T::fps), required("quality", &T::quality),
          required("resolutionPreset", &T::resolutionPreset),
          optional("customWidth", &T::customWidth), optional("customHeight", &T::customHeight),
          optional("burnsInSubtitles", &T::burnsInSubtitles),
          optional("writesSubtitleSidecar", &T::writesSubtitleSidecar));
}
VEXELO_CODED_BY_FIELDS(VexelExportSettingsPayload)

VexelExportSettingsPayload VexelExportSettingsPayload::from(const TimelineExportSettings& s) {
    VexelExportSettingsPayload payload;
    payload.container = rawValue(s.container);
    payload.codec = rawValue(s.codec);
    payload.fps = rawValue(s.fps);
    payload.quality = rawValue(s.quality);
    payload.resolutionPreset = rawValue(s.resolutionPreset);
    payload.customWidth = s.customWidth;
    payload.customHeight = s.customHeight;
    payload.burnsInSubtitles = s.burnsInSubtitles;
    payload.writesSubtitleSidecar = s.writesSubtitleSidecar;
    return payload;
}

namespace {

template <RawValueEnum E>
std::string acceptedNames() {
    // Taken from the enum's own case table, so the message follows when a case is added.
    std::string names;
    for (const auto& c : EnumTraits<E>::cases)
        names += (names.empty() ? "" : ", ") + std::string(c.rawValue);
    return names;
}

std::string acceptedFrameRates() {
    std::string rates;
    for (const TimelineExportFPS rate : allCases<TimelineExportFPS>())
        rates += (rates.empty() ? "" : ", ") + std::to_string(rawValue(rate));
    return rates;
}

// Marked noreturn because exportChoiceNamed ends in this call without returning a value.
[[noreturn]] void refuseChoice(const char* what, const std::string& given,
                               const std::string& accepted) {
    throw VexelAgentError::invalidRequest(std::string("Unsupported export ") + what + " '" + given +
                                          "'. Accepted values: " + accepted + ".");
}

template <RawValueEnum E>
E exportChoiceNamed(const std::string& name, const char* what) {
    if (auto value = enumFromRawValue<E>(name)) return *value;
    refuseChoice(what, name, acceptedNames<E>());
}

// What each key must hold, in the words an agent reads.
const char* expectedKind(const std::string& key, const JSON& value) {
    if (key == "container" || key == "codec" || key == "quality" || key == "resolutionPreset")
        return value.is_string() ? nullptr : "text";
    // A whole number written as a float passes, so 30.0 is accepted and 29.97 is not. The finite
    // test is needed because infinity equals its own floor.
    if (key == "fps" || key == "customWidth" || key == "customHeight")
        return value.is_number_integer() ||
                       (value.is_number_float() && std::isfinite(value.get<double>()) &&
                        std::floor(value.get<double>()) == value.get<double>())
                   ? nullptr
                   : "a whole number";
    if (key == "burnsInSubtitles" || key == "writesSubtitleSidecar")
        return value.is_boolean() ? nullptr : "true or false";
    return nullptr;
}

// Clamped while still 64 bits wide, then narrowed: with a 32-bit int, 3000000000 becomes
// 2147483647. An absent size keeps the current one, which may itself be empty.
std::optional<int> exportPixelSize(std::optional<std::int64_t> size, std::optional<int> current) {
    if (!size) return current;
    return static_cast<int>(std::clamp<std::int64_t>(*size, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

TimelineExportSettings VexelExportSettingsPayload::resolvedSettings(
    const TimelineExportSettings& current) const {
    // Starts from a copy so that whatever is not assigned below keeps its current value.
    TimelineExportSettings out = current;
    out.container = exportChoiceNamed<TimelineExportContainer>(container, "container");
    out.codec = exportChoiceNamed<TimelineExportCodec>(codec, "codec");
    // The range is tested before narrowing to int; otherwise 4294967326, which is 2^32 + 30, could
    // pass for 30.
    const auto rate =
        fps >= 0 && fps <= 60 ? exportFPSFromRawValue(static_cast<int>(fps)) : std::nullopt;
    if (!rate) refuseChoice("FPS", std::to_string(fps), acceptedFrameRates());
    out.fps = *rate;
    out.quality = exportChoiceNamed<TimelineExportQuality>(quality, "quality");
    out.resolutionPreset =
        exportChoiceNamed<TimelineExportResolutionPreset>(resolutionPreset, "resolution preset");
    out.customWidth = exportPixelSize(customWidth, current.customWidth);
    out.customHeight = exportPixelSize(customHeight, current.customHeight);
    // An explicit false is a value and overrides a current true; just an absent one falls back.
    out.burnsInSubtitles = burnsInSubtitles.value_or(current.burnsInSubtitles);
    out.writesSubtitleSidecar = writesSubtitleSidecar.value_or(current.writesSubtitleSidecar);
    return out;
}

VexelExportSettingsPayload VexelExportSettingsPayload::requested(
    const JSON& given, const TimelineExportSettings& current) {
    if (!given.is_object())
        throw VexelAgentError::invalidRequest(
            "settings must be an object of export settings, such as {\"fps\": 30}.");
    // Starting from the full current payload supplies the required keys, so {"fps": 60} is enough
    // on its own.
    JSON merged = from(current).toJSON();
    for (const auto& [key, value] : given.items()) {
        // A null leaves the current value standing, so it cannot be used to clear a custom size.
        if (value.is_null()) continue;
        if (const char* kind = expectedKind(key, value))
            throw VexelAgentError::invalidRequest("Export setting '" + key + "' must be " + kind +
                                                  ".");
        merged[key] = value;
    }
    // Names are still unchecked here: an unsupported codec given as text passes and is refused in
    // resolvedSettings.
    return decodeJSON<VexelExportSettingsPayload>(merged);
}

}  // namespace vexelo
