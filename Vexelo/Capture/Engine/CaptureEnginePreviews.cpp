// The two previews before a recording: the chosen source's setup preview, whose overlapping
// starts and stops are settled by generation, and the camera preview with its status texts.

#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/StreamHandler.h"

namespace vexelo {

namespace {

constexpr double webcamPreviewFrameTimeout = 2.0;

std::exception_ptr streamFailure(const std::optional<CaptureStreamError>& error) {
    // Success becomes a null exception pointer, which is how completions here report that nothing
    // failed.
    return error ? std::make_exception_ptr(*error) : nullptr;
}

// Whether `error` is a stop's of a stream that had already stopped by itself.
bool stoppedAlready(const std::exception_ptr& error) {
    // Rethrowing is the way to see the type behind an exception pointer. The pointer must not be
    // null, so the caller tests it first.
    try {
        std::rethrow_exception(error);
    } catch (const CaptureStreamError& e) {
        return e.isNotRunning();
    } catch (...) {
        return false;
    }
}

// Whether the preview stream of this handler is still the one installed.
bool owns(const CaptureEngine& engine, const std::weak_ptr<StreamHandler>& handler) {
    const std::shared_ptr<StreamHandler> alive = handler.lock();
    // The test for a live handler matters after a stop: the engine's handler is then null, and an
    // expired one locks to null too, so the comparison alone would call them equal.
    return alive && alive == engine.previewStreamHandler();
}

}  // namespace

// Stops the former preview, builds a new stream, installs it and starts it. Each asynchronous step
// compares the generation again, so of several overlapping starts the last one keeps its stream,
// and the earlier ones complete without an error.
void CaptureEngine::startSetupPreview(const CaptureContentFilter& filter,
                                      const CaptureStreamConfiguration& configuration,
                                      CaptureCompletion completion) {
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // No preview is made during a recording, and the caller is told so as a normal completion, not
    // a failure.
    if (isRecording()) {
        mainQueue.async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    const Uuid generation = Uuid::random();
    // Set before the stop, so that starts still under way see at once that they are superseded.
    // The stop is passed false because a new generation from it would supersede this start as
    // well.
    setupPreviewGeneration.set(generation);
    stopSetupPreview(false, [&mainQueue, weak = weakSelf(), generation, filter, configuration,
                             completion =
                                 std::move(completion)](std::exception_ptr stopError) mutable {
        auto self = weak.lock();
        if (!self) return;
        CaptureEngine& engine = **self;
        // A previous stream whose start or capture failed before the main thread heard of it is
        // down already: this start still makes its own.
        if (stopError && !stoppedAlready(stopError)) return completion(stopError);
        // A newer start or an invalidating stop came in while the old stream was going down.
        // Returning before a stream is created leaves nothing to clean up.
        if (engine.setupPreviewGeneration() != generation) return completion(nullptr);

        // Frames and errors still queued when their stream was stopped or replaced are dropped.
        auto handler = std::make_shared<StreamHandler>(nullptr);
        // The callbacks are stored in the handler itself, so a strong pointer in them would keep
        // the handler alive for good.
        const std::weak_ptr<StreamHandler> owner = handler;
        handler->onStreamError = [&mainQueue, weak, owner](const std::string&) {
            onMainQueue(mainQueue, weak, [owner](CaptureEngine& e) {
                if (owns(e, owner)) e.handleSetupPreviewStreamError();
            });
        };
        handler->onVideoSample = [&mainQueue, weak, owner](const CaptureSampleBuffer& sample) {
            onMainQueue(mainQueue, weak, [sample, owner](CaptureEngine& e) {
                if (owns(e, owner)) e.handleSetupPreviewSample(sample);
            });
        };
        auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.setup-preview");
        std::shared_ptr<CaptureStream> previewStreamObject;
        // Creating the stream and adding its output can both throw. Nothing has been installed in
        // the engine yet, so the error can be handed on as it is.
        try {
            previewStreamObject = CaptureStream::create(filter, configuration, handler,
                                                        engine.m_environment.displayName);
            previewStreamObject->addStreamOutput(handler, CaptureStreamOutputType::screen, queue);
        } catch (...) {
            return completion(std::current_exception());
        }
        // Installed before the capture starts: owns compares with this handler, so frames that
        // came in ahead of it would be dropped.
        engine.previewStreamHandler.set(handler);
        engine.previewStream.set(previewStreamObject);
        engine.previewPixelBuffer.set(nullptr);
        // Clears the throttle, so the first frame of the new stream is shown whatever the time
        // stamp of the last one.
        engine.lastPreviewPTS.set(std::nullopt);

        // Capture reports its start by callback, so the outcome is taken to the main queue, where
        // the engine's preview fields are read and changed.
        previewStreamObject->startCapture(
            [&mainQueue, weak, generation, previewStreamObject,
             completion = std::move(completion)](std::optional<CaptureStreamError> error) mutable {
                onMainQueue(mainQueue, weak,
                            [generation, previewStreamObject, error = std::move(error),
                             completion = std::move(completion)](CaptureEngine& e) mutable {
                                if (error) {
                                    // Only this start's stream is taken out; a newer one stays.
                                    if (e.previewStream() == previewStreamObject) {
                                        e.previewStream.set(nullptr);
                                        e.previewStreamHandler.set(nullptr);
                                        e.previewPixelBuffer.set(nullptr);
                                        e.lastPreviewPTS.set(std::nullopt);
                                    }
                                    // Replaced by a newer start or stop meanwhile: it returns
                                    // normally, as when its capture starts, so that the caller's
                                    // clean-up does not take the newer preview down.
                                    if (e.setupPreviewGeneration() != generation)
                                        return completion(nullptr);
                                    return completion(streamFailure(error));
                                }
                                if (e.setupPreviewGeneration() == generation)
                                    return completion(nullptr);
                                // Superseded while starting: this stream must not stay behind, but
                                // a newer start's stream is left alone.
                                if (e.previewStream() == previewStreamObject)
                                    return e.stopSetupPreview(
                                        false, [completion = std::move(completion)](
                                                   std::exception_ptr) { completion(nullptr); });
                                // The stream has already been taken out of the engine, so it is
                                // stopped directly and the result of that stop is ignored.
                                previewStreamObject->stopCapture([](auto) {});
                                completion(nullptr);
                            });
            });
    });
}

// Takes the preview out of the engine at once and stops its stream afterwards. The completion
// comes through the main queue whether or not there was a stream, so callers can rely on it not
// running inside this call.
void CaptureEngine::stopSetupPreview(bool invalidateGeneration, CaptureCompletion completion) {
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    // True is for a caller who wants no preview at all: a start still under way then finds its
    // generation gone and gives up. startSetupPreview passes false, having just set its own.
    if (invalidateGeneration) setupPreviewGeneration.set(Uuid::random());
    const std::shared_ptr<CaptureStream> stopping = previewStream();
    const std::shared_ptr<StreamHandler> handler = previewStreamHandler();
    // Cleared before the stream has stopped, so samples still on their way fail the owns check and
    // cannot bring back an old picture.
    previewStream.set(nullptr);
    previewStreamHandler.set(nullptr);
    previewPixelBuffer.set(nullptr);
    lastPreviewPTS.set(std::nullopt);
    if (!stopping) {
        mainQueue.async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    // The closure holds the stream and its handler, which the engine has let go of, until the stop
    // has finished.
    stopping->stopCapture([&mainQueue, stopping, handler, completion = std::move(completion)](
                              std::optional<CaptureStreamError> error) mutable {
        if (error)
            captureEngineLog().error("Failed to stop setup preview stream cleanly: {}",
                                     error->what());
        else if (handler)
            stopping->removeStreamOutput(CaptureStreamOutputType::screen);
        mainQueue.async([completion = std::move(completion), failure = streamFailure(error)] {
            completion(failure);
        });
    });
}

void CaptureEngine::handleSetupPreviewSample(const CaptureSampleBuffer& sample) {
    const auto& image = sample.imageBuffer();
    if (!image) return;
    const std::optional<HostTime> time = sample.presentationTimeStamp();
    // A frame without a time stamp cannot be throttled and is shown.
    if (time && !shouldDeliverPreviewFrame(*time)) {
        skippedPreviewFrameCount.modify([](std::int64_t& n) { ++n; });
        return;
    }
    previewPixelBuffer.set(image);
    // The delivered and skipped counts are shared with the camera preview.
    deliveredPreviewFrameCount.modify([](std::int64_t& n) { ++n; });
}

// The error callback gets here after owns has passed, so a late error of a replaced stream does
// not clear the newer preview. A later stopSetupPreview finds no stream and completes without an
// error.
void CaptureEngine::handleSetupPreviewStreamError() {
    previewPixelBuffer.set(nullptr);
    previewStream.set(nullptr);
    previewStreamHandler.set(nullptr);
}

void CaptureEngine::startWebcamPreview(const std::optional<std::string>& cameraID,
                                       RecordingConfig::WebcamResolution resolution,
                                       int frameRate) {
    // While recording, the camera manager's callbacks are not to be replaced by those of the
    // preview.
    if (isRecording()) return;
    // A time-out left from an earlier start could otherwise report the new camera as silent too
    // soon.
    if (webcamPreviewStartupTask()) m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    // Has to be empty before statuses arrive: handleWebcamPreviewStatus takes a picture here as a
    // sign that the camera is already showing, and would skip the starting and waiting texts.
    webcamPreviewPixelBuffer.set(nullptr);
    webcamPreviewStatusMessage.set(std::string("Starting camera preview\u2026"));
    CaptureMainQueue& mainQueue = *m_environment.mainQueue;
    CaptureRunLoop& runLoop = *m_environment.runLoop;
    const std::weak_ptr<CaptureEngine*> weak = weakSelf();
    // Both callbacks are in place before the manager starts, so its first status and first frame
    // are not missed.
    webcamManager().setOnStatusChange([&mainQueue, weak](const WebcamCaptureStatus& status) {
        onMainQueue(mainQueue, weak,
                    [status](CaptureEngine& engine) { engine.handleWebcamPreviewStatus(status); });
    });
    webcamManager().setOnSampleBuffer(
        [&mainQueue, &runLoop, weak](const CameraSampleBuffer& frame) {
            // The host time is read as the frame arrives, before the hop to the main queue, so a
            // busy main thread does not shift it.
            CaptureSampleBuffer sample = CaptureSampleBuffer::fromCamera(frame, runLoop.hostTime());
            onMainQueue(mainQueue, weak, [sample = std::move(sample)](CaptureEngine& engine) {
                engine.handleWebcamPreviewSample(sample);
            });
        });
    webcamManager().start(cameraID, resolution, frameRate);
}

void CaptureEngine::stopWebcamPreview() {
    // The camera manager also serves the recording, so a preview stop must not switch it off then.
    if (isRecording()) return;
    if (webcamPreviewStartupTask()) m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    webcamManager().stop();
    webcamPreviewPixelBuffer.set(nullptr);
    webcamPreviewStatusMessage.set(std::nullopt);
}

void CaptureEngine::handleWebcamPreviewStatus(const WebcamCaptureStatus& status) {
    // The stored timer id stays set after it is invalidated or has fired, so invalidate can be
    // given the id of a timer that is already done.
    auto cancelTimeout = [this] {
        if (webcamPreviewStartupTask())
            m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    };
    // The last branch asserts the one type that is left, so a new kind of status fails to compile
    // until it is handled here.
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, WebcamCaptureStatus::Unavailable>) {
                // No frames are to be expected from an unavailable camera, and the time-out's text
                // would overwrite the more exact message set here.
                cancelTimeout();
                webcamPreviewStatusMessage.set(s.message);
            } else if constexpr (std::is_same_v<S, WebcamCaptureStatus::Starting> ||
                                 std::is_same_v<S, WebcamCaptureStatus::Running>) {
                // Statuses and frames reach the main thread from different threads: a status
                // that comes after the first frame is shown says nothing new.
                if (webcamPreviewPixelBuffer()) return;
                if constexpr (std::is_same_v<S, WebcamCaptureStatus::Starting>) {
                    webcamPreviewStatusMessage.set("Starting " + s.deviceName + "\u2026");
                    return;
                }
                webcamPreviewStatusMessage.set("Waiting for frames from " + s.deviceName +
                                               "\u2026");
                // During a recording the frames go to the movie, not to the preview, so there
                // is nothing for the time-out to wait for.
                if (!isRecording()) scheduleWebcamPreviewTimeout(s.deviceName);
            } else if constexpr (std::is_same_v<S, WebcamCaptureStatus::RequestingPermission>) {
                cancelTimeout();
                webcamPreviewStatusMessage.set(
                    std::string("Camera access is required to show the webcam preview."));
            } else {
                static_assert(std::is_same_v<S, WebcamCaptureStatus::PermissionDenied>);
                cancelTimeout();
                webcamPreviewStatusMessage.set(
                    std::string("Camera access is denied for Vexelo on this computer."));
            }
        },
        status.value);
}

