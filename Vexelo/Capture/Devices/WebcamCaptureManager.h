#pragma once

// The camera session behind the webcam preview and the webcam movie: the capture engine starts
// it with a camera, a resolution and a frame rate, and receives every frame on the session's
// serial output queue and every status on the main thread. A fresh token at every start and
// stop makes a late permission answer of an earlier start harmless.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

namespace vexelo {

class CaptureMainQueue;
class CaptureAuthorization;
class CameraDiscovery;

struct WebcamCaptureStatus {
    struct Unavailable {
        std::string message;
        bool operator==(const Unavailable&) const = default;
    };
    struct Starting {
        std::string deviceName;
        std::string preset;
        bool operator==(const Starting&) const = default;
    };
    struct Running {
        std::string deviceName;
        std::string preset;
        bool operator==(const Running&) const = default;
    };
    struct RequestingPermission {
        bool operator==(const RequestingPermission&) const = default;
    };
    struct PermissionDenied {
        bool operator==(const PermissionDenied&) const = default;
    };

    std::variant<Unavailable, Starting, Running, RequestingPermission, PermissionDenied> value;

    static WebcamCaptureStatus unavailable(std::string message) {
        return {Unavailable{std::move(message)}};
    }
    static WebcamCaptureStatus starting(std::string deviceName, std::string preset) {
        return {Starting{std::move(deviceName), std::move(preset)}};
    }
    static WebcamCaptureStatus running(std::string deviceName, std::string preset) {
        return {Running{std::move(deviceName), std::move(preset)}};
    }
    static WebcamCaptureStatus requestingPermission() { return {RequestingPermission{}}; }
    static WebcamCaptureStatus permissionDenied() { return {PermissionDenied{}}; }

    bool operator==(const WebcamCaptureStatus&) const = default;
};

class WebcamCaptureManager : public std::enable_shared_from_this<WebcamCaptureManager> {
public:
    using SampleBufferHandler = std::function<void(const CameraSampleBuffer&)>;
    using StatusHandler = std::function<void(const WebcamCaptureStatus&)>;

    struct Environment {
        CaptureMainQueue* mainQueue = nullptr;
        CaptureAuthorization* authorization = nullptr;
        const CameraDiscovery* discovery = nullptr;
    };

    static constexpr const char* outputQueueLabel = "com.kelvar.webcam.capture";

    // The Qt main thread, the system's answer on access and V4L2 discovery.
    static std::shared_ptr<WebcamCaptureManager> create();
    static std::shared_ptr<WebcamCaptureManager> create(Environment environment);
    ~WebcamCaptureManager();

    // May be replaced on the main thread while frames arrive: each frame goes to the old
    // handler or the new one, never to one half replaced.
    void setOnSampleBuffer(SampleBufferHandler handler);
    // Main thread only.
    void setOnStatusChange(StatusHandler handler) { m_onStatusChange = std::move(handler); }

    // Main thread. An absent or empty id means the default camera.
    void start(const std::optional<std::string>& cameraID, RecordingWebcamResolution resolution,
               int frameRate);
    void stop();

    const CameraCaptureSession& session() const { return m_session; }

private:
    explicit WebcamCaptureManager(Environment environment);

    void configureAndStart(const std::optional<std::string>& cameraID,
                           RecordingWebcamResolution resolution, int frameRate, Uuid token);
    void publishStatus(WebcamCaptureStatus status);
    void deliver(const CameraSampleBuffer& frame);

    Environment m_environment;
    std::mutex m_sampleBufferMutex;
    std::shared_ptr<const SampleBufferHandler> m_onSampleBuffer;
    StatusHandler m_onStatusChange;
    CameraCaptureSession m_session;
    std::shared_ptr<CameraVideoDataOutput> m_videoOutput;
    std::shared_ptr<CameraDeviceInput> m_currentInput;
    Uuid m_startToken;
};

}  // namespace vexelo
