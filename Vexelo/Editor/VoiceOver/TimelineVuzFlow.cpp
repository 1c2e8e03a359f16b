/*
 * Carries a take from setup to review through a chain of callbacks, with no blocking wait. The
 * phase and the reviewed take are written to the editor's state, the rest to m_session, and
 * changed() then tells the environment. Starting a take gives it a task number that the recorder's
 * answers and the countdown ticks compare with m_countdownTask, so cancelling means changing that
 * number. The out point watch has a number of its own. A stop runs through the recorder and the
 * movie reader and ends in finishStop() or failStop().
 */
#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "Vexelo/Capture/Devices/CameraSelection.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using PhaseKind = TimelineVuzPhase::Kind;

constexpr int countdownSeconds = 3;
// While a take records, the playhead is polled at this step, in seconds.
constexpr double watchInterval = 0.1;
// The take ends this many seconds early, so a playhead that halts just short of the out point
// still stops it. With an out point of 20 the stop comes from 19.99 on.
constexpr double outPointMargin = 0.01;
// Camera frames reach the preview at most this often.
constexpr double previewImageInterval = 1.0 / 12;

const char* const recorderNotReadyMessage = "The voice-over recorder was not ready.";
const char* const noCameraVideoMessage =
    "The selected camera did not produce video. Refresh sources or choose a different camera.";

std::vector<TimelineVuzDeviceOption> systemMicrophones() {
    std::vector<TimelineVuzDeviceOption> options;
    for (const MicrophoneDevice& device : availableMicrophoneDevices())
        options.push_back({device.uniqueID, device.localizedName});
    return options;
}

std::vector<TimelineVuzDeviceOption> systemCameras() {
    std::vector<TimelineVuzDeviceOption> options;
    for (const std::shared_ptr<CameraDevice>& device : availableCameraDevices())
        options.push_back({device->uniqueID(), device->localizedName()});
    return options;
}

// An empty duration marks the failure, with the reason in error. Standard exceptions are turned
// into that text here because the default loader calls this on its own thread, where an escaping
// exception would end the process.
VuzMovieFacts readMovieFacts(const std::filesystem::path& movie) {
    VuzMovieFacts facts;
    try {
        const MediaFileInfo info = probeMediaFile(movie);
        facts.hasVideo = !info.videoStreams.empty();
        if (info.duration && std::isfinite(*info.duration))
            facts.duration = *info.duration;
        else
            facts.error = "The recorded dub's length could not be read.";
    } catch (const std::exception& error) {
        facts.error = error.what();
    }
    return facts;
}

void loadMovieOffThread(const std::filesystem::path& movie,
                        std::function<void(VuzMovieFacts)> done) {
    // The path and the callback are captured by value, since the detached thread outlives this
    // call. The answer goes back through the capture main queue, because the flow may only be
    // touched on the main thread.
    std::thread([movie, done = std::move(done)] {
        VuzMovieFacts facts = readMovieFacts(movie);
        qtCaptureMainQueue().async([done, facts = std::move(facts)] { done(facts); });
    }).detach();
}

// The text an error is shown with; none without one.
std::optional<std::string> errorText(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    return exceptionText(error, "Voice-over recording failed.");
}

// The phases in which the recorder may be busy with a take. Setup and review are not among them.
bool isTakeInProgress(PhaseKind kind) {
    return kind == PhaseKind::starting || kind == PhaseKind::countdown ||
           kind == PhaseKind::recording;
}

}  // namespace

// The hooks filled in below are later called without a test, so they must not stay empty. The
// other hooks are optional and tested at their calls. m_handle holds a pointer to this flow, and
// callbacks keep a weak reference to it to learn whether the flow still exists.
TimelineVuzFlow::TimelineVuzFlow(TimelineEditorStore& store, TimelineEditorState& state,
                                 TimelineVuzFlowEnvironment environment)
    : m_store(store),
      m_state(state),
      m_env(std::move(environment)),
      m_handle(std::make_shared<TimelineVuzFlow*>(this)) {
    if (!m_env.microphones) m_env.microphones = systemMicrophones;
    if (!m_env.cameras) m_env.cameras = systemCameras;
    if (!m_env.loadMovie) m_env.loadMovie = loadMovieOffThread;
    if (!m_env.removeFile)
        m_env.removeFile = [](const std::filesystem::path& file) {
            // The overload with an error code is used so that a file that cannot be deleted raises
            // no exception.
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        };
    if (!m_env.makeUuid) m_env.makeUuid = [] { return Uuid::random(); };
}

