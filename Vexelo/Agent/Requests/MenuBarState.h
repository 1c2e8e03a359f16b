#pragma once

// The application-wide recording state and the agent's side of the request bus. The recording
// window owns the capture engine; everything else reaches it through the bus, and reads from
// here the few facts it needs without the window. Main thread only.
//
// Each request method answers its completion exactly once: at once when a precondition fails
// (VexelAgentError::invalidRequest, nothing posted) or when no recording window listens for the
// request, else when the window resolves or rejects the request it was posted with.

#include <QObject>
#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

#include "Vexelo/Agent/Requests/VexelBusRequest.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"

namespace vexelo {

struct VexelActivateWindowPayload;
struct VexelActivateWindowResult;
struct VexelAgentInteractionPayload;
struct VexelAgentInteractionResult;
struct VexelCaptureSourcesResult;
struct VexelMarkBeatPayload;
struct VexelMarkBeatResult;
struct VexelRecordingConfigurationPayload;
struct VexelRecordingConfigurationResult;
struct VexelStageLayoutPayload;
struct VexelStageLayoutResult;
struct VexelStageWindowPayload;
struct VexelStageWindowResult;
struct VexelViewportBindingPayload;
struct VexelViewportBindingResult;

class MenuBarState : public QObject {
    Q_OBJECT
public:
    // The application's state, created on first use over the shared bus.
    static MenuBarState& shared();

    explicit MenuBarState(VexelRequestBus& bus, QObject* parent = nullptr);
    ~MenuBarState() override;

    VexelRequestBus& bus() const { return m_bus; }

    // Written only by the recording window (copies of its engine's state).
    bool isRecording() const { return m_isRecording; }
    void setIsRecording(bool value);
    bool isPaused() const { return m_isPaused; }
    void setIsPaused(bool value);
    bool canStartRecording() const { return m_canStartRecording; }
    void setCanStartRecording(bool value);

    // A start between its arrival at the recording window and its take's first frame, or its
    // giving up. Begun and ended only by the recording window.
    bool isStartingRecording() const { return m_isStartingRecording; }
    void beginStartingRecording();
    // `failure` says why the start gave up; none once its take records. The waiters then run.
    void endStartingRecording(std::exception_ptr failure);
    // Runs `then` once no start is under way, waiters in the order they came: at once (with no
    // failure) when none is, else as the start ends, with why it gave up.
    void whenStartEnds(std::function<void(std::exception_ptr failure)> then);

    bool hasAgentStopContinuation() const { return static_cast<bool>(m_agentStopContinuation); }

    bool hasConfirmedAgentRecordingConfiguration() const {
        return m_hasConfirmedAgentRecordingConfiguration;
    }
    void setHasConfirmedAgentRecordingConfiguration(bool value);

    const std::vector<std::filesystem::path>& pendingProjectURLs() const {
        return m_pendingProjectURLs;
    }
    void setPendingProjectURLs(std::vector<std::filesystem::path> urls);

    // The nine request methods.
    void requestCaptureSources(VexelRequestCompletion<VexelCaptureSourcesResult> completion);
    void requestRecordingConfiguration(
        VexelRecordingConfigurationPayload payload,
        VexelRequestCompletion<VexelRecordingConfigurationResult> completion);
    void requestStageWindow(VexelStageWindowPayload payload,
                            VexelRequestCompletion<VexelStageWindowResult> completion);
    void requestStageLayout(VexelStageLayoutPayload payload,
                            VexelRequestCompletion<VexelStageLayoutResult> completion);
    void requestActivateWindow(VexelActivateWindowPayload payload,
                               VexelRequestCompletion<VexelActivateWindowResult> completion);
    void requestViewportBinding(VexelViewportBindingPayload payload,
                                VexelRequestCompletion<VexelViewportBindingResult> completion);
    void requestMarkBeat(VexelMarkBeatPayload payload,
                         VexelRequestCompletion<VexelMarkBeatResult> completion);
    void requestInteraction(VexelAgentInteractionPayload payload,
                            VexelRequestCompletion<VexelAgentInteractionResult> completion);
    // Answers with the standardized package of the recording the window stopped next.
    void requestAgentStop(VexelRequestCompletion<std::filesystem::path> completion);

    // Resume a pending agent stop (nothing pending: nothing happens) and clear it.
    void completeAgentStop(const std::filesystem::path& packageURL);
    void failAgentStop(std::exception_ptr error);

    // Queues the package once by path and asks the recording window to open it.
    void openProject(const std::filesystem::path& url);
    void removePendingProjectURL(const std::filesystem::path& url);
    void clearPendingProjectURLs();

Q_SIGNALS:
    void isRecordingChanged(bool value);
    void isPausedChanged(bool value);
    void canStartRecordingChanged(bool value);
    void isStartingRecordingChanged(bool value);
    // Every set, pending or cleared.
    void agentStopContinuationChanged();
    void hasConfirmedAgentRecordingConfigurationChanged(bool value);
    void pendingProjectURLsChanged();

private:
    template <class Request, class Result, class Payload>
    void postPayloadRequest(VexelRequestName name, Payload payload,
                            VexelRequestCompletion<Result> completion);

    VexelRequestBus& m_bus;
    bool m_isRecording = false;
    bool m_isPaused = false;
    bool m_canStartRecording = false;
    bool m_isStartingRecording = false;
    std::vector<std::function<void(std::exception_ptr)>> m_startWaiters;
    VexelRequestCompletion<std::filesystem::path> m_agentStopContinuation;
    bool m_hasConfirmedAgentRecordingConfiguration = false;
    std::vector<std::filesystem::path> m_pendingProjectURLs;
};

}  // namespace vexelo
