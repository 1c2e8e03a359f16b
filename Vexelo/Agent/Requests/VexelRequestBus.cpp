/*
 * Maps each request name to its notification text and delivers posts as Qt signals. A post emits
 * the typed signal first and posted second, so directly connected receivers have run before name
 * listeners hear of the request. Names without an object go through post(name); the others have a
 * post that takes their object. The table, the switch in post and the switch in isServed each
 * cover every enumerator and have to be kept in step when one is added.
 */
#include "Vexelo/Agent/Requests/VexelRequestBus.h"

#include <QMetaMethod>
#include <array>
#include <stdexcept>
#include <string>

#include "Vexelo/Agent/Requests/VexelRecordingRequests.h"

namespace vexelo {

namespace {

// carriesNoObject answers the public query of the same name; post(name) decides by its own switch,
// so the two must agree.
struct RequestBusRow {
    VexelRequestName name;
    std::string_view text;
    bool carriesNoObject;
};

// Indexed by enumerator value, so a row's position matters as much as its content.
constexpr std::array<RequestBusRow, vexelRequestNameCount> requestBusRows = {{
    {VexelRequestName::startRecording, "Kelvar.RequestStartRecording", false},
    {VexelRequestName::stopRecording, "Kelvar.RequestStopRecording", true},
    {VexelRequestName::pauseRecording, "Kelvar.RequestPauseRecording", true},
    {VexelRequestName::resumeRecording, "Kelvar.RequestResumeRecording", true},
    {VexelRequestName::showRecordingSettings, "Kelvar.RequestShowRecordingSettings", true},
    {VexelRequestName::openRecordingWindow, "Kelvar.RequestOpenRecordingWindow", true},
    {VexelRequestName::openProject, "Kelvar.RequestOpenProject", false},
    {VexelRequestName::captureSources, "Kelvar.RequestCaptureSources", false},
    {VexelRequestName::configureRecording, "Kelvar.RequestConfigureRecording", false},
    {VexelRequestName::bindViewport, "Kelvar.RequestBindViewport", false},
    {VexelRequestName::markBeat, "Kelvar.RequestMarkBeat", false},
    {VexelRequestName::recordInteraction, "Kelvar.RequestRecordInteraction", false},
    {VexelRequestName::stageWindow, "Kelvar.RequestStageWindow", false},
    {VexelRequestName::stageLayout, "Kelvar.RequestStageLayout", false},
    {VexelRequestName::activateWindow, "Kelvar.RequestActivateWindow", false},
    {VexelRequestName::showOnboarding, "Kelvar.RequestShowOnboarding", true},
    {VexelRequestName::replayTutorial, "Kelvar.RequestReplayTutorial", true},
    {VexelRequestName::recentProjectsChanged, "Kelvar.RecentProjectsChanged", true},
    {VexelRequestName::postRecordingJobChanged, "Kelvar.PostRecordingJobChanged", false},
}};

// Compares each row's name with its index at compile time. With the stop and pause rows swapped,
// index 1 would hold value 2 and the build would stop; a forgotten last row would be zero-filled
// and fail as 0 against 18.
constexpr bool requestBusRowsInOrder() {
    for (std::size_t i = 0; i < requestBusRows.size(); ++i)
        if (static_cast<std::size_t>(requestBusRows[i].name) != i) return false;
    return true;
}
static_assert(requestBusRowsInOrder(), "the bus table lists every name once, in enum order");

// The name must be a declared enumerator: its value is the array index and is not range-checked.
const RequestBusRow& requestBusRow(VexelRequestName name) {
    return requestBusRows[static_cast<std::size_t>(name)];
}

}  // namespace

// The view points at a string literal and stays valid for the whole run.
std::string_view notificationName(VexelRequestName name) {
    return requestBusRow(name).text;
}

// Linear search with an exact, case-sensitive match; unknown text gives none. It is the inverse of
// notificationName as long as no two rows share a text.
std::optional<VexelRequestName> requestNameFromNotificationName(std::string_view text) {
    for (const auto& row : requestBusRows)
        if (row.text == text) return row.name;
    return std::nullopt;
}

bool carriesNoObject(VexelRequestName name) {
    return requestBusRow(name).carriesNoObject;
}

// Allocated once and never deleted, so code that runs during static destruction can still reach
// it.
VexelRequestBus& VexelRequestBus::shared() {
    static auto* bus = new VexelRequestBus;
    return *bus;
}

VexelRequestBus::VexelRequestBus(QObject* parent) : QObject(parent) {}

VexelRequestBus::~VexelRequestBus() = default;

// For stopRecording this emits stopRecordingRequested() and then posted(stopRecording). Receivers
// on the calling thread with default connections run inside the call, so it returns after them.
void VexelRequestBus::post(VexelRequestName name) {
    switch (name) {
        case VexelRequestName::stopRecording:
            Q_EMIT stopRecordingRequested();
            break;
        case VexelRequestName::pauseRecording:
            Q_EMIT pauseRecordingRequested();
            break;
        case VexelRequestName::resumeRecording:
            Q_EMIT resumeRecordingRequested();
            break;
        case VexelRequestName::showRecordingSettings:
            Q_EMIT showRecordingSettingsRequested();
            break;
        case VexelRequestName::openRecordingWindow:
            Q_EMIT openRecordingWindowRequested();
            break;
        case VexelRequestName::showOnboarding:
            Q_EMIT showOnboardingRequested();
            break;
        case VexelRequestName::replayTutorial:
            Q_EMIT replayTutorialRequested();
            break;
        case VexelRequestName::recentProjectsChanged:
            Q_EMIT recentProjectsChanged();
            break;
        // Listed one by one instead of under a default, so a compiler that checks switches over
        // enums can point out a new name. The throw leaves before posted, so a refused name
        // reaches no listener.
        case VexelRequestName::startRecording:
        case VexelRequestName::openProject:
        case VexelRequestName::captureSources:
        case VexelRequestName::configureRecording:
        case VexelRequestName::bindViewport:
        case VexelRequestName::markBeat:
        case VexelRequestName::recordInteraction:
        case VexelRequestName::stageWindow:
        case VexelRequestName::stageLayout:
        case VexelRequestName::activateWindow:
        case VexelRequestName::postRecordingJobChanged:
            throw std::invalid_argument(std::string(notificationName(name)) +
                                        " carries an object; post it with its object.");
    }
    Q_EMIT posted(name);
}

// The optional is passed on as given: an absent value stays distinct from false until a receiver
// reads it.
void VexelRequestBus::postStartRecording(std::optional<bool> startPaused) {
    Q_EMIT startRecordingRequested(startPaused);
    Q_EMIT posted(VexelRequestName::startRecording);
}

// The path is forwarded as given, without standardizing it or checking that it exists.
void VexelRequestBus::postOpenProject(const std::filesystem::path& packageURL) {
    Q_EMIT openProjectRequested(packageURL);
    Q_EMIT posted(VexelRequestName::openProject);
}

// The signal takes the update by value, so receivers work on a copy and not on the caller's
// object.
void VexelRequestBus::postPostRecordingJobChanged(const PostRecordingJobUpdate& update) {
    Q_EMIT postRecordingJobChanged(update);
    Q_EMIT posted(VexelRequestName::postRecordingJobChanged);
}

// Nothing is returned: the answer arrives through the request's completion, perhaps before this
// call ends. The bus keeps no reference of its own, so a receiver that answers later has to hold
// the shared pointer; once the last one is dropped, an unanswered request rejects itself.
void VexelRequestBus::post(const std::shared_ptr<VexelCaptureSourcesRequest>& request) {
    Q_EMIT captureSourcesRequested(request);
    Q_EMIT posted(VexelRequestName::captureSources);
}

void VexelRequestBus::post(const std::shared_ptr<VexelRecordingConfigurationRequest>& request) {
    Q_EMIT configureRecordingRequested(request);
    Q_EMIT posted(VexelRequestName::configureRecording);
}

void VexelRequestBus::post(const std::shared_ptr<VexelViewportBindingRequest>& request) {
    Q_EMIT bindViewportRequested(request);
    Q_EMIT posted(VexelRequestName::bindViewport);
}

void VexelRequestBus::post(const std::shared_ptr<VexelMarkBeatRequest>& request) {
    Q_EMIT markBeatRequested(request);
    Q_EMIT posted(VexelRequestName::markBeat);
}

void VexelRequestBus::post(const std::shared_ptr<VexelAgentInteractionRequest>& request) {
    Q_EMIT recordInteractionRequested(request);
    Q_EMIT posted(VexelRequestName::recordInteraction);
}

void VexelRequestBus::post(const std::shared_ptr<VexelStageWindowRequest>& request) {
    Q_EMIT stageWindowRequested(request);
    Q_EMIT posted(VexelRequestName::stageWindow);
}

void VexelRequestBus::post(const std::shared_ptr<VexelStageLayoutRequest>& request) {
    Q_EMIT stageLayoutRequested(request);
    Q_EMIT posted(VexelRequestName::stageLayout);
}

void VexelRequestBus::post(const std::shared_ptr<VexelActivateWindowRequest>& request) {
    Q_EMIT activateWindowRequested(request);
    // As with the other requests, posted carries only the name; a listener that needs the payload
    // connects to the typed signal.
    Q_EMIT posted(VexelRequestName::activateWindow);
}

// Looks up the typed signal for the name and asks Qt about its connections. Listeners on posted
// alone do not count, and a true result says that a receiver is connected, not that it will
// answer.
bool VexelRequestBus::isServed(VexelRequestName name) const {
    QMetaMethod signal;
    switch (name) {
        case VexelRequestName::startRecording:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::startRecordingRequested);
            break;
        case VexelRequestName::stopRecording:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::stopRecordingRequested);
            break;
        case VexelRequestName::pauseRecording:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::pauseRecordingRequested);
            break;
        case VexelRequestName::resumeRecording:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::resumeRecordingRequested);
            break;
        case VexelRequestName::showRecordingSettings:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::showRecordingSettingsRequested);
            break;
        case VexelRequestName::openRecordingWindow:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::openRecordingWindowRequested);
            break;
        case VexelRequestName::openProject:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::openProjectRequested);
            break;
        case VexelRequestName::captureSources:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::captureSourcesRequested);
            break;
        case VexelRequestName::configureRecording:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::configureRecordingRequested);
            break;
        case VexelRequestName::bindViewport:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::bindViewportRequested);
            break;
        case VexelRequestName::markBeat:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::markBeatRequested);
            break;
        case VexelRequestName::recordInteraction:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::recordInteractionRequested);
            break;
        case VexelRequestName::stageWindow:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::stageWindowRequested);
            break;
        case VexelRequestName::stageLayout:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::stageLayoutRequested);
            break;
        case VexelRequestName::activateWindow:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::activateWindowRequested);
            break;
        case VexelRequestName::showOnboarding:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::showOnboardingRequested);
            break;
        case VexelRequestName::replayTutorial:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::replayTutorialRequested);
            break;
        case VexelRequestName::recentProjectsChanged:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::recentProjectsChanged);
            break;
        case VexelRequestName::postRecordingJobChanged:
            signal = QMetaMethod::fromSignal(&VexelRequestBus::postRecordingJobChanged);
            break;
    }
    // Qt requires a signal of this object here, so every enumerator needs its case above; a
    // default-constructed QMetaMethod is not one.
    return isSignalConnected(signal);
}

}  // namespace vexelo
