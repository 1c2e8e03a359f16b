#pragma once

// A project's export settings in the agents' form: every choice by its name, the frame rate as
// a number. Outward it reports settings; inward it is checked and merged over the project's.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {

struct VexelExportSettingsPayload {
    std::string container;
    std::string codec;
    std::int64_t fps = 0;
    std::string quality;
    std::string resolutionPreset;
    std::optional<std::int64_t> customWidth;
    std::optional<std::int64_t> customHeight;
    std::optional<bool> burnsInSubtitles;
    std::optional<bool> writesSubtitleSidecar;

    bool operator==(const VexelExportSettingsPayload&) const = default;

    // The settings as an agent reads them; every field present but the custom size.
    static VexelExportSettingsPayload from(const TimelineExportSettings& settings);

    // Checks the five choices in order (VexelAgentError::invalidRequest, "Unsupported export
    // ..." followed by the accepted values), then takes what the payload leaves out from
    // `current`. Custom sizes are taken as given; one beyond the settings' integer range is
    // brought to that range's nearest end.
    TimelineExportSettings resolvedSettings(const TimelineExportSettings& current) const;

    // The settings an agent asked for: the keys of `given` (an object; null members count as
    // left out) over the payload of `current`. A key holding the wrong kind of value is refused
    // by its name (VexelAgentError::invalidRequest); unknown keys are ignored.
    static VexelExportSettingsPayload requested(const JSON& given,
                                                const TimelineExportSettings& current);

    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelExportSettingsPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
