// Starting and stopping a recording: the stream, the writers, the trackers, the editor and
// browser collection and the camera, and at the stop the documents and the capture summary.

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Engine/StreamHandler.h"
#include "Vexelo/Capture/Engine/WebcamMovieWriter.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/ScrollTracker.h"
#include "Vexelo/Capture/Sources/PermissionPlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

namespace {

// Passed to scheduleTimer when the stream has started, so tickDuration refreshes recordingDuration
// about ten times a second.
constexpr double durationTickInterval = 0.1;
// Reaching this limit does not fail the stop: stopCaptureStream logs the timeout and goes on to
// finish the movies.
constexpr double streamStopLimitSeconds = 4.0;
// Unlike the stream's limit, running into this one loses the camera movie for the take:
// finishWebcamMovie then treats it as absent and reports webcamFinishTimedOut unless an earlier
// failure stands.
constexpr double webcamFinishLimitSeconds = 8.0;
constexpr const char* webcamMovieFileName = "webcam.mov";

// A new package's camera movie is "webcam.mov" at its top; a segment recorded into an open
// project gets its own beside the segment's movie, so no earlier camera movie is replaced.
std::filesystem::path webcamMovieURL(const std::filesystem::path& outputURL, bool isSegment) {
    // Only the last extension is dropped, so "clips/take.2.mov" gives "clips/take.2-webcam.mov" in
    // the same folder.
    if (isSegment) {
        std::filesystem::path url = outputURL;
        url.replace_filename(outputURL.stem().string() + "-webcam.mov");
        return url;
    }
    return recordingPackageURL(outputURL) / webcamMovieFileName;
}

std::exception_ptr captureFailure(CaptureError error) {
    return std::make_exception_ptr(std::move(error));
}

// What the frame telemetry remembers of the frames before: every start and stop forgets it.
void forgetSampledTelemetry(CaptureEngine& e) {
    // An empty optional or a time of -1 means there is no earlier sample to compare with. Without
    // this, the first sample of a take could be judged against the last one of the take before.
    e.lastRecordedWebcamVisible.set(std::nullopt);
    e.lastRecordedWebcamFullFrame.set(std::nullopt);
    e.lastRecordedWebcamStyle.set(std::nullopt);
    e.lastContextSampleTime.set(-1);
    e.lastRecordedContext.set(std::nullopt);
    e.lastRecordedIDESemanticFingerprint.set(std::nullopt);
    e.lastRecordedIDESemanticZoomTime.set(-1);
    e.lastCursorTelemetrySampleTime.set(-1);
}

}  // namespace

// Checks the request, takes hold of the package, and leaves the real work to beginRecording once
// the setup preview has stopped. The result arrives through completion, so returning from this
// call does not mean that recording runs.
void CaptureEngine::startRecording(const CaptureContentFilter& filter, RecordingConfig config,
                                   std::filesystem::path outputURL,
                                   std::optional<std::filesystem::path> sidecarURL,
                                   std::optional<std::string> sidecarRecordingRelativePath,
                                   CaptureSourceRect sourceFrame, std::string sourceTitle,
                                   CaptureSourceType sourceType, CaptureCompletion completion) {
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // Moves completion out of the parameters, so it can be used once at most, which is why its
    // call sites return at once. The error is delivered through the main queue, never from inside
    // this call.
    auto refuse = [&](CaptureError error) {
        mainQueue.async([completion = std::move(completion), error = captureFailure(error)] {
            completion(error);
        });
    };
    // The three flags cover one take from end to end: m_starting until the stream has answered,
    // isRecording while it runs, and m_stopping from the stop request until its documents are
    // written. Dropping one would let two takes share the same writers and trackers.
    if (isRecording() || m_starting || m_stopping) return refuse(CaptureError::alreadyRecording());
    if (config.frameRate <= 0) return refuse(CaptureError::invalidFrameRate());
    // The writer never replaces a movie and would refuse this one only at its first frame,
    // when the take is already under way.
    std::error_code noFile;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // something in the way. With the error_code form a failed lookup does not throw here.
    if (std::filesystem::exists(std::filesystem::symlink_status(outputURL, noFile)))
        return refuse(CaptureError::writerStartFailed(existingMovieFileReason(outputURL)));
    // A take of its own package holds it before its first frame: nobody else rewrites its movie
    // or takes it for one that was never stopped meanwhile. A segment adds to a project that
    // is opened as it is.
    const std::filesystem::path package = recordingPackageURL(outputURL.lexically_normal());
    // A sidecar path is what marks a segment, so a segment never takes the lock. The output path
    // was normalized before the package was derived from it, so "a/./b/../x" and "a/x" lead to the
    // same one.
    if (!sidecarURL && isRecordingPackageURL(package)) {
        try {
            std::filesystem::create_directories(package);
            // acquire reports failure by throwing, which turns into a refusal. It comes before
            // m_starting is set, so that refusal has no flag to undo. m_takePackage remembers
            // where the package was, for followTakePackage to compare with later.
            m_takeLock = RecordingTakeLock::acquire(package);
            m_takePackage = m_takeLock->package();
        } catch (const std::exception& error) {
            return refuse(CaptureError::writerStartFailed(error.what()));
        }
    }
    // Set before the preview is asked to stop, because that answer may come later and a second
    // start in between must be refused.
    m_starting = true;

    // Owns its copies of the arguments because the caller's are gone when the preview's answer
    // arrives. It moves them on into beginRecording, so it can run only once.
    auto proceed = [this, filter, config = std::move(config), outputURL = std::move(outputURL),
                    sidecarURL = std::move(sidecarURL),
                    relativePath = std::move(sidecarRecordingRelativePath), sourceFrame,
                    sourceTitle = std::move(sourceTitle), sourceType,
                    completion = std::move(completion)](std::exception_ptr) mutable {
        beginRecording(filter, std::move(config), std::move(outputURL), std::move(sidecarURL),
                       std::move(relativePath), sourceFrame, std::move(sourceTitle), sourceType,
                       std::move(completion));
    };
    // A preview that cannot be stopped cleanly does not hold the recording back.
    stopSetupPreview(
        true, [weak = weakSelf(), proceed = std::move(proceed)](std::exception_ptr error) mutable {
            // proceed holds a plain this pointer, so the engine must be proved alive before it is
            // called.
            if (weak.lock()) proceed(error);
        });
}

