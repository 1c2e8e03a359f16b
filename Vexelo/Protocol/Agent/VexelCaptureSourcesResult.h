#pragma once

// The answer to an agent listing what it may record: displays, windows, microphones and
// cameras, the current selection and settings, and notes about the listing.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"

namespace vexelo {

struct VexelCaptureSourcesResult {
    // Whether the source list could be read at all.
    bool permissionGranted = false;
    std::vector<VexelCaptureSourceSnapshot> displays;
    std::vector<VexelCaptureSourceSnapshot> windows;
    std::vector<VexelRecordingDeviceSnapshot> microphones;
    std::vector<VexelRecordingDeviceSnapshot> webcams;
    std::optional<VexelCaptureSourceSnapshot> selectedSource;
    VexelRecordingSettingsSnapshot settings;
    bool canStartRecording = false;
    std::vector<std::string> warnings;

    bool operator==(const VexelCaptureSourcesResult&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelCaptureSourcesResult fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
