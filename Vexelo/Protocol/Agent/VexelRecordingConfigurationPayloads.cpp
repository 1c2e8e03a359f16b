/*
 * Lists the JSON keys of the recording setup an agent sends, the settings it reads back and the
 * answers to its recording commands, with no checking or applying of values here.
 */
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

template <class Visit>
void VexelRecordingConfigurationPayload::codingFields(Visit&& visit) {
    using T = VexelRecordingConfigurationPayload;
    // Every entry is optional so that a request can name a single setting: {"frameRate": 30}
    // leaves the other twelve members empty. An empty flag differs from a false one, which asks
    // for the feature to be off, so whoever applies this must test for presence before the value.
    visit(optional("sourceKind", &T::sourceKind), optional("sourceID", &T::sourceID),
          optional("region", &T::region), optional("frameRate", &T::frameRate),
          optional("captureRetina", &T::captureRetina),
          optional("countdownEnabled", &T::countdownEnabled),
          optional("includesSystemAudio", &T::includesSystemAudio),
          optional("includesMicrophone", &T::includesMicrophone),
          optional("microphoneDeviceID", &T::microphoneDeviceID),
          optional("includesWebcam", &T::includesWebcam),
          optional("webcamDeviceID", &T::webcamDeviceID),
          optional("autoZoomEnabled", &T::autoZoomEnabled),
          optional("autoSpotlightEnabled", &T::autoSpotlightEnabled));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingConfigurationPayload)

template <class Visit>
void VexelRecordingSettingsSnapshot::codingFields(Visit&& visit) {
    using T = VexelRecordingSettingsSnapshot;
    // These ten keys are spelled as in the configuration payload, so a setting goes by one name
    // whether it is read or changed. They are required here because a snapshot states the whole
    // setup.
    visit(required("frameRate", &T::frameRate), required("captureRetina", &T::captureRetina),
          required("countdownEnabled", &T::countdownEnabled),
          required("includesSystemAudio", &T::includesSystemAudio),
          required("includesMicrophone", &T::includesMicrophone),
          required("microphoneDeviceID", &T::microphoneDeviceID),
          required("includesWebcam", &T::includesWebcam),
          required("webcamDeviceID", &T::webcamDeviceID),
          required("autoZoomEnabled", &T::autoZoomEnabled),
          required("autoSpotlightEnabled", &T::autoSpotlightEnabled));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingSettingsSnapshot)

template <class Visit>
void VexelRecordingDeviceSnapshot::codingFields(Visit&& visit) {
    using T = VexelRecordingDeviceSnapshot;
    visit(required("id", &T::id), required("name", &T::name));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingDeviceSnapshot)

template <class Visit>
void VexelRecordingConfigurationResult::codingFields(Visit&& visit) {
    using T = VexelRecordingConfigurationResult;
    // Only the source may be absent. The warnings are a required list, so having none is shown by
    // an empty list and not by a missing key.
    visit(optional("selectedSource", &T::selectedSource), required("settings", &T::settings),
          required("canStartRecording", &T::canStartRecording), required("warnings", &T::warnings));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingConfigurationResult)

template <class Visit>
void VexelRecordingCapabilityResult::codingFields(Visit&& visit) {
    using T = VexelRecordingCapabilityResult;
    visit(required("supported", &T::supported), required("message", &T::message));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingCapabilityResult)

template <class Visit>
void VexelRecordingCompletionResult::codingFields(Visit&& visit) {
    using T = VexelRecordingCompletionResult;
    // Carries the same two keys as the capability answer, plus the path of the package.
    visit(required("supported", &T::supported), required("message", &T::message),
          required("packagePath", &T::packagePath));
}
VEXELO_CODED_BY_FIELDS(VexelRecordingCompletionResult)

template <class Visit>
void VexelAgentRecordingWindow::codingFields(Visit&& visit) {
    using T = VexelAgentRecordingWindow;
    // `createdAt` is coded as a plain string, so its text passes through unparsed, unlike the Date
    // member of an open window snapshot.
    visit(required("packagePath", &T::packagePath), required("createdAt", &T::createdAt),
          required("duration", &T::duration));
}
VEXELO_CODED_BY_FIELDS(VexelAgentRecordingWindow)

}  // namespace vexelo