// Expects m_starting to be set and the preview to be stopped. It publishes the take's settings,
// builds the writer and the stream, starts the trackers, clears the last take's counters, and
// starts the stream last. Failures before startCapture answer completion here; a failure of
// startCapture itself goes through failStartedRecording.
void CaptureEngine::beginRecording(const CaptureContentFilter& filter, RecordingConfig config,
                                   std::filesystem::path outputURL,
                                   std::optional<std::filesystem::path> sidecarURL,
                                   std::optional<std::string> sidecarRecordingRelativePath,
                                   CaptureSourceRect sourceFrame, std::string sourceTitle,
                                   CaptureSourceType sourceType, CaptureCompletion completion) {
    recordingError.set(std::nullopt);
    // Missing access does not refuse the recording. The answer is kept twice, so the value at the
    // start remains even if the live one changes later.
    const bool keyboardAccess = listenEventAccessGranted(*m_environment.permissions);
    keyboardCaptureAvailable.set(keyboardAccess);
    keyboardCaptureAvailableAtRecordingStart.set(keyboardAccess);
    if (!keyboardAccess)
        captureEngineLog().error(
            "Keyboard capture permission unavailable; recording will continue without key "
            "telemetry.");

    activeCaptureSourceType.set(sourceType);
    // Other source types leave the window number empty, so an identifier of another kind is not
    // mistaken for a window.
    capturedWindowID.set(sourceType.isWindow() ? std::optional<std::uint32_t>(sourceType.number)
                                               : std::nullopt);
    applyCaptureGeometry(filter, config, sourceFrame);
    activeConfig.set(config);
    // The same clock is shared with the screen writer below and with the camera writer later, and
    // it also places editor and browser events on the movie's time line. It must be reset before
    // any of them use it, or pauses of the last take would count in this one.
    pauseClock().reset();
    isPaused.set(false);
    activeRecordingFrameRate.set(config.frameRate);
    const bool isSegment = sidecarURL.has_value();
    activeOutputURL.set(outputURL);
    activeSidecarOutputURL.set(sidecarURL);
    activeRecordingRelativePath.set(sidecarRecordingRelativePath);
    activeCaptureSourceTitle.set(sourceTitle);
    activeWebcamOutputURL.set(webcamMovieURL(outputURL, isSegment));

    auto writer = std::make_shared<CaptureMediaWriter>(outputURL, config, sharedPauseClock());
    mediaWriter.set(writer);
    RecordingStreamSetup setup;
    try {
        setup = recordingStreamSetup(filter, config);
    } catch (...) {
        // No tracker, editor or browser collection or camera has been started yet, so this exit
        // has none of them to stop. Clearing m_starting lets the next start through, and dropping
        // the lock lets go of the package.
        m_starting = false;
        m_takeLock.reset();
        return completion(std::current_exception());
    }
    zoomResolver()->zoomLevel = zoomLevel();
    zoomResolver()->typingFocus.reset();

    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    const std::weak_ptr<CaptureEngine*> weak = weakSelf();
    // The stream calls these handlers away from the main queue, while engine state is touched only
    // after onMainQueue has hopped there. They hold the engine weakly but the writer strongly, so
    // a sample on its way can still be appended after the engine has let the writer go.
    auto handler = std::make_shared<StreamHandler>([&mainQueue, weak](const std::string& reason) {
        onMainQueue(mainQueue, weak,
                    [reason](CaptureEngine& engine) { engine.handleRecordingStreamError(reason); });
    });
    handler->onVideoSample = [&mainQueue, weak, writer](const CaptureSampleBuffer& sample) {
        // A frame without a status is treated like an incomplete one: the engine takes note of it
        // and it does not reach the writer.
        const std::optional<std::int64_t> status = sample.frameInfo().status;
        if (!status || *status != static_cast<std::int64_t>(CaptureFrameStatus::complete)) {
            onMainQueue(mainQueue, weak, [sample](CaptureEngine& engine) {
                engine.noteIncompleteScreenFrame(sample);
            });
            return;
        }
        // A complete frame makes two hops: from the capture queue to the writer's queue, which
        // keeps encoding off the capture callback, and from there to the main queue with the write
        // result. The inner callback refers to this block's captures, so it has to be called
        // before the block ends.
        writer->queue().async([&mainQueue, weak, writer, sample] {
            writer->appendVideo(sample, [&](const CaptureVideoWriteResult& result) {
                onMainQueue(mainQueue, weak, [sample, result](CaptureEngine& engine) {
                    engine.handleVideoSample(sample, result);
                });
            });
        });
    };
    handler->onAudioSample = [&mainQueue, weak, writer](const CaptureSampleBuffer& sample,
                                                        CaptureAudioSource source) {
        // Audio goes through the same writer queue as video, so both kinds of sample reach the
        // writer from one place although they arrive on different capture queues.
        writer->queue().async([&mainQueue, weak, writer, sample, source] {
            writer->appendAudio(sample, source, [&](bool delivered) {
                const bool isMicrophone = source == CaptureAudioSource::microphone;
                onMainQueue(mainQueue, weak, [delivered, isMicrophone](CaptureEngine& engine) {
                    engine.noteAudioSample(delivered, isMicrophone);
                });
            });
        });
    };
    streamHandler.set(handler);

    // Screen frames have a queue of their own, so a slow frame callback does not hold up sound.
    // System audio and microphone share the second queue.
    auto captureQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto audioQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.audio");
    std::shared_ptr<CaptureStream> newStream;
    try {
        newStream =
            CaptureStream::create(filter, *setup.configuration, handler, m_environment.displayName);
        newStream->addStreamOutput(handler, CaptureStreamOutputType::screen, captureQueue);
        if (setup.capturesSystemAudio)
            newStream->addStreamOutput(handler, CaptureStreamOutputType::audio, audioQueue);
        if (setup.capturesMicrophone)
            newStream->addStreamOutput(handler, CaptureStreamOutputType::microphone, audioQueue);
    } catch (...) {
        // The trackers and the camera still have not started, so as in the earlier exit only the
        // flag and the lock need undoing.
        m_starting = false;
        m_takeLock.reset();
        return completion(std::current_exception());
    }
    // Published only when every output has been attached. From here handleRecordingStreamError
    // accepts a report even though isRecording is still false, since it tests for a stream as
    // well.
    stream.set(newStream);

    // The trackers start ahead of the stream, so they are already listening when the first frame
    // arrives. If the stream then fails to start, failStartedRecording stops them.
    cursorTracker().start();
    // Scroll capture depends on the same access as keyboard capture. A tap that fails to start is
    // only logged, and the AtRecordingStart flags keep what really ran, as opposed to what was
    // permitted.
    if (keyboardCaptureAvailable()) {
        const bool keys = keyboardTracker().startCapture();
        keyboardCaptureActiveAtRecordingStart.set(keys);
        if (!keys) captureEngineLog().error("Failed to start global keyboard capture tap.");
        const bool scrolls = scrollTracker().startCapture();
        scrollCaptureActiveAtRecordingStart.set(scrolls);
        if (!scrolls) captureEngineLog().error("Failed to start global scroll-wheel capture tap.");
    } else {
        keyboardCaptureActiveAtRecordingStart.set(false);
        scrollCaptureActiveAtRecordingStart.set(false);
    }

    // All of this must be cleared before startCapture below: cleared afterwards, the reset could
    // wipe out the first frames' counts and times.
    frameCount.set(0);
    droppedVideoFrameCount.set(0);
    skippedIncompleteScreenFrameCount.set(0);
    idleScreenFrameCount.set(0);
    measuredRecordedFrameRate.set(std::nullopt);
    firstRecordedVideoPTS.set(std::nullopt);
    latestRecordedVideoPTS.set(std::nullopt);
    deliveredPreviewFrameCount.set(0);
    skippedPreviewFrameCount.set(0);
    recordingDuration.set(0);
    // While this is empty, tickDuration does nothing, so the shown duration stays at 0 even if the
    // timer is already firing.
    startTime.set(std::nullopt);
    sessionStarted.set(false);
    writerReady.set(false);
    recordingID.set(Uuid::random());
    // This date is the zero point for editor and browser events. The bridges receive it below and
    // collectAndWriteDocuments uses it again to convert their times, so it must not change during
    // a take.
    recordingStartedAtDate.set(m_environment.runLoop->now());
    lastRecordedClickHostTime.set(std::nullopt);
    telemetryCursorSamples.set({});
    telemetryClickEvents.set({});
    telemetryContextEvents.set({});
    telemetryIDEEvents.set({});
    telemetryBrowserEvents.set({});
    telemetrySuggestedZoomEvents.set({});
    telemetryWebcamPresentationEvents.set({});
    telemetryWebcamStyleEvents.set({});
    telemetryAgentBeats.set({});
    pendingWindowTake.set(std::nullopt);
    agentViewportBinding.set(std::nullopt);
    cursorDebugSamples.set({});
    sawSystemAudioSample.set(false);
    sawMicrophoneAudioSample.set(false);
    sawWebcamSample.set(false);
    m_streamFailure.reset();

    ideBridge().beginRecording(recordingStartedAtDate());
    browserBridge().setRecordingStartedAt(recordingStartedAtDate());
    browserBridge().setRecordedEvents({});

    // Visibility needs a captured camera, and full frame needs visibility. With capturesWebcam
    // false and the other two settings true, both end up false. The second line reads the value
    // just set, so their order matters.
    webcamVisible.set(config.capturesWebcam && config.webcamVisible);
    webcamFullFrame.set(config.webcamFullFrame && webcamVisible());
    webcamShape.set(config.webcamShape);
    webcamPosition.set(config.webcamPosition);
    webcamPositionX.set(config.webcamPositionX);
    webcamPositionY.set(config.webcamPositionY);
    webcamSize.set(config.webcamSize);
    webcamOpacity.set(config.webcamOpacity);
    webcamCornerRadius.set(config.webcamCornerRadius);
    forgetSampledTelemetry(*this);
    previewPixelBuffer.set(nullptr);
    webcamPreviewPixelBuffer.set(nullptr);
    webcamPreviewStatusMessage.set(std::nullopt);
    // A preview start that is still pending must not fire during the recording.
    if (webcamPreviewStartupTask()) m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    currentContext.set(std::nullopt);
    lastPreviewPTS.set(std::nullopt);
    lastWebcamPreviewPTS.set(std::nullopt);
    webcamSessionStarted.set(false);
    // An empty writer is the sign for handleWebcamSample to make a new one at the first camera
    // frame. A leftover one would carry on with the last take's movie.
    webcamWriter.set(nullptr);
    webcamVideoInput.set(nullptr);

    CaptureRunLoop& runLoop = *m_environment.runLoop;
    // The callback is in place before the camera starts, so no early frame is missed. The host
    // time is taken before the hop to the main queue, so a busy main queue delays the handling of
    // a frame but not its time stamp.
    webcamManager().setOnSampleBuffer(
        [&mainQueue, &runLoop, weak](const CameraSampleBuffer& frame) {
            // Stamped on arrival: the camera's own clock is not the host clock.
            CaptureSampleBuffer sample = CaptureSampleBuffer::fromCamera(frame, runLoop.hostTime());
            onMainQueue(mainQueue, weak, [sample = std::move(sample)](CaptureEngine& engine) {
                engine.handleWebcamSample(sample);
            });
        });
    if (config.capturesWebcam)
        webcamManager().start(config.webcamDeviceID, config.webcamResolution,
                              static_cast<int>(config.frameRate));

    // The answer may come later and is handled on the main queue. The closure keeps newStream
    // alive until then, even if the engine's own reference is cleared meanwhile.
    newStream->startCapture([&mainQueue, weak, newStream, completion = std::move(completion)](
                                std::optional<CaptureStreamError> error) mutable {
        onMainQueue(mainQueue, weak,
                    [newStream, error = std::move(error),
                     completion = std::move(completion)](CaptureEngine& engine) mutable {
                        // Cleared for success and failure alike. On success isRecording is set
                        // before completion runs, so the caller already finds the recording under
                        // way.
                        engine.m_starting = false;
                        if (error)
                            return engine.failStartedRecording(std::make_exception_ptr(*error),
                                                               std::move(completion));
                        engine.isRecording.set(true);
                        // The repeating timer holds the engine weakly, so it does not keep the
                        // engine alive.
                        engine.durationTimer.set(engine.m_environment.runLoop->scheduleTimer(
                            durationTickInterval, true, [weak = engine.weakSelf()] {
                                if (auto self = weak.lock()) (*self)->tickDuration();
                            }));
                        completion(nullptr);
                    });
    });
}

