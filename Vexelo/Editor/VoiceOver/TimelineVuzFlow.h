#pragma once

// The editor's voice-over flow as a state machine: open the setup, prepare the recorder (it
// writes from before the countdown), count down 3-2-1, play the timeline while the user
// narrates, stop by hand or at the out point, then discard, redo or keep the take. Keeping it is
// one edit; until then the take lives only here and in its movie inside the package. Main thread
// only; the recorder, the timer, the clock, the movie reader and the editor's playback come from
// the environment, so the flow runs headless.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Devices/VuzCaptureController.h"
#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;
struct TimelineProject;

// The voice-over's session state beside the phase and the take under review (which the
// editor's state holds, for playback reads them). Everything here lives as long as the editor.
struct TimelineVuzSession {
    VuzCaptureMode vuzMode = VuzCaptureMode::audioAndWebcam;
    // None: the system's default device.
    std::optional<std::string> vuzAudioDeviceID;
    std::optional<std::string> vuzCameraDeviceID;
    std::vector<TimelineVuzDeviceOption> vuzAudioDeviceOptions;
    std::vector<TimelineVuzDeviceOption> vuzCameraDeviceOptions;
    float vuzLevel = 0;
    double vuzStartPlayhead = 0;
    // The movie the recorder writes, once it has begun, and its path in the package.
    std::optional<std::filesystem::path> vuzPreparedOutputURL;
    std::optional<std::string> vuzPreparedRelativePath;
    // What was written when the countdown ended: skipped in the movie.
    double vuzReviewSourceStart = 0;
    std::optional<VuzPreviewImage> vuzPreviewImage;
    double lastVuzPreviewImageUpdateAt = 0;
    std::optional<std::string> vuzErrorMessage;
};

// What a stopped take's movie holds.
struct VuzMovieFacts {
    // The length, or the text of why it could not be read.
    std::optional<double> duration;
    std::string error;
    bool hasVideo = false;
};

enum class TimelineVuzChange {
    // The phase, the take, a message, the devices or the mode.
    state,
    level,
    previewImage,
};

struct TimelineVuzFlowEnvironment {
    std::shared_ptr<VuzCaptureController> recorder;
    // The devices the pickers offer; the system's when unset.
    std::function<std::vector<TimelineVuzDeviceOption>()> microphones;
    std::function<std::vector<TimelineVuzDeviceOption>()> cameras;
    // Runs `fire` on the main thread after `seconds`.
    std::function<void(double seconds, std::function<void()> fire)> schedule;
    // Seconds of a monotonic clock.
    std::function<double()> mediaClock;
    // Reads a movie off the main thread and answers on it; the platform's reader when unset.
    std::function<void(const std::filesystem::path&, std::function<void(VuzMovieFacts)>)> loadMovie;
    // Failures are ignored; std::filesystem::remove when unset.
    std::function<void(const std::filesystem::path&)> removeFile;
    std::function<Uuid()> makeUuid;

    // The editor's playback.
    std::function<void()> pausePlayback;
    // With the playback tolerances when `playing`, else the paused ones.
    std::function<void(double time, bool playing)> seekPlayers;
    // Plays from the playhead on a clock started now.
    std::function<void()> startPlayback;
    std::function<void(bool shown)> setShowWebcamPip;
    std::function<void()> syncWebcamPlayer;
    std::function<void(const std::string& reason)> loadAudioWaveforms;
    // After the flow changed its state or the editor's.
    std::function<void(TimelineVuzChange)> changed;
};

class TimelineVuzFlow {
public:
    // The store and the state must outlive the flow.
    TimelineVuzFlow(TimelineEditorStore& store, TimelineEditorState& state,
                    TimelineVuzFlowEnvironment environment);
    // Stops a take still being made and removes its movie, and the movie of a take left
    // unreviewed: neither is part of the project.
    ~TimelineVuzFlow();
    TimelineVuzFlow(const TimelineVuzFlow&) = delete;
    TimelineVuzFlow& operator=(const TimelineVuzFlow&) = delete;

    const TimelineVuzSession& session() const { return m_session; }
    const TimelineVuzPhase& phase() const;
    const std::optional<TimelineVuzReviewTake>& reviewTake() const;
    const TimelineProject& project() const;

    // The record button of the transport row.
    void handleVuzRecordButton();
    // Whether the setup popover shows; false is its dismissal.
    bool isVuzSetupPresented() const;
    void setVuzSetupPresented(bool presented);
    void openVuzSetup();
    // The popover's appearance: fresh device lists and the recorder's callbacks.
    void vuzSetupDidAppear();
    void refreshVuzDevices();
    void selectVuzMode(TimelineVuzModeOption option);
    void setAudioDeviceID(std::optional<std::string> id);
    void setCameraDeviceID(std::optional<std::string> id);
    // The lanes' button: the camera mode, then the setup.
    void addVoiceoverFromLane();
    // "Start Recording", also used by Redo.
    void startVuzRecording();
    void cancelVuzRecording();
    void stopVuzRecording();
    void discardVuzTake();
    void redoVuzTake();
    void keepVuzTake();

    // While a camera take counts down or records and a frame has come.
    bool isLiveVuzCameraVisible() const;

private:
    using Task = std::uint64_t;
    void installVuzCallbacks();
    void resetPreparedVuz();
    void setPhase(TimelineVuzPhase phase);
    void changed(TimelineVuzChange change = TimelineVuzChange::state);
    bool isCancelled(Task task) const { return task != m_countdownTask; }
    void failCountdown(Task task, const std::string& message);
    void prepareVuzRecording(Task task);
    void countDown(Task task, int secondsLeft);
    void beginVuzTake(Task task);
    void watchVuzRecording(Task task);
    void finishStop(double stopPlayhead, const std::filesystem::path& movie,
                    const VuzMovieFacts& facts);
    void failStop(const std::string& message);
    // Schedules `fire` unless the flow has gone by then.
    void after(double seconds, std::function<void()> fire);
    std::function<void()> guarded(std::function<void()> fire);

    TimelineEditorStore& m_store;
    TimelineEditorState& m_state;
    TimelineVuzFlowEnvironment m_env;
    TimelineVuzSession m_session;
    // The running countdown and recording watch; 0 when none. A new one cancels the old.
    Task m_countdownTask = 0;
    Task m_recordingTask = 0;
    Task m_lastTask = 0;
    // One recording yields one take: a second stop while one finishes is ignored.
    bool m_isStopping = false;
    std::shared_ptr<TimelineVuzFlow*> m_handle;
};

}  // namespace vexelo
