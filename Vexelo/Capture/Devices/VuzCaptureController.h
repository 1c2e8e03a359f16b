#pragma once

// The voice-over recorder: one take at a time, the microphone and in camera mode also the
// camera, written into one QuickTime movie (AAC sound, H.264 picture at the camera's size).
// The owner drives it prepare, begin, stop (or cancel) from the main thread; the capture work
// runs on the recorder's own serial session queue, so no call blocks the main thread. Level,
// preview images and statuses reach the owner through the three callbacks, always on the main
// queue, and every completion handler is called exactly once, on the main queue.
//
// The operations are virtual so that an owner's tests can put a recorder of their own in its
// place.

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

namespace vexelo {

class CaptureMainQueue;
class CaptureAuthorization;
class CameraDiscovery;

enum class VuzCaptureMode { audioOnly, audioAndWebcam };

struct VuzCaptureStatus {
    struct PermissionDenied {
        std::string message;
        bool operator==(const PermissionDenied&) const = default;
    };
    struct Recording {
        std::filesystem::path url;
        bool operator==(const Recording&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct RequestingPermission {
        bool operator==(const RequestingPermission&) const = default;
    };
    struct Starting {
        bool operator==(const Starting&) const = default;
    };
    struct Finishing {
        bool operator==(const Finishing&) const = default;
    };

    std::variant<PermissionDenied, Recording, Failed, Idle, RequestingPermission, Starting,
                 Finishing>
        value;

    static VuzCaptureStatus permissionDenied(std::string message) {
        return {PermissionDenied{std::move(message)}};
    }
    static VuzCaptureStatus recording(std::filesystem::path url) {
        return {Recording{std::move(url)}};
    }
    static VuzCaptureStatus failed(std::string message) { return {Failed{std::move(message)}}; }
    static VuzCaptureStatus idle() { return {Idle{}}; }
    static VuzCaptureStatus requestingPermission() { return {RequestingPermission{}}; }
    static VuzCaptureStatus starting() { return {Starting{}}; }
    static VuzCaptureStatus finishing() { return {Finishing{}}; }

    bool operator==(const VuzCaptureStatus&) const = default;
};

// A camera preview image is a CameraSampleBuffer: 32-bit B, G, R, A pixels (width × height,
// bytesPerRow apart) that nobody changes once made and that every copy shares. A widget shows
// one as
//   QImage(frame.pixels->data(), frame.width, frame.height, frame.bytesPerRow,
//          QImage::Format_RGB32)
// keeping a copy of the buffer (or calling QImage::copy()) as long as the QImage lives.
using VuzPreviewImage = CameraSampleBuffer;

class VuzCaptureController : public std::enable_shared_from_this<VuzCaptureController> {
public:
    // A completion without a value: a null exception_ptr when the step succeeded, else the
    // error (a VuzCaptureError, or the file system's or a device's own error), whose what() is
    // the text shown to the user.
    using Completion = std::function<void(std::exception_ptr error)>;
    // The written movie when `error` is null; else the error and an empty path.
    using StopCompletion =
        std::function<void(const std::filesystem::path& url, std::exception_ptr error)>;
    using DurationCompletion = std::function<void(double seconds)>;

    struct Environment {
        CaptureMainQueue* mainQueue = nullptr;
        CaptureAuthorization* authorization = nullptr;
        // The cameras to choose from; the system's V4L2 cameras when null.
        const CameraDiscovery* cameraDiscovery = nullptr;
        // Seconds of a monotonic clock; throttles the level and the preview.
        std::function<double()> mediaClock;
    };

    static constexpr const char* sessionQueueLabel = "com.kelvar.vuz.capture.session";
    static constexpr const char* audioQueueLabel = "com.kelvar.vuz.capture.audio";
    static constexpr const char* videoQueueLabel = "com.kelvar.vuz.capture.video";

    // The Qt main thread, the system's answer on access, the sound server's microphones and
    // the V4L2 cameras.
    static std::shared_ptr<VuzCaptureController> create();
    static std::shared_ptr<VuzCaptureController> create(Environment environment);
    virtual ~VuzCaptureController();

    // Set by the owner on the main thread before it prepares; called only on the main queue.
    std::function<void(float level)> onLevelChange;
    std::function<void(const VuzPreviewImage& image)> onPreviewImage;
    std::function<void(const VuzCaptureStatus& status)> onStatusChange;

    // Main thread. Checks access, builds and starts the session for `outputURL` (its folder is
    // made, a file there is replaced); afterwards recording can begin at once. An absent or
    // empty identifier means the system's default device.
    virtual void prepare(VuzCaptureMode mode, const std::filesystem::path& outputURL,
                         const std::optional<std::string>& audioDeviceID,
                         const std::optional<std::string>& cameraDeviceID, Completion done);
    // Main thread. Starts writing the prepared file.
    virtual void beginPreparedRecording(Completion done);
    // Main thread. Stops writing; `done` comes once the file is complete. A second stop while
    // one is finishing gets the same answer as the first.
    virtual void stop(StopCompletion done);
    // Main thread. Seconds the movie has recorded so far; 0 before recording starts.
    virtual void currentRecordedDuration(DurationCompletion done);
    // Main thread; returns at once. Abandons the take and deletes its file.
    virtual void cancel();
    // Main thread: whether the movie output is writing a file now.
    virtual bool isMovieOutputRecording() const;

    // The loudest channel's average power (dB relative to full scale) on 0...1: -60 dB and
    // below are 0, 0 dB and above (or a channel that reads no number) are 1.
    static float normalizedPowerLevel(std::span<const float> averagePowerLevels);

protected:
    // For a recorder that stands in for this one in an owner's tests: no session, no queues.
    VuzCaptureController();

private:
    struct Session;
    explicit VuzCaptureController(Environment environment);

    Environment m_environment;
    std::unique_ptr<Session> m_session;
};

}  // namespace vexelo