// A start whose stream did not start stops what it started, so no tap, tracker, camera or
// collection is left running without a recording.
void CaptureEngine::failStartedRecording(std::exception_ptr error, CaptureCompletion completion) {
    // Runs on the main queue after m_starting has been cleared. Completion comes last, when the
    // stream, the writers and the lock have been let go, so the caller may try again from inside
    // it.
    cursorTracker().stop();
    keyboardTracker().stopCapture();
    scrollTracker().stopCapture();
    webcamManager().stop();
    webcamManager().setOnSampleBuffer(nullptr);
    ideBridge().setRecordingStartedAt(std::nullopt);
    // There will be no stop to gather these events, so they are thrown away here. Left in place,
    // they could turn up in a later take.
    ideBridge().setRecordedEvents({});
    browserBridge().setRecordingStartedAt(std::nullopt);
    browserBridge().setRecordedEvents({});
    stream.set(nullptr);
    streamHandler.set(nullptr);
    mediaWriter.set(nullptr);
    webcamWriter.set(nullptr);
    webcamVideoInput.set(nullptr);
    m_takeLock.reset();
    captureEngineLog().error("Failed to start recording: {}", errorText(error));
    completion(error);
}

void CaptureEngine::tickDuration() {
    if (!startTime()) return;
    const HostTime now = m_environment.runLoop->hostTime();
    recordingDuration.set(pauseClock().recordedDuration(now, *startTime()));
}

