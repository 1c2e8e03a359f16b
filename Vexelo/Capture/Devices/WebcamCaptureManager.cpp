/*
 * Runs one camera session at a time and passes its frames and statuses to the owner's two
 * handlers. A start tears down the previous session, settles camera access, then selects a camera,
 * attaches input and output and runs the session. Frames arrive on the output's thread and reach
 * their handler under a mutex-guarded lookup, while statuses go through the main queue. The start
 * token ties a delayed permission answer to the start that asked for it.
 */
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"

#include "Vexelo/Capture/Devices/CameraSelection.h"
#include "Vexelo/Capture/Devices/CaptureAuthorization.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/VuzCaptureError.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& webcamLog() {
    static const Logger log("WebcamCaptureManager");
    return log;
}

constexpr const char* cameraUnavailableOnThisSystem =
    "Camera access is unavailable on this computer.";

}  // namespace

std::shared_ptr<WebcamCaptureManager> WebcamCaptureManager::create() {
    return create({&qtCaptureMainQueue(), &systemCaptureAuthorization(), &systemCameraDiscovery()});
}

// The constructor is private, which rules out make_shared. The manager must be owned by a
// shared_ptr, since weak_from_this would otherwise yield an empty pointer and publishStatus would
// deliver nothing.
std::shared_ptr<WebcamCaptureManager> WebcamCaptureManager::create(Environment environment) {
    return std::shared_ptr<WebcamCaptureManager>(new WebcamCaptureManager(environment));
}

WebcamCaptureManager::WebcamCaptureManager(Environment environment)
    : m_environment(environment), m_startToken(Uuid::random()) {}

WebcamCaptureManager::~WebcamCaptureManager() {
    // The output's thread calls back into this manager: it ends before the members go.
    m_session.stopRunning();
    if (m_videoOutput) m_videoOutput->setSampleBufferDelegate({}, outputQueueLabel);
}

// An empty handler is stored as a null pointer, so deliver needs to test only the pointer. The new
// handler is allocated before the lock is taken, which keeps the output's thread from waiting on
// it.
void WebcamCaptureManager::setOnSampleBuffer(SampleBufferHandler handler) {
    auto replacement =
        handler ? std::make_shared<const SampleBufferHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(m_sampleBufferMutex);
    m_onSampleBuffer = std::move(replacement);
}

// Runs on the output's thread. The lock covers only the pointer copy, so a handler may itself call
// setOnSampleBuffer without deadlock, and the copy keeps a handler alive while it runs. A replaced
// handler can therefore still be finishing a frame after setOnSampleBuffer has returned.
void WebcamCaptureManager::deliver(const CameraSampleBuffer& frame) {
    std::shared_ptr<const SampleBufferHandler> handler;
    {
        std::lock_guard lock(m_sampleBufferMutex);
        handler = m_onSampleBuffer;
    }
    if (handler) (*handler)(frame);
}

void WebcamCaptureManager::start(const std::optional<std::string>& cameraID,
                                 RecordingWebcamResolution resolution, int frameRate) {
    stop();
    // For example, a first start takes token A and waits for the permission answer; a second start
    // makes the token B. When the first answer arrives, A differs from B and it is dropped, so
    // only the second start can configure the session.
    m_startToken = Uuid::random();
    const Uuid token = m_startToken;
    switch (m_environment.authorization->authorizationStatus(CaptureMediaType::video)) {
        case CaptureAuthorizationStatus::restricted:
        case CaptureAuthorizationStatus::denied:
            webcamLog().error("Webcam access denied or restricted.");
            publishStatus(WebcamCaptureStatus::permissionDenied());
            return;
        case CaptureAuthorizationStatus::authorized:
            configureAndStart(cameraID, resolution, frameRate, token);
            return;
        case CaptureAuthorizationStatus::notDetermined: {
            publishStatus(WebcamCaptureStatus::requestingPermission());
            // The pending answer holds only a weak pointer and so does not keep the manager alive.
            // The queue pointer is copied out because the callback must reach the main queue
            // without touching the manager.
            std::weak_ptr<WebcamCaptureManager> weak = weak_from_this();
            CaptureMainQueue* mainQueue = m_environment.mainQueue;
            m_environment.authorization->requestAccess(
                CaptureMediaType::video,
                [weak, mainQueue, cameraID, resolution, frameRate, token](bool granted) {
                    mainQueue->async([weak, cameraID, resolution, frameRate, token, granted] {
                        auto self = weak.lock();
                        // Checked on the main queue, where start and stop also change the token,
                        // so the token needs no lock.
                        if (!self || self->m_startToken != token) return;
                        if (granted) {
                            self->configureAndStart(cameraID, resolution, frameRate, token);
                        } else {
                            webcamLog().error("Webcam access denied after permission prompt.");
                            self->publishStatus(WebcamCaptureStatus::permissionDenied());
                        }
                    });
                });
            return;
        }
    }
    // Each case above returns, so this point is reached only by a status outside the four
    // enumerators.
    webcamLog().error("{}", cameraUnavailableOnThisSystem);
    publishStatus(WebcamCaptureStatus::unavailable(cameraUnavailableOnThisSystem));
}