void CaptureEngine::scheduleWebcamPreviewTimeout(const std::string& deviceName) {
    CaptureRunLoop& runLoop = *m_environment.runLoop;
    // Each running status starts the wait anew, so one timer at most is pending.
    if (webcamPreviewStartupTask()) runLoop.invalidate(*webcamPreviewStartupTask());
    // A one-shot timer on the main loop; invalidating it is the cancellation.
    webcamPreviewStartupTask.set(
        runLoop.scheduleTimer(webcamPreviewFrameTimeout, false, [weak = weakSelf(), deviceName] {
            auto self = weak.lock();
            if (!self) return;
            CaptureEngine& engine = **self;
            // A picture may have been shown by the time the timer fires; the message is meant for
            // a camera that has shown none.
            if (engine.webcamPreviewPixelBuffer()) return;
            engine.webcamPreviewStatusMessage.set(deviceName +
                                                  " is selected but not producing video frames.");
            captureEngineLog().error("Webcam preview timed out waiting for frames from {}",
                                     deviceName);
        }));
}

void CaptureEngine::handleWebcamPreviewSample(const CaptureSampleBuffer& sample) {
    const auto& image = sample.imageBuffer();
    if (!image) return;
    // Done for every frame with an image, even one the throttle then skips, because its arrival
    // alone proves that the camera works. The time-out and the waiting text are no longer needed.
    if (webcamPreviewStartupTask()) m_environment.runLoop->invalidate(*webcamPreviewStartupTask());
    webcamPreviewStatusMessage.set(std::nullopt);
    const std::optional<HostTime> time = sample.presentationTimeStamp();
    // Skipped frames leave the last picture in place, and its presence keeps late starting or
    // running statuses from setting their texts again.
    if (time && !shouldDeliverWebcamPreviewFrame(*time)) {
        skippedPreviewFrameCount.modify([](std::int64_t& n) { ++n; });
        return;
    }
    deliveredPreviewFrameCount.modify([](std::int64_t& n) { ++n; });
    webcamPreviewPixelBuffer.set(image);
}

}  // namespace vexelo