// The stream stopped on its own: the recording is over, so nothing keeps collecting for it. The
// writers stay for the stop, which finishes them and reports the reason.
void CaptureEngine::handleRecordingStreamError(const std::string& reason) {
    // With neither a recording nor a stream, the report is a late one from a take already being
    // stopped or already over. Ignoring it keeps an old failure from being pinned on another take.
    if (!isRecording() && !stream()) return;
    isRecording.set(false);
    // Never left empty, so the error text has something to say. collectAndWriteDocuments reports
    // it as streamFailed, but only if no other failure was noted during the stop.
    m_streamFailure = reason.empty() ? std::string("unknown") : reason;
    captureEngineLog().error("Screen capture stream stopped with an error: {}", *m_streamFailure);
    if (durationTimer()) {
        m_environment.runLoop->invalidate(*durationTimer());
        durationTimer.set(std::nullopt);
    }
    cursorTracker().stop();
    keyboardTracker().stopCapture();
    scrollTracker().stopCapture();
    // Only the start dates are cleared. The events are not emptied as they are in
    // failStartedRecording, because collectAndWriteDocuments still has to read them.
    ideBridge().setRecordingStartedAt(std::nullopt);
    browserBridge().setRecordingStartedAt(std::nullopt);
}

// Runs on the main queue. resetAfterStop empties activeConfig, so frames still queued at that
// point are dropped here and do not create a new writer.
void CaptureEngine::handleWebcamSample(const CaptureSampleBuffer& sample) {
    if (!activeConfig() || !activeConfig()->capturesWebcam) return;
    // Setup can leave the writer empty when the package is gone or no path is set. The frame is
    // then dropped, and the next one tries again.
    if (!webcamWriter()) setupWebcamWriter(sample);
    if (!webcamWriter()) return;
    const WebcamMovieWriter::SampleOutcome outcome =
        webcamWriter()->handleWebcamSample(sample, startTime());
    if (outcome.sawSample) sawWebcamSample.set(true);
    if (outcome.recordingError) recordingError.set(*outcome.recordingError);
    webcamSessionStarted.set(webcamWriter()->sessionStarted());
    // The writer object exists before its movie does, so it is published as the video input only
    // once hasWriter confirms there is one.
    if (webcamWriter()->hasWriter()) webcamVideoInput.set(webcamWriter());
}

