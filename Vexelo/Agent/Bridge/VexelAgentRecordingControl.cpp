/*
 * Starts, pauses, resumes and stops recording by posting requests to the menu bar's bus, after
 * checking the state the menu bar reports. Pause and resume return as soon as the request is
 * posted. Start may first have to open the recording window and poll for it, and stop answers when
 * the outcome arrives, so both report through a completion.
 */
#include <QTimer>

#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"

namespace vexelo {
namespace {

// 60 waits of 50 ms give the window about 3 seconds to appear.
constexpr int recordingWindowPollMilliseconds = 50;
constexpr int recordingWindowMaxWaits = 60;

// Each timer shot checks once and then schedules the next, so the event loop stays free to open
// the window being waited for.
void pollForRecordingWindow(int waits, std::weak_ptr<bool> alive,
                            std::function<void(std::exception_ptr)> completion) {
    QTimer::singleShot(recordingWindowPollMilliseconds, [waits, alive, completion] {
        // The token expires with the manager. Polling then ends and the completion is never
        // called.
        if (alive.expired()) return;
        if (RecordingWindowRegistry::shared().window) return completion(nullptr);
        // waits starts at 0, so 59 marks the 60th and last check. The window is looked for first,
        // so one that appears just in time still counts.
        if (waits >= recordingWindowMaxWaits - 1)
            return completion(std::make_exception_ptr(VexelAgentError::invalidRequest(
                "Vexelo could not open the recording settings window.")));
        pollForRecordingWindow(waits + 1, alive, completion);
    });
}

// Falls back to the shared state, so callers always have one to work with.
MenuBarState& menuBarOf(MenuBarState* state) {
    return state ? *state : MenuBarState::shared();
}

}  // namespace

// With a window already there, the completion runs before this method returns; otherwise it runs
// later from the timer. Callers must cope with both.
void VexelAgentSessionManager::ensureRecordingWindow(
    std::function<void(std::exception_ptr)> completion) {
    if (RecordingWindowRegistry::shared().window) return completion(nullptr);
    // Set before the requests go out, so the intent is in place even if a handler runs at once.
    RecordingWindowLaunchCoordinator::shared().pending =
        RecordingWindowLaunchIntent::showRecordingSettings;
    MenuBarState& menuBar = menuBarOf(m_environment.menuBar);
    menuBar.bus().post(VexelRequestName::showRecordingSettings);
    menuBar.bus().post(VexelRequestName::openRecordingWindow);
    pollForRecordingWindow(0, m_lifetime, std::move(completion));
}

void VexelAgentSessionManager::requestStartRecording(
    VexelAgentCompletion<VexelRecordingCapabilityResult> completion) {
    MenuBarState& menuBar = menuBarOf(m_environment.menuBar);
    if (menuBar.isRecording())
        return completion(std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(
                                            "Vexelo is already recording.")));
    // Source and confirmation are checked after the window is there, not before, because the wait
    // may take seconds and the state can change meanwhile.
    ensureRecordingWindow([&menuBar, completion](std::exception_ptr error) {
        if (error) return completion(std::nullopt, error);
        if (!menuBar.canStartRecording())
            return completion(std::nullopt,
                              std::make_exception_ptr(VexelAgentError::invalidRequest(
                                  "No configured recording source is ready. Select a source "
                                  "and confirm recording settings.")));
        if (!menuBar.hasConfirmedAgentRecordingConfiguration())
            return completion(
                std::nullopt,
                std::make_exception_ptr(VexelAgentError::invalidRequest(
                    "Recording settings have not been confirmed for this Claude Code recording. "
                    "Call vexelo_list_capture_sources, show the current source and defaults to "
                    "the user, ask whether they want changes, then call "
                    "vexelo_configure_recording before starting.")));
        // A confirmation is good for one start. It is cleared before the request is posted, so the
        // next recording has to be configured again.
        menuBar.setHasConfirmedAgentRecordingConfiguration(false);
        RecordingWindowLaunchCoordinator::shared().pending =
            RecordingWindowLaunchIntent::startRecording;
        menuBar.bus().postStartRecording(true);
        // Says that the start was requested, not that recording has begun.
        completion(
            VexelRecordingCapabilityResult{
                true,
                "Recording start requested in agent-paced mode. Capture stays paused until "
                "vexelo_begin_window_action or vexelo_resume_recording resumes it; a direct "
                "browser action records only while it runs."},
            nullptr);
    });
}

// Errors are thrown here, as there is no completion to carry them. The result confirms the request
// only; the paused state is not awaited.
VexelRecordingCapabilityResult VexelAgentSessionManager::requestPauseRecording() {
    MenuBarState& menuBar = menuBarOf(m_environment.menuBar);
    if (!menuBar.isRecording())
        throw VexelAgentError::invalidRequest("Vexelo is not currently recording.");
    if (menuBar.isPaused())
        throw VexelAgentError::invalidRequest("Vexelo recording is already paused.");
    menuBar.bus().post(VexelRequestName::pauseRecording);
    return {true, "Recording pause requested."};
}

VexelRecordingCapabilityResult VexelAgentSessionManager::requestResumeRecording() {
    MenuBarState& menuBar = menuBarOf(m_environment.menuBar);
    if (!menuBar.isRecording())
        throw VexelAgentError::invalidRequest("Vexelo is not currently recording.");
    if (!menuBar.isPaused())
        throw VexelAgentError::invalidRequest("Vexelo recording is not paused.");
    menuBar.bus().post(VexelRequestName::resumeRecording);
    return {true, "Recording resume requested."};
}

void VexelAgentSessionManager::requestStopRecording(
    VexelAgentCompletion<VexelRecordingCompletionResult> completion) {
    MenuBarState& menuBar = menuBarOf(m_environment.menuBar);
    if (!menuBar.isRecording())
        return completion(std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(
                                            "Vexelo is not currently recording.")));
    // The answer waits for the stop to finish, since it has to name the finished recording's path.
    // The error is tested first because the result is read only when there is none.
    menuBar.requestAgentStop([completion](VexelRequestOutcome<std::filesystem::path> outcome) {
        if (outcome.error) return completion(std::nullopt, outcome.error);
        completion(
            VexelRecordingCompletionResult{
                true, "Recording finished and is ready for agent session processing.",
                standardizedFileURL(*outcome.result).string()},
            nullptr);
    });
}

}  // namespace vexelo
