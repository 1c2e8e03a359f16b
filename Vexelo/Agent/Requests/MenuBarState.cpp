/*
 * Holds the recording flags, signalling only real changes, and turns agent calls into bus
 * requests. A payload call passes its own precondition, then postPayloadRequest checks that the
 * name is served and posts a request object carrying the completion; refusals answer through
 * failRequestAtOnce. A stop works differently: its completion is parked in m_agentStopContinuation
 * until completeAgentStop or failAgentStop takes it out. Callers waiting for a start are parked in
 * the same way until endStartingRecording. Both stores are emptied before any callback runs, so a
 * callback may call back in, and the destructor answers whatever is left.
 */
#include "Vexelo/Agent/Requests/MenuBarState.h"

#include <QPointer>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "Vexelo/Agent/Requests/VexelRecordingRequests.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// The refusal travels in the outcome, as no value plus an exception pointer; nothing is thrown at
// the caller. An empty completion is allowed, and the failure is then dropped.
template <class Result>
void failRequestAtOnce(const VexelRequestCompletion<Result>& completion,
                       const std::string& message) {
    if (completion)
        completion(
            {std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(message))});
}

}  // namespace

MenuBarState& MenuBarState::shared() {
    // Allocated and never deleted, so no destructor runs at exit and other static objects can
    // still reach it while they are torn down.
    static auto* state = new MenuBarState(VexelRequestBus::shared());
    return *state;
}