// The writer object comes with the first frame; its movie file is made by the first frame that
// passes the pause test, which the writer itself decides.
void CaptureEngine::setupWebcamWriter(const CaptureSampleBuffer&) {
    // The camera's movie goes where the package is by now.
    if (!followTakePackage() || !activeWebcamOutputURL()) return;
    // The path is read after followTakePackage, which may just have rewritten it. Taken earlier,
    // it could name the folder the package has moved away from.
    webcamWriter.set(
        std::make_shared<WebcamMovieWriter>(*activeWebcamOutputURL(), sharedPauseClock()));
}

namespace {

// Events stamped in wall-clock seconds from the recording's start date, put on the movie's
// time line; those inside a pause go.
template <class Event, class TimeOf>
std::vector<Event> onRecordingClock(const std::vector<Event>& events,
                                    const RecordingPauseClock& clock, Date start, TimeOf timeOf) {
    // Keeps the events in their order. timeOf hides the difference between editor events, which
    // have a plain time, and browser events, whose time may be missing; an event without a time is
    // dropped.
    std::vector<Event> kept;
    kept.reserve(events.size());
    for (const Event& event : events) {
        const std::optional<double> t = timeOf(event);
        if (!t) continue;
        // The event's offset is turned back into a date before the clock is asked. With a start at
        // 1000 and t of 12.5 it asks about 1012.5, and the answer, with pauses taken into account,
        // replaces t.
        const std::optional<double> recorded =
            clock.recordingTime(Date{start.timeIntervalSinceReferenceDate + *t}, start);
        if (!recorded) continue;
        Event moved = event;
        moved.t = *recorded;
        kept.push_back(std::move(moved));
    }
    return kept;
}

}  // namespace

// One is made for each accepted stop and passed by shared pointer through stopCaptureStream,
// finishScreenMovie, finishWebcamMovie and collectAndWriteDocuments. It carries the results over
// the asynchronous gaps between them until the last step calls completion.
struct CaptureEngine::StopState {
    CaptureStopCompletion completion;
    // Being set does not mean there is a movie: the last step hands it out only if movieFinished
    // or movieOnDisk is true.
    std::optional<std::filesystem::path> resultURL;
    // The first failure is kept and later steps do not replace it, with one exception: a package
    // that has disappeared overrides whatever was noted before.
    std::exception_ptr failure;
    // At most one of this and movieOnDisk is true. With both false there is no session file and no
    // result path.
    bool movieFinished = false;
    // The finish ran out of time, and what the writer had written was closed as a movie.
    bool movieOnDisk = false;
    // The finished movie's length as its writer knows it.
    std::optional<double> movieLength;
    CaptureStreamStatistics streamStatistics;
    CaptureEncoderStatistics encoderStatistics;
};

