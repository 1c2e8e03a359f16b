#pragma once

// How an agent reads and changes the recording window's setup, and the answers to its
// recording commands. The rule that checks and applies a configuration works on the recording
// window's state and lives with the capture engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"

namespace vexelo {

// Stands for the system's default microphone or camera wherever an agent sees or passes an id.
inline constexpr std::string_view agentDefaultDeviceID = "default";

#define VEXELO_AGENT_RECORDING_CODING(Type)       \
    bool operator==(const Type&) const = default; \
    template <class Visit>                        \
    static void codingFields(Visit&& visit);      \
    static Type fromJSON(const JSONReader& r);    \
    JSON toJSON() const;                          \
    void writeJSON(JSONTextWriter& w) const;      \
    void hashInto(Hasher& h) const;

// Every field optional: what is left out stays as it is.
struct VexelRecordingConfigurationPayload {
    // "display", "window" or "area" in any case, always with `sourceID`.
    std::optional<std::string> sourceKind;
    std::optional<std::string> sourceID;
    // An area in points from the top-left corner of the display `sourceID` names.
    std::optional<VexelBeatRegionPayload> region;
    std::optional<std::int64_t> frameRate;
    std::optional<bool> captureRetina;
    std::optional<bool> countdownEnabled;
    std::optional<bool> includesSystemAudio;
    std::optional<bool> includesMicrophone;
    std::optional<std::string> microphoneDeviceID;
    std::optional<bool> includesWebcam;
    std::optional<std::string> webcamDeviceID;
    std::optional<bool> autoZoomEnabled;
    std::optional<bool> autoSpotlightEnabled;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingConfigurationPayload)
};

struct VexelRecordingSettingsSnapshot {
    std::int64_t frameRate = 0;
    bool captureRetina = false;
    bool countdownEnabled = false;
    bool includesSystemAudio = false;
    bool includesMicrophone = false;
    std::string microphoneDeviceID;
    bool includesWebcam = false;
    std::string webcamDeviceID;
    bool autoZoomEnabled = false;
    bool autoSpotlightEnabled = false;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingSettingsSnapshot)
};

struct VexelRecordingDeviceSnapshot {
    std::string id;
    std::string name;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingDeviceSnapshot)
};

struct VexelRecordingConfigurationResult {
    // For an area, its display.
    std::optional<VexelCaptureSourceSnapshot> selectedSource;
    VexelRecordingSettingsSnapshot settings;
    bool canStartRecording = false;
    std::vector<std::string> warnings;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingConfigurationResult)
};

// A refusal is an error, so every answer sent carries `supported` true.
struct VexelRecordingCapabilityResult {
    bool supported = true;
    std::string message;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingCapabilityResult)
};

struct VexelRecordingCompletionResult {
    bool supported = true;
    std::string message;
    std::string packagePath;

    VEXELO_AGENT_RECORDING_CODING(VexelRecordingCompletionResult)
};

// The time span of a recorded project: its creation time as the sidecar stores it and the
// length of its source media.
struct VexelAgentRecordingWindow {
    std::string packagePath;
    std::string createdAt;
    double duration = 0;

    VEXELO_AGENT_RECORDING_CODING(VexelAgentRecordingWindow)
};

#undef VEXELO_AGENT_RECORDING_CODING

}  // namespace vexelo