// The handle is cleared before anything else, so an answer that cancel() sets off below already
// finds no flow. The phase and the take are read from the editor's state, which therefore must
// still exist here.
TimelineVuzFlow::~TimelineVuzFlow() {
    *m_handle = nullptr;
    if (!m_env.recorder) return;
    // Callbacks that still come find no flow.
    m_env.recorder->onLevelChange = nullptr;
    m_env.recorder->onStatusChange = nullptr;
    m_env.recorder->onPreviewImage = nullptr;
    if (isTakeInProgress(phase().kind)) m_env.recorder->cancel();
    if (phase().isReview() && reviewTake()) m_env.removeFile(reviewTake()->url);
}

const TimelineVuzPhase& TimelineVuzFlow::phase() const {
    return m_state.vuzPhase;
}

const std::optional<TimelineVuzReviewTake>& TimelineVuzFlow::reviewTake() const {
    return m_state.vuzReviewTake;
}

const TimelineProject& TimelineVuzFlow::project() const {
    return m_store.project();
}

void TimelineVuzFlow::changed(TimelineVuzChange change) {
    if (m_env.changed) m_env.changed(change);
}

// Stores the phase without announcing it. Callers finish their other writes and then call
// changed(), so a listener does not see a half-updated flow.
void TimelineVuzFlow::setPhase(TimelineVuzPhase next) {
    m_state.vuzPhase = next;
}

// The steps passed in capture a bare this, which is valid only while the flow lives. The wrapper
// checks the handle first and drops the step if the flow is gone.
std::function<void()> TimelineVuzFlow::guarded(std::function<void()> fire) {
    return [handle = std::weak_ptr<TimelineVuzFlow*>(m_handle), fire = std::move(fire)] {
        const auto alive = handle.lock();
        if (alive && *alive) fire();
    };
}

// Without a scheduler the step is dropped, so a countdown stays at its first number and the out
// point is not watched.
void TimelineVuzFlow::after(double seconds, std::function<void()> fire) {
    if (m_env.schedule) m_env.schedule(seconds, guarded(std::move(fire)));
}

void TimelineVuzFlow::handleVuzRecordButton() {
    switch (phase().kind) {
        case PhaseKind::idle:
        case PhaseKind::setup:
            return openVuzSetup();
        case PhaseKind::countdown:
        case PhaseKind::starting:
            return cancelVuzRecording();
        case PhaseKind::recording:
            return stopVuzRecording();
        // The take must be kept, discarded or redone first. Opening the setup here would clear it
        // from the state and leave its movie on disk.
        case PhaseKind::review:
            return;
    }
}

bool TimelineVuzFlow::isVuzSetupPresented() const {
    return phase().kind == PhaseKind::setup;
}

void TimelineVuzFlow::setVuzSetupPresented(bool presented) {
    if (presented) return openVuzSetup();
    // A dismissal can also arrive after the take has started. Only the setup phase is reset then,
    // so closing the popover does not end a running take.
    if (phase().kind != PhaseKind::setup) return;
    setPhase({});
    changed();
}

// Clears what an earlier take left behind: its prepared paths, its error and its review entry. The
// chosen mode and devices are kept as far as the refreshed lists allow.
void TimelineVuzFlow::openVuzSetup() {
    refreshVuzDevices();
    installVuzCallbacks();
    if (m_env.pausePlayback) m_env.pausePlayback();
    resetPreparedVuz();
    setPhase({PhaseKind::setup});
    m_session.vuzErrorMessage.reset();
    m_state.vuzReviewTake.reset();
    changed();
}

void TimelineVuzFlow::vuzSetupDidAppear() {
    refreshVuzDevices();
    installVuzCallbacks();
    changed();
}