void CaptureEngine::stopRecording(CaptureStopCompletion completion) {
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // A second request does not join the stop under way. It gets its own error, and the first one
    // goes on to answer its own caller.
    if (m_stopping) {
        mainQueue.async([completion = std::move(completion)] {
            completion(std::nullopt, captureFailure(CaptureError::alreadyStopping()));
        });
        return;
    }
    // isRecording alone would not do: after the stream has failed by itself it is already false,
    // while the stream and the writers still wait to be finished. With nothing to stop, the answer
    // is an empty result and no error.
    if (!isRecording() && !stream() && !mediaWriter() && !webcamWriter()) {
        mainQueue.async(
            [completion = std::move(completion)] { completion(std::nullopt, nullptr); });
        return;
    }
    // Stays set until collectAndWriteDocuments is done, which also keeps startRecording out for
    // the whole stop.
    m_stopping = true;
    auto state = std::make_shared<StopState>();
    state->completion = std::move(completion);

    if (durationTimer()) m_environment.runLoop->invalidate(*durationTimer());
    durationTimer.set(std::nullopt);
    stopSetupPreview(true, [weak = weakSelf(), state](std::exception_ptr) {
        if (auto self = weak.lock()) (*self)->stopCaptureStream(state);
    });
}

void CaptureEngine::stopCaptureStream(std::shared_ptr<StopState> state) {
    // Everything that feeds the take is stopped before the writers are finished. After a stream
    // failure the trackers have been stopped once already, and this stops them again.
    cursorTracker().stop();
    keyboardTracker().stopCapture();
    scrollTracker().stopCapture();
    if (webcamPreviewStartupTask()) m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    webcamPreviewStartupTask.set(std::nullopt);
    webcamManager().stop();
    webcamManager().setOnSampleBuffer(nullptr);
    webcamManager().setOnStatusChange(nullptr);
    webcamPreviewPixelBuffer.set(nullptr);
    webcamPreviewStatusMessage.set(std::nullopt);

    // The local reference keeps the stream alive through its shutdown while the members are
    // cleared. With stream empty and isRecording false, handleRecordingStreamError ignores any
    // report that arrives while stopping.
    const std::shared_ptr<CaptureStream> stopping = stream();
    stream.set(nullptr);
    streamHandler.set(nullptr);
    previewPixelBuffer.set(nullptr);
    isRecording.set(false);
    isPaused.set(false);

    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    const std::weak_ptr<CaptureEngine*> weak = weakSelf();
    // Used with and without a stream. An unclean stop is logged but not stored as the take's
    // failure, since the recorded movie can still be finished. The statistics are read only after
    // the stop was answered or timed out.
    auto next = [&mainQueue, weak, state, stopping](std::exception_ptr error) {
        onMainQueue(mainQueue, weak, [state, stopping, error](CaptureEngine& engine) {
            if (error)
                captureEngineLog().error("Failed to stop screen capture stream cleanly: {}",
                                         errorText(error));
            if (stopping) state->streamStatistics = stopping->statistics();
            engine.finishScreenMovie(state);
        });
    };
    if (!stopping) return next(nullptr);
    // Whichever comes first, the stream's answer or the limit, leads on to finishScreenMovie, so a
    // stream that never answers cannot hold up the stop.
    awaitWithTimeout(
        streamStopLimitSeconds, captureFailure(CaptureError::stopCaptureTimedOut()),
        [stopping](CaptureCompletion done) {
            stopping->stopCapture([done](std::optional<CaptureStreamError> error) {
                done(error ? std::make_exception_ptr(*error) : nullptr);
            });
        },
        std::move(next));
}

void CaptureEngine::finishScreenMovie(std::shared_ptr<StopState> state) {
    const std::shared_ptr<CaptureMediaWriter> writer = mediaWriter();
    if (!writer) {
        // Without a writer movieFinished stays false, so this path alone does not make completion
        // report a movie.
        state->resultURL = activeOutputURL();
        return finishWebcamMovie(state);
    }
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // Sharing the lock and the locator lets the finish hold the package beyond this stop and find
    // it again if it has moved.
    MovieFinishLimits limits{m_environment.writerFinishStallSeconds,
                             m_environment.writerFinishTotalSeconds, m_environment.holdWriterFinish,
                             m_takeLock, takePackageLocator()};
    writer->finish(std::move(limits), [&mainQueue, weak = weakSelf(), state,
                                       writer](CaptureFinishOutcome outcome) {
        onMainQueue(mainQueue, weak, [state, writer, outcome](CaptureEngine& engine) {
            // Read for every outcome, so the capture summary has the encoder's drops even when the
            // finish failed. The callback's own reference keeps the writer alive for this.
            state->encoderStatistics = writer->encoderStatistics();
            if (const auto* url = std::get_if<std::filesystem::path>(&outcome)) {
                state->movieFinished = true;
                state->movieLength = writer->movieLength();
                // The engine's path is preferred to the writer's because followTakePackage updates
                // it when the package moves.
                state->resultURL = engine.activeOutputURL() ? *engine.activeOutputURL() : *url;
            } else if (const auto* left = std::get_if<CaptureUnfinishedMovie>(&outcome)) {
                // The take's telemetry does not hang on the movie's end: the session file is
                // written for what reached the disk, and the stop says the movie was cut off.
                captureEngineLog().error("Failed to finish the screen movie: {}",
                                         CaptureError::writerFinishTimedOut().what());
                state->movieOnDisk = true;
                state->movieLength = left->lengthOnDisk;
                state->resultURL = engine.activeOutputURL() ? *engine.activeOutputURL() : left->url;
                state->failure =
                    captureFailure(CaptureError::writerFinishTimedOut(left->lengthOnDisk));
            } else {
                const CaptureError& error = std::get<CaptureError>(outcome);
                // With no frame counted, the writer's own error would only be a consequence, so
                // the caller is told that nothing was recorded. The log below keeps the original
                // error.
                state->failure = engine.frameCount() == 0
                                     ? captureFailure(CaptureError::noFramesRecorded())
                                     : captureFailure(error);
                captureEngineLog().error("Failed to finish the screen movie: {}", error.what());
            }
            engine.finishWebcamMovie(state);
        });
    });
}