MenuBarState::MenuBarState(VexelRequestBus& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

MenuBarState::~MenuBarState() {
    // A stop still waiting would otherwise never be answered, nor the calls waiting for a start.
    const auto unanswered = std::make_exception_ptr(
        VexelAgentError::invalidRequest(std::string(vexelUnansweredRequestMessage)));
    // Does nothing when no stop is waiting. Both calls emit signals and run callbacks, so they
    // belong in the destructor body, while the members still exist.
    failAgentStop(unanswered);
    if (m_isStartingRecording) endStartingRecording(unanswered);
}

// The member changes before the signal, so a slot that reads it back sees the new value. Setting
// an equal value is silent, which also stops a slot that writes the same value from looping. The
// other setters here work alike.
void MenuBarState::setIsRecording(bool value) {
    if (m_isRecording == value) return;
    m_isRecording = value;
    Q_EMIT isRecordingChanged(value);
}

void MenuBarState::setIsPaused(bool value) {
    if (m_isPaused == value) return;
    m_isPaused = value;
    Q_EMIT isPausedChanged(value);
}

void MenuBarState::setCanStartRecording(bool value) {
    if (m_canStartRecording == value) return;
    m_canStartRecording = value;
    Q_EMIT canStartRecordingChanged(value);
}

// A second begin during a start is ignored, so there is one end for both and it releases all
// waiters.
void MenuBarState::beginStartingRecording() {
    if (m_isStartingRecording) return;
    m_isStartingRecording = true;
    Q_EMIT isStartingRecordingChanged(true);
}

void MenuBarState::endStartingRecording(std::exception_ptr failure) {
    if (!m_isStartingRecording) return;
    // Cleared before the signal and the waiters: a whenStartEnds call made from either then runs
    // at once instead of queueing behind a start that is over.
    m_isStartingRecording = false;
    // Taken first: a waiter may begin the next start, whose own waiters wait for that one.
    auto waiters = std::exchange(m_startWaiters, {});
    Q_EMIT isStartingRecordingChanged(false);
    // The loop walks the local list, so a waiter that registers another cannot disturb it. Each
    // gets the same failure, null for a start that succeeded.
    for (const auto& waiter : waiters) waiter(failure);
}

void MenuBarState::whenStartEnds(std::function<void(std::exception_ptr failure)> then) {
    // `then` is called without an emptiness test here and in endStartingRecording, so it must hold
    // a function.
    if (!m_isStartingRecording) return then(nullptr);
    m_startWaiters.push_back(std::move(then));
}

void MenuBarState::setHasConfirmedAgentRecordingConfiguration(bool value) {
    if (m_hasConfirmedAgentRecordingConfiguration == value) return;
    m_hasConfirmedAgentRecordingConfiguration = value;
    Q_EMIT hasConfirmedAgentRecordingConfigurationChanged(value);
}

void MenuBarState::setPendingProjectURLs(std::vector<std::filesystem::path> urls) {
    // The comparison includes order: the same paths in another sequence count as a change.
    if (m_pendingProjectURLs == urls) return;
    m_pendingProjectURLs = std::move(urls);
    Q_EMIT pendingProjectURLsChanged();
}

// Defined here although declared in the header, so only this file can instantiate it.
template <class Request, class Result, class Payload>
void MenuBarState::postPayloadRequest(VexelRequestName name, Payload payload,
                                      VexelRequestCompletion<Result> completion) {
    // Tested before the completion is moved into the request, so it is still there to be answered.
    if (!m_bus.isServed(name)) {
        failRequestAtOnce(completion, std::string(vexelUnservedRequestMessage));
        return;
    }
    m_bus.post(std::make_shared<Request>(std::move(payload), std::move(completion)));
}

void MenuBarState::requestCaptureSources(
    VexelRequestCompletion<VexelCaptureSourcesResult> completion) {
    // Dropped first, even if the request is then refused as unserved: asking for sources means the
    // configuration has to be confirmed again.
    setHasConfirmedAgentRecordingConfiguration(false);
    if (!m_bus.isServed(VexelRequestName::captureSources)) {
        failRequestAtOnce(completion, std::string(vexelUnservedRequestMessage));
        return;
    }
    m_bus.post(std::make_shared<VexelCaptureSourcesRequest>(std::move(completion)));
}

void MenuBarState::requestRecordingConfiguration(
    VexelRecordingConfigurationPayload payload,
    VexelRequestCompletion<VexelRecordingConfigurationResult> completion) {
    // A result confirms the settings whatever it says; an error leaves the flag alone.
    QPointer<MenuBarState> self(this);
    // Wraps the caller's completion, so it is never empty itself and the caller's must be tested
    // inside. The QPointer turns null if this object is gone by the time the answer comes; the
    // caller is answered all the same.
    auto confirming = [self, completion = std::move(completion)](
                          VexelRequestOutcome<VexelRecordingConfigurationResult> outcome) {
        // Set before the caller's completion runs, so that completion already sees the confirmed
        // flag. The outcome is read here because the next line moves it away.
        if (outcome.succeeded() && self) self->setHasConfirmedAgentRecordingConfiguration(true);
        if (completion) completion(std::move(outcome));
    };
    postPayloadRequest<VexelRecordingConfigurationRequest, VexelRecordingConfigurationResult>(
        VexelRequestName::configureRecording, std::move(payload),
        VexelRequestCompletion<VexelRecordingConfigurationResult>(std::move(confirming)));
}

void MenuBarState::requestStageWindow(VexelStageWindowPayload payload,
                                      VexelRequestCompletion<VexelStageWindowResult> completion) {
    // Pausing does not lift this: only m_isRecording counts, here and for the layout.
    if (m_isRecording) {
        failRequestAtOnce(completion, "Stage the target window before recording starts.");
        return;
    }
    postPayloadRequest<VexelStageWindowRequest, VexelStageWindowResult>(
        VexelRequestName::stageWindow, std::move(payload), std::move(completion));
}

void MenuBarState::requestStageLayout(VexelStageLayoutPayload payload,
                                      VexelRequestCompletion<VexelStageLayoutResult> completion) {
    if (m_isRecording) {
        failRequestAtOnce(completion, "Stage the window layout before recording starts.");
        return;
    }
    postPayloadRequest<VexelStageLayoutRequest, VexelStageLayoutResult>(
        VexelRequestName::stageLayout, std::move(payload), std::move(completion));
}

void MenuBarState::requestActivateWindow(
    VexelActivateWindowPayload payload,
    VexelRequestCompletion<VexelActivateWindowResult> completion) {
    // Refused only while a recording is running: both no recording and a paused one let it
    // through.
    if (m_isRecording && !m_isPaused) {
        failRequestAtOnce(completion,
                          "The active recording must be paused before activating another window.");
        return;
    }
    postPayloadRequest<VexelActivateWindowRequest, VexelActivateWindowResult>(
        VexelRequestName::activateWindow, std::move(payload), std::move(completion));
}

void MenuBarState::requestViewportBinding(
    VexelViewportBindingPayload payload,
    VexelRequestCompletion<VexelViewportBindingResult> completion) {
    // The reverse of the staging rule: a recording must exist, and a paused one will do. Beats
    // follow the same rule.
    if (!m_isRecording) {
        failRequestAtOnce(completion, "Vexelo is not recording.");
        return;
    }
    postPayloadRequest<VexelViewportBindingRequest, VexelViewportBindingResult>(
        VexelRequestName::bindViewport, std::move(payload), std::move(completion));
}

void MenuBarState::requestMarkBeat(VexelMarkBeatPayload payload,
                                   VexelRequestCompletion<VexelMarkBeatResult> completion) {
    if (!m_isRecording) {
        failRequestAtOnce(completion, "Vexelo is not recording.");
        return;
    }
    postPayloadRequest<VexelMarkBeatRequest, VexelMarkBeatResult>(
        VexelRequestName::markBeat, std::move(payload), std::move(completion));
}

void MenuBarState::requestInteraction(
    VexelAgentInteractionPayload payload,
    VexelRequestCompletion<VexelAgentInteractionResult> completion) {
    if (!m_isRecording) {
        // Not recording is no error for an interaction: the answer is a result holding false, with
        // no exception, and nothing is posted.
        if (completion) completion({VexelAgentInteractionResult{false, std::nullopt}, nullptr});
        return;
    }
    postPayloadRequest<VexelAgentInteractionRequest, VexelAgentInteractionResult>(
        VexelRequestName::recordInteraction, std::move(payload), std::move(completion));
}

void MenuBarState::requestAgentStop(VexelRequestCompletion<std::filesystem::path> completion) {
    // One stop at a time: the newcomer is refused and the completion already parked stays in
    // place.
    if (m_agentStopContinuation) {
        failRequestAtOnce(completion, "A Claude Code recording stop is already being processed.");
        return;
    }
    if (!m_bus.isServed(VexelRequestName::stopRecording)) {
        failRequestAtOnce(completion, std::string(vexelUnservedRequestMessage));
        return;
    }
    // Parked and announced before posting, so a stop finished during the post already finds its
    // completion. The post carries only the name.
    m_agentStopContinuation = std::move(completion);
    Q_EMIT agentStopContinuationChanged();
    m_bus.post(VexelRequestName::stopRecording);
}

void MenuBarState::completeAgentStop(const std::filesystem::path& packageURL) {
    // Taking it out first means a second completion or failure finds nothing and returns, and the
    // continuation may itself request a new stop.
    auto continuation = std::exchange(m_agentStopContinuation, nullptr);
    if (!continuation) return;
    Q_EMIT agentStopContinuationChanged();
    continuation({standardizedFileURL(packageURL), nullptr});
}

void MenuBarState::failAgentStop(std::exception_ptr error) {
    auto continuation = std::exchange(m_agentStopContinuation, nullptr);
    if (!continuation) return;
    Q_EMIT agentStopContinuationChanged();
    continuation({std::nullopt, std::move(error)});
}

void MenuBarState::openProject(const std::filesystem::path& url) {
    const std::filesystem::path standardized = standardizedFileURL(url);
    const bool alreadyPending =
        std::any_of(m_pendingProjectURLs.begin(), m_pendingProjectURLs.end(),
                    [&](const std::filesystem::path& pending) { return pending == standardized; });
    if (!alreadyPending) {
        // Edited as a copy because setPendingProjectURLs compares old with new; changing the
        // member in place would leave no difference and so no signal.
        auto urls = m_pendingProjectURLs;
        urls.push_back(standardized);
        setPendingProjectURLs(std::move(urls));
    }
    // Posted even when the path was already queued, so opening the same package twice asks twice
    // but lists it once.
    m_bus.postOpenProject(standardized);
}

void MenuBarState::removePendingProjectURL(const std::filesystem::path& url) {
    // Standardized as in openProject, so another spelling that standardizes alike still matches. A
    // path that is not queued leaves the list equal and emits nothing.
    const std::string path = standardizedFileURL(url).string();
    auto urls = m_pendingProjectURLs;
    std::erase_if(urls,
                  [&](const std::filesystem::path& pending) { return pending.string() == path; });
    setPendingProjectURLs(std::move(urls));
}

void MenuBarState::clearPendingProjectURLs() {
    // Goes through the setter, so clearing an already empty list stays silent.
    setPendingProjectURLs({});
}

}  // namespace vexelo