void TimelineVuzFlow::refreshVuzDevices() {
    m_session.vuzAudioDeviceOptions = m_env.microphones();
    m_session.vuzCameraDeviceOptions = m_env.cameras();
    // The lists must be fetched before this, because a chosen device that is no longer listed
    // falls back to none.
    m_session.vuzAudioDeviceID =
        keptVuzDeviceID(m_session.vuzAudioDeviceID, m_session.vuzAudioDeviceOptions);
    m_session.vuzCameraDeviceID =
        keptVuzDeviceID(m_session.vuzCameraDeviceID, m_session.vuzCameraDeviceOptions);
    // A machine without a camera records the voice alone.
    if (m_session.vuzCameraDeviceOptions.empty() &&
        m_session.vuzMode == VuzCaptureMode::audioAndWebcam)
        m_session.vuzMode = VuzCaptureMode::audioOnly;
}

void TimelineVuzFlow::selectVuzMode(TimelineVuzModeOption option) {
    // The mode is fixed once a take starts, since finishStop() reads it to decide whether the
    // movie must contain video.
    if (phase().kind != PhaseKind::setup && phase().kind != PhaseKind::idle) return;
    const VuzCaptureMode mode = vuzCaptureMode(option);
    if (mode == m_session.vuzMode) return;
    m_session.vuzMode = mode;
    m_session.vuzErrorMessage.reset();
    m_session.vuzPreviewImage.reset();
    // This may turn the mode back to audio only when no camera is listed, so changed() comes after
    // it.
    if (mode == VuzCaptureMode::audioAndWebcam) refreshVuzDevices();
    changed();
}

void TimelineVuzFlow::setAudioDeviceID(std::optional<std::string> id) {
    m_session.vuzAudioDeviceID = std::move(id);
    changed();
}

void TimelineVuzFlow::setCameraDeviceID(std::optional<std::string> id) {
    m_session.vuzCameraDeviceID = std::move(id);
    changed();
}

void TimelineVuzFlow::addVoiceoverFromLane() {
    // Set before the setup opens, because the device refresh in there may have to fall back to
    // audio only.
    m_session.vuzMode = VuzCaptureMode::audioAndWebcam;
    openVuzSetup();
}

// Assigning replaces the earlier handlers, so installing them again for the popover and for a new
// take does not stack them. They look the flow up through the weak handle instead of capturing
// this.
void TimelineVuzFlow::installVuzCallbacks() {
    if (!m_env.recorder) return;
    const std::weak_ptr<TimelineVuzFlow*> handle = m_handle;
    const auto flowOf = [handle]() -> TimelineVuzFlow* {
        const auto alive = handle.lock();
        return alive ? *alive : nullptr;
    };
    VuzCaptureController& recorder = *m_env.recorder;
    recorder.onLevelChange = [flowOf](float level) {
        if (TimelineVuzFlow* flow = flowOf()) {
            flow->m_session.vuzLevel = level;
            flow->changed(TimelineVuzChange::level);
        }
    };
    recorder.onStatusChange = [flowOf](const VuzCaptureStatus& status) {
        // Only a failure is taken from the status. It sets the message and leaves the phase as it
        // is.
        const auto* failed = std::get_if<VuzCaptureStatus::Failed>(&status.value);
        TimelineVuzFlow* flow = flowOf();
        if (!failed || !flow) return;
        flow->m_session.vuzErrorMessage = failed->message;
        flow->changed();
    };
    recorder.onPreviewImage = [flowOf](const VuzPreviewImage& image) {
        TimelineVuzFlow* flow = flowOf();
        if (!flow || !flow->m_env.mediaClock) return;
        const double now = flow->m_env.mediaClock();
        // Dropped frames do not move the timestamp. After a frame shown at 10.00, one at 10.05 is
        // dropped and one at 10.09 is shown, as the interval is about 0.083 seconds.
        if (now - flow->m_session.lastVuzPreviewImageUpdateAt < previewImageInterval) return;
        flow->m_session.lastVuzPreviewImageUpdateAt = now;
        flow->m_session.vuzPreviewImage = image;
        flow->changed(TimelineVuzChange::previewImage);
    };
}

// The source start is cleared together with the paths, so a new take cannot inherit the offset of
// the one before.
void TimelineVuzFlow::resetPreparedVuz() {
    m_session.vuzPreparedOutputURL.reset();
    m_session.vuzPreparedRelativePath.reset();
    m_session.vuzReviewSourceStart = 0;
}