void CaptureEngine::finishWebcamMovie(std::shared_ptr<StopState> state) {
    const std::shared_ptr<WebcamMovieWriter> writer = webcamWriter();
    if (!writer || !writer->hasWriter()) {
        // A camera that never passed a frame leaves no movie to name.
        if (writer) sawWebcamSample.set(false);
        return collectAndWriteDocuments(state);
    }
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    writer->finish(
        webcamFinishLimitSeconds,
        [&mainQueue, weak = weakSelf(), state](CaptureFinishOutcome outcome) {
            onMainQueue(mainQueue, weak, [state, outcome](CaptureEngine& engine) {
                // error points into outcome or at timedOut, so both must live as long as it is
                // used. Unlike the screen movie, a camera movie left unfinished counts as a
                // failure here, whatever reached the disk.
                const CaptureError* error = std::get_if<CaptureError>(&outcome);
                const CaptureError timedOut = CaptureError::writerFinishTimedOut();
                if (std::holds_alternative<CaptureUnfinishedMovie>(outcome)) error = &timedOut;
                if (error) {
                    captureEngineLog().error("Failed to finish the webcam movie: {}",
                                             error->what());
                    // The documents must not name a camera movie that is not there.
                    engine.sawWebcamSample.set(false);
                    // A failure of the screen movie takes precedence. Otherwise a timeout is
                    // renamed, so the caller can tell that the camera movie was the one that ran
                    // out of time.
                    if (!state->failure)
                        state->failure = error->kind() == CaptureError::Case::writerFinishTimedOut
                                             ? captureFailure(CaptureError::webcamFinishTimedOut())
                                             : captureFailure(*error);
                }
                engine.collectAndWriteDocuments(state);
            });
        },
        m_takeLock, takePackageLocator());
}

// The last step of a stop, reached whether or not the movies finished. It gathers the events,
// writes the session file, releases the package, resets the engine and answers the caller, in that
// order.
void CaptureEngine::collectAndWriteDocuments(std::shared_ptr<StopState> state) {
    const Date start = recordingStartedAtDate();
    // Copied out before the bridge is emptied. The conversion then uses the start date the bridge
    // was given, so it has to happen before the next take replaces that date.
    std::vector<IDERecordedEventPayload> ideEvents = ideBridge().recordedEvents();
    ideBridge().setRecordedEvents({});
    ideBridge().setRecordingStartedAt(std::nullopt);
    telemetryIDEEvents.set(onRecordingClock(
        ideEvents, pauseClock(), start,
        [](const IDERecordedEventPayload& e) { return std::optional<double>(e.t); }));
    std::vector<BrowserRecordedEventPayload> browserEvents = browserBridge().recordedEvents();
    browserBridge().setRecordedEvents({});
    browserBridge().setRecordingStartedAt(std::nullopt);
    telemetryBrowserEvents.set(
        onRecordingClock(browserEvents, pauseClock(), start,
                         [](const BrowserRecordedEventPayload& e) { return e.t; }));

    // The session file goes where the package is now; one whose folder is gone gets none, and
    // nothing is made at its old place.
    if (!followTakePackage()) {
        captureEngineLog().error("The recording's package {} is gone: no session file is written",
                                 m_takePackage.string());
        // Replaces any earlier failure, and clearing both flags skips the session file and
        // withholds the result path, which would point to a folder that is no longer there.
        state->failure = captureFailure(CaptureError::packageRemoved(m_takePackage.string()));
        state->movieFinished = false;
        state->movieOnDisk = false;
    } else if (state->resultURL && activeOutputURL()) {
        // resultURL was noted before followTakePackage ran, so it is refreshed in case the package
        // has moved since.
        state->resultURL = activeOutputURL();
    }
    if (state->resultURL && (state->movieFinished || state->movieOnDisk)) {
        // The writer's own length: reading a movie of fragments back takes longer the longer
        // the take, while the stop's wait must not.
        std::optional<double> duration = state->movieLength;
        // A movie cut off was read back already where it could not be told.
        if (!duration && state->movieFinished) {
            // Reached only for a finished movie whose writer knows no length. A probe that fails
            // leaves the length unknown and does not fail the stop.
            try {
                duration = probeMediaFile(*state->resultURL).duration;
            } catch (...) {
                duration.reset();
            }
        }
        // Zero, negative, infinite and not-a-number lengths all become unknown, so none of them
        // reaches the session file as a duration.
        if (duration && !(std::isfinite(*duration) && *duration > 0)) duration.reset();
        // A finished movie of 42 seconds passes 42 and no end limit; one cut off with 42 seconds
        // on disk passes 42 for both.
        try {
            // A movie cut off ends where what reached the disk does, and its take with it.
            writeTelemetrySidecar(*state->resultURL, duration,
                                  state->movieFinished ? std::nullopt : duration);
        } catch (...) {
            captureEngineLog().error("Failed to write the recording's telemetry: {}",
                                     errorText(std::current_exception()));
            // The movie is still handed out in this case, together with the error.
            if (!state->failure) state->failure = std::current_exception();
        }
    }
    // Checked last, so a more specific failure from finishing or writing wins over the news that
    // the stream had ended by itself.
    if (m_streamFailure && !state->failure)
        state->failure = captureFailure(CaptureError::streamFailed(*m_streamFailure));
    // The take has written all it will: its package opens again, once its movies' rewrites,
    // which keep the hold meanwhile, end.
    if (m_takeLock) m_takeLock->endRecording();
    // Only the engine's share is dropped. The writers' finishes were given shares of their own, so
    // the lock itself can outlive this line.
    m_takeLock.reset();

    capturePerformanceLog().info(
        "Capture summary mode={} encoded={} dropped={} previewDelivered={} previewSkipped={} "
        "streamDroppedAtGrab={} streamDroppedAtDelivery={} encoderDropped={}",
        rawValue(resolvedPerformanceMode()), frameCount(), droppedVideoFrameCount(),
        deliveredPreviewFrameCount(), skippedPreviewFrameCount(),
        state->streamStatistics.framesDroppedAtGrab,
        state->streamStatistics.framesDroppedAtDelivery,
        state->encoderStatistics.videoFramesDropped);

    // The engine is reset and m_stopping cleared before completion runs, so the caller may start
    // the next recording from inside it. That is also why the result is kept in state and not in
    // the engine.
    resetAfterStop();
    m_stopping = false;
    m_streamFailure.reset();
    // A movie that did not finish is not handed out as the result, unless what it left is a
    // take with its session file, which goes out with the error that says it was cut off.
    const std::optional<std::filesystem::path> result =
        state->movieFinished || state->movieOnDisk ? state->resultURL : std::nullopt;
    state->completion(result, state->failure);
}

