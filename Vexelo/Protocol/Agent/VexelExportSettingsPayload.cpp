#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

#include <algorithm>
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
E exportChoiceNamed(const std::string& name, const char* what) {
    if (auto value = enumFromRawValue<E>(name)) return *value;
    throw VexelAgentError::invalidRequest(std::string("Unsupported export ") + what + " '" + name +
                                          "'.");
}

std::optional<int> exportPixelSize(std::optional<std::int64_t> size, std::optional<int> current) {
    if (!size) return current;
    return static_cast<int>(std::clamp<std::int64_t>(*size, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

TimelineExportSettings VexelExportSettingsPayload::resolvedSettings(
    const TimelineExportSettings& current) const {
    TimelineExportSettings out = current;
    out.container = exportChoiceNamed<TimelineExportContainer>(container, "container");
    out.codec = exportChoiceNamed<TimelineExportCodec>(codec, "codec");
    const auto rate =
        fps >= 0 && fps <= 60 ? exportFPSFromRawValue(static_cast<int>(fps)) : std::nullopt;
    if (!rate)
        throw VexelAgentError::invalidRequest("Unsupported export FPS '" + std::to_string(fps) +
                                              "'.");
    out.fps = *rate;
    out.quality = exportChoiceNamed<TimelineExportQuality>(quality, "quality");
    out.resolutionPreset =
        exportChoiceNamed<TimelineExportResolutionPreset>(resolutionPreset, "resolution preset");
    out.customWidth = exportPixelSize(customWidth, current.customWidth);
    out.customHeight = exportPixelSize(customHeight, current.customHeight);
    out.burnsInSubtitles = burnsInSubtitles.value_or(current.burnsInSubtitles);
    out.writesSubtitleSidecar = writesSubtitleSidecar.value_or(current.writesSubtitleSidecar);
    return out;
}

}  // namespace vexelo