void TimelineVuzFlow::startVuzRecording() {
    installVuzCallbacks();
    // Counting starts at 1, which leaves 0 free to mean no task. Storing the new number makes late
    // answers and ticks of an earlier countdown stale.
    const Task task = ++m_lastTask;
    m_countdownTask = task;
    setPhase({PhaseKind::starting});
    changed();
    prepareVuzRecording(task);
}

void TimelineVuzFlow::failCountdown(Task task, const std::string& message) {
    // A stale failure must not push a newer take back to the setup or show its message there.
    if (isCancelled(task)) return;
    m_countdownTask = 0;
    m_session.vuzErrorMessage = message;
    setPhase({PhaseKind::setup});
    changed();
}

void TimelineVuzFlow::prepareVuzRecording(Task task) {
    if (m_env.pausePlayback) m_env.pausePlayback();
    resetPreparedVuz();
    // The take needs both forms of the path: the recorder writes to the absolute one, and the
    // project's edit stores the one relative to the package. The random UUID keeps takes from
    // sharing a file.
    const std::string relative = "assets/vuz-" + m_env.makeUuid().uuidString() + ".mov";
    const std::filesystem::path output = m_store.project().packageURL / relative;
    if (!m_env.recorder) return failCountdown(task, recorderNotReadyMessage);
    // A cancelled take whose recorder answers later must leave nothing running, unless a new
    // take has begun on the recorder since.
    const auto abandoned = [this] {
        // If take 4 is cancelled and take 5 starts, m_countdownTask is 5 and a late answer to 4
        // leaves the recorder alone. The phase test covers take 5 once it records, when
        // m_countdownTask is 0 again.
        if (m_countdownTask == 0 && !isTakeInProgress(phase().kind)) m_env.recorder->cancel();
    };
    m_env.recorder->prepare(
        m_session.vuzMode, output, m_session.vuzAudioDeviceID, m_session.vuzCameraDeviceID,
        [this, task, output, relative, abandoned,
         handle = std::weak_ptr<TimelineVuzFlow*>(m_handle)](std::exception_ptr failure) {
            const std::optional<std::string> error = errorText(failure);
            const auto alive = handle.lock();
            if (!alive || !*alive) return;
            // The handle has to be checked before this, since isCancelled() reads the flow. A
            // cancelled take's error is dropped without a message.
            if (isCancelled(task)) return error ? void() : abandoned();
            if (error) return failCountdown(task, *error);
            m_env.recorder->beginPreparedRecording(
                [this, task, output, relative, abandoned, handle](std::exception_ptr failure) {
                    const std::optional<std::string> error = errorText(failure);
                    const auto alive = handle.lock();
                    if (!alive || !*alive) return;
                    if (isCancelled(task)) return error ? void() : abandoned();
                    if (error) return failCountdown(task, *error);
                    m_session.vuzPreparedOutputURL = output;
                    m_session.vuzPreparedRelativePath = relative;
                    countDown(task, countdownSeconds);
                });
        });
}

// Shows one number and schedules the next: 3 at once, 2 after one second, 1 after two, and the
// take begins after three. A cancelled countdown ends at its next tick, which schedules nothing
// more.
void TimelineVuzFlow::countDown(Task task, int secondsLeft) {
    setPhase({PhaseKind::countdown, secondsLeft});
    changed();
    after(1.0, [this, task, secondsLeft] {
        if (isCancelled(task)) return;
        if (secondsLeft > 1) return countDown(task, secondsLeft - 1);
        beginVuzTake(task);
    });
}