// Returns false only when the held package can no longer be found. Without a lock, as with a
// segment, the paths are taken as they stand and the answer is true.
bool CaptureEngine::followTakePackage() {
    if (!m_takeLock) return true;
    const std::optional<std::filesystem::path> now = m_takeLock->packageNow();
    if (!now) return false;
    if (*now == m_takePackage) return true;
    // Falls back to the old path when the lock cannot place it, so a known path does not become
    // empty. For a package moved from "/a/take" to "/b/take", the camera path is meant to follow
    // to "/b/take/webcam.mov".
    const auto moved = [&](const std::optional<std::filesystem::path>& path) {
        const std::optional<std::filesystem::path> there =
            path ? m_takeLock->whereNow(*path) : std::nullopt;
        return there ? there : path;
    };
    captureEngineLog().info("The recording's package moved from {} to {}", m_takePackage.string(),
                            now->string());
    activeOutputURL.set(moved(activeOutputURL()));
    activeWebcamOutputURL.set(moved(activeWebcamOutputURL()));
    // Remembering the new place makes the next call return early, until the package moves again.
    // The sidecar path needs no such update, since a take with one holds no lock.
    m_takePackage = *now;
    return true;
}

std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>
CaptureEngine::takePackageLocator() const {
    // The function returned is empty when no lock is held, so whoever receives it has to test it
    // before calling.
    if (!m_takeLock) return nullptr;
    // Weakly: the hold ends with the last rewrite, not with a finish's callback.
    return [weak = std::weak_ptr<RecordingTakeLock>(m_takeLock)](
               const std::filesystem::path& written) -> std::optional<std::filesystem::path> {
        // Once the hold has ended nothing tracks the package any more, and the path is returned
        // just as it was written.
        if (const auto lock = weak.lock()) return lock->whereNow(written);
        return written;
    };
}

// Clears what belongs to the take in progress. The frame counters, the recorded duration and the
// collected telemetry lists are not touched here; they stay readable until beginRecording clears
// them for the next take.
void CaptureEngine::resetAfterStop() {
    mediaWriter.set(nullptr);
    webcamWriter.set(nullptr);
    webcamVideoInput.set(nullptr);
    startTime.set(std::nullopt);
    writerReady.set(false);
    forgetSampledTelemetry(*this);
    pendingWindowTake.set(std::nullopt);
    activeConfig.set(std::nullopt);
    activeRecordingFrameRate.set(std::nullopt);
    measuredRecordedFrameRate.set(std::nullopt);
    firstRecordedVideoPTS.set(std::nullopt);
    latestRecordedVideoPTS.set(std::nullopt);
    activeOutputURL.set(std::nullopt);
    activeSidecarOutputURL.set(std::nullopt);
    activeRecordingRelativePath.set(std::nullopt);
    activeCaptureSourceTitle.set(std::nullopt);
    activeWebcamOutputURL.set(std::nullopt);
    currentContext.set(std::nullopt);
    selectedSourceFrame.set({});
    baseSourceFrame.set({});
    initialFilterContentRect.set({});
    latestFrameContentRect.set({});
    activeCaptureSourceType.set(std::nullopt);
    capturedWindowID.set(std::nullopt);
    activeStreamOutputSize.set({});
}

}  // namespace vexelo