// Runs on the main thread with access granted. Each early return below commits the configuration
// first, so that beginConfiguration is paired, and then publishes why the camera is unavailable.
void WebcamCaptureManager::configureAndStart(const std::optional<std::string>& cameraID,
                                             RecordingWebcamResolution resolution, int frameRate,
                                             Uuid token) {
    if (m_startToken != token) return;
    m_session.beginConfiguration();
    CameraCaptureSelection selection;
    try {
        selection = configureCameraSelection(m_session, cameraID, resolution, frameRate,
                                             *m_environment.discovery);
    } catch (const VuzCaptureError& error) {
        webcamLog().error("No webcam device available");
        m_session.commitConfiguration();
        // The selection error's own text becomes the status message; noCamera, for instance, shows
        // "No camera is available on this computer."
        publishStatus(WebcamCaptureStatus::unavailable(error.what()));
        return;
    }
    const std::string name = selection.device->localizedName();
    const std::string label =
        webcamPresetLabel(selection.resolution, selection.sessionPreset, selection.frameRate);
    publishStatus(WebcamCaptureStatus::starting(name, label));

    std::shared_ptr<CameraDeviceInput> input;
    try {
        input = CameraDeviceInput::create(selection.device);
    } catch (const CameraError& error) {
        webcamLog().error("Failed to create webcam input: {}", error.what());
        m_session.commitConfiguration();
        publishStatus(WebcamCaptureStatus::unavailable("Could not open " + name + "."));
        return;
    }
    if (!m_session.canAddInput(input)) {
        const std::string text = "The camera input for " + name + " could not be attached.";
        webcamLog().error("{}", text);
        m_session.commitConfiguration();
        publishStatus(WebcamCaptureStatus::unavailable(text));
        return;
    }
    m_session.addInput(input);
    // Kept so that stop can detach the input, also when attaching the output fails further down.
    m_currentInput = input;

    auto output = std::make_shared<CameraVideoDataOutput>();
    output->alwaysDiscardsLateVideoFrames = true;
    output->pixelFormat = cameraPixelFormatBGRA;
    // The output's thread ends before this manager does (stop and the destructor end it).
    output->setSampleBufferDelegate({[this](const CameraSampleBuffer& frame) { deliver(frame); },
                                     [] { webcamLog().debug("Dropped webcam sample buffer."); }},
                                    outputQueueLabel);
    if (!m_session.canAddOutput(output)) {
        const std::string text = "The video output for " + name + " could not be attached.";
        webcamLog().error("{}", text);
        // This output never reaches m_videoOutput, so neither stop nor the destructor would clear
        // the callback that captures this manager.
        output->setSampleBufferDelegate({}, outputQueueLabel);
        m_session.commitConfiguration();
        publishStatus(WebcamCaptureStatus::unavailable(text));
        return;
    }
    m_session.addOutput(output);
    m_videoOutput = output;

    // A selected format is applied to the device itself. If that fails, a fallback preset is set
    // on the session and the frame rate is capped separately; without a selected format only the
    // cap is applied.
    if (selection.format) {
        if (!applyCameraFormat(*selection.device, *selection.format, selection.frameRate)) {
            if (auto preset = fallbackSessionPreset(m_session)) {
                m_session.setSessionPreset(*preset);
                capCameraFrameRate(*selection.device, selection.frameRate);
            }
        }
    } else {
        capCameraFrameRate(*selection.device, selection.frameRate);
    }
    m_session.commitConfiguration();
    m_session.startRunning();

    // startRunning's result is read back from the session, so the running status is published only
    // once the session reports that it runs.
    if (m_session.isRunning()) {
        publishStatus(WebcamCaptureStatus::running(name, label));
    } else {
        const std::string text = "The camera session for " + name + " failed to start.";
        webcamLog().error("{} {}", text, m_session.lastError());
        publishStatus(WebcamCaptureStatus::unavailable(text));
    }
}

// The session is stopped before its parts are detached, so no frame arrives during the teardown.
// The null checks let it run when nothing was started, as on the first start. It publishes no
// status.
void WebcamCaptureManager::stop() {
    m_startToken = Uuid::random();
    m_session.stopRunning();
    m_session.beginConfiguration();
    if (m_videoOutput) {
        m_session.removeOutput(m_videoOutput);
        m_videoOutput->setSampleBufferDelegate({}, outputQueueLabel);
    }
    if (m_currentInput) m_session.removeInput(m_currentInput);
    m_videoOutput.reset();
    m_currentInput.reset();
    m_session.commitConfiguration();
}

// The handler is looked up when the queued task runs, so one set in the meantime gets the status,
// and a manager destroyed by then gets nothing.
void WebcamCaptureManager::publishStatus(WebcamCaptureStatus status) {
    std::weak_ptr<WebcamCaptureManager> weak = weak_from_this();
    m_environment.mainQueue->async([weak, status = std::move(status)] {
        auto self = weak.lock();
        if (self && self->m_onStatusChange) self->m_onStatusChange(status);
    });
}

}  // namespace vexelo