void TimelineVuzFlow::beginVuzTake(Task task) {
    // The recorder has been running since before the countdown, so this confirms that it still is
    // before the timeline plays.
    if (!m_env.recorder->isMovieOutputRecording())
        return failCountdown(task, recorderNotReadyMessage);
    m_env.recorder->currentRecordedDuration(
        [this, task, handle = std::weak_ptr<TimelineVuzFlow*>(m_handle)](double written) {
            const auto alive = handle.lock();
            if (!alive || !*alive || isCancelled(task)) return;
            m_countdownTask = 0;
            // The movie already holds the countdown, so its length so far becomes the offset at
            // which the narration starts.
            m_session.vuzReviewSourceStart = written;
            // Read before playback starts and moves the playhead, as the take is placed on the
            // timeline at this time.
            m_session.vuzStartPlayhead = m_store.project().playhead;
            if (m_env.startPlayback) m_env.startPlayback();
            // The phase must be set before the watch starts, because watchVuzRecording() returns
            // at once in any other phase.
            setPhase({PhaseKind::recording});
            m_recordingTask = ++m_lastTask;
            changed();
            watchVuzRecording(m_recordingTask);
        });
}

void TimelineVuzFlow::watchVuzRecording(Task task) {
    // A stale tick returns without scheduling another, which ends the old chain.
    if (task != m_recordingTask || phase().kind != PhaseKind::recording) return;
    const TimelineProject& project = m_store.project();
    if (project.playhead >= project.outPoint - outPointMargin) {
        m_recordingTask = 0;
        return stopVuzRecording();
    }
    after(watchInterval, [this, task] { watchVuzRecording(task); });
}

void TimelineVuzFlow::stopVuzRecording() {
    if (phase().kind != PhaseKind::recording || m_isStopping) return;
    m_isStopping = true;
    // Captured now because the recorder and the movie reader answer later, and a playhead moved in
    // the meantime must not change the take's length.
    const double stopPlayhead = m_store.project().playhead;
    if (m_env.pausePlayback) m_env.pausePlayback();
    m_env.recorder->stop([this, stopPlayhead, handle = std::weak_ptr<TimelineVuzFlow*>(m_handle)](
                             const std::filesystem::path& movie, std::exception_ptr failure) {
        const auto alive = handle.lock();
        if (!alive || !*alive) return;
        if (const std::optional<std::string> error = errorText(failure)) return failStop(*error);
        m_env.loadMovie(movie, [this, stopPlayhead, movie, handle](VuzMovieFacts facts) {
            const auto alive = handle.lock();
            if (!alive || !*alive) return;
            // An empty duration is the sign of failure, and finishStop() relies on it being set.
            if (!facts.duration) return failStop(facts.error);
            finishStop(stopPlayhead, movie, facts);
        });
    });
}

void TimelineVuzFlow::failStop(const std::string& message) {
    // Cleared here and in finishStop(), or the next take could not be stopped.
    m_isStopping = false;
    m_recordingTask = 0;
    m_session.vuzErrorMessage = message;
    setPhase({PhaseKind::setup});
    changed();
}

void TimelineVuzFlow::finishStop(double stopPlayhead, const std::filesystem::path& movie,
                                 const VuzMovieFacts& facts) {
    m_isStopping = false;
    m_recordingTask = 0;
    const bool camera = m_session.vuzMode == VuzCaptureMode::audioAndWebcam;
    const bool hasVideo = camera && facts.hasVideo;
    // A camera take without video is rejected as a whole, even if its sound was recorded, and its
    // movie is removed. In audio only mode a video stream is ignored.
    if (camera && !hasVideo) {
        m_session.vuzErrorMessage = noCameraVideoMessage;
        setPhase({PhaseKind::setup});
        m_env.removeFile(movie);
        resetPreparedVuz();
        changed();
        return;
    }
    const double length = std::max(0.0, *facts.duration);
    TimelineVuzReviewTake take;
    // The take lasts as long as the timeline played, limited by what the movie holds after the
    // countdown. With a movie of 13.4 seconds, an offset of 3.2 and a playhead that ran from 5 to
    // 15, the movie has 10.2 left and the duration is 10. With a movie of 12 seconds it would be
    // 8.8.
    take.sourceStart = std::min(length, std::max(0.0, m_session.vuzReviewSourceStart));
    take.duration =
        std::max(0.0, std::min(std::max(0.0, length - take.sourceStart),
                               std::max(0.0, stopPlayhead - m_session.vuzStartPlayhead)));
    take.mediaRelativePath = m_session.vuzPreparedRelativePath
                                 ? *m_session.vuzPreparedRelativePath
                                 : packageRelativePath(movie, m_store.project().packageURL);
    take.start = m_session.vuzStartPlayhead;
    take.includesWebcam = hasVideo;
    take.audioClipID = m_env.makeUuid();
    if (hasVideo) take.webcamClipID = m_env.makeUuid();
    take.url = movie;

    m_state.vuzReviewTake = take;
    // Must follow the copying above, since it clears the path and the offset the take was built
    // from.
    resetPreparedVuz();
    setPhase({PhaseKind::review});
    // The playhead goes back to the take's start, so the review begins where the narration does.
    m_store.apply(TimelineEditOperation::SetPlayhead{m_session.vuzStartPlayhead});
    // After the playhead's edit, whose revision has the picture-in-picture follow the tracks.
    if (hasVideo && m_env.setShowWebcamPip) m_env.setShowWebcamPip(true);
    if (m_env.seekPlayers) m_env.seekPlayers(m_session.vuzStartPlayhead, false);
    changed();
}

void TimelineVuzFlow::cancelVuzRecording() {
    // Both numbers are cleared before the recorder is told, so an answer it gives during cancel()
    // is already stale.
    m_countdownTask = 0;
    m_recordingTask = 0;
    if (m_env.recorder) m_env.recorder->cancel();
    if (m_env.pausePlayback) m_env.pausePlayback();
    m_state.vuzReviewTake.reset();
    m_session.vuzPreviewImage.reset();
    resetPreparedVuz();
    setPhase({});
    changed();
}

void TimelineVuzFlow::discardVuzTake() {
    if (m_env.pausePlayback) m_env.pausePlayback();
    // The movie is removed while the state still holds its path; the next line clears it.
    if (reviewTake()) m_env.removeFile(reviewTake()->url);
    m_state.vuzReviewTake.reset();
    m_session.vuzPreviewImage.reset();
    resetPreparedVuz();
    setPhase({});
    changed();
}

void TimelineVuzFlow::redoVuzTake() {
    if (m_env.pausePlayback) m_env.pausePlayback();
    if (const std::optional<TimelineVuzReviewTake> take = reviewTake()) {
        // Moved back before recording starts again, because beginVuzTake() takes the start from
        // the playhead. The new take thus lands where the old one did.
        m_store.apply(TimelineEditOperation::SetPlayhead{take->start});
        if (m_env.seekPlayers) m_env.seekPlayers(take->start, false);
        m_env.removeFile(take->url);
    }
    m_state.vuzReviewTake.reset();
    changed();
    startVuzRecording();
}

void TimelineVuzFlow::keepVuzTake() {
    if (!reviewTake()) return;
    const TimelineVuzReviewTake take = *reviewTake();
    if (m_env.pausePlayback) m_env.pausePlayback();
    TimelineVuzTake kept;
    kept.mediaRelativePath = take.mediaRelativePath;
    kept.start = take.start;
    kept.duration = take.duration;
    kept.includesWebcam = take.includesWebcam;
    kept.sourceStart = take.sourceStart;
    kept.latencyOffset = 0;
    // The edit comes before the webcam sync and the waveform load, so both run on a project that
    // contains the take.
    m_store.apply(TimelineEditOperation::AddVuzTake{kept});
    if (take.includesWebcam) {
        if (m_env.setShowWebcamPip) m_env.setShowWebcamPip(true);
        if (m_env.syncWebcamPlayer) m_env.syncWebcamPlayer();
    }
    if (m_env.seekPlayers) m_env.seekPlayers(take.start, false);
    if (m_env.loadAudioWaveforms) m_env.loadAudioWaveforms("vuz-commit");
    // The entry is cleared but the movie stays on disk, as the project now refers to it by its
    // relative path.
    m_state.vuzReviewTake.reset();
    m_session.vuzPreviewImage.reset();
    setPhase({});
    changed();
}

// The starting phase does not count, and without a first frame there would be nothing to draw.
bool TimelineVuzFlow::isLiveVuzCameraVisible() const {
    const PhaseKind kind = phase().kind;
    return (kind == PhaseKind::countdown || kind == PhaseKind::recording) &&
           m_session.vuzMode == VuzCaptureMode::audioAndWebcam &&
           m_session.vuzPreviewImage.has_value();
}

}  // namespace vexelo
