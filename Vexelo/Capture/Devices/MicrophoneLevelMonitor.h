#pragma once

// The live level meter of the recording window's setup step: its own small capture of the
// chosen (or default) microphone, a smoothed level between 0 and 1 at most 20 times a second,
// and its statuses, both handed to callbacks on the main thread. Every start and stop takes a
// fresh token, so late answers of an earlier start change nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class CaptureMainQueue;
class CaptureAuthorization;
class PulseAudioConnection;

struct MicrophoneLevelMonitorStatus {
    struct Unavailable {
        std::string reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Starting {
        std::string deviceName;
        bool operator==(const Starting&) const = default;
    };
    struct Running {
        std::string deviceName;
        bool operator==(const Running&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct RequestingPermission {
        bool operator==(const RequestingPermission&) const = default;
    };
    struct PermissionDenied {
        bool operator==(const PermissionDenied&) const = default;
    };

    std::variant<Unavailable, Starting, Running, Idle, RequestingPermission, PermissionDenied>
        value;

    static MicrophoneLevelMonitorStatus unavailable(std::string reason) {
        return {Unavailable{std::move(reason)}};
    }
    static MicrophoneLevelMonitorStatus starting(std::string name) {
        return {Starting{std::move(name)}};
    }
    static MicrophoneLevelMonitorStatus running(std::string name) {
        return {Running{std::move(name)}};
    }
    static MicrophoneLevelMonitorStatus idle() { return {Idle{}}; }
    static MicrophoneLevelMonitorStatus requestingPermission() { return {RequestingPermission{}}; }
    static MicrophoneLevelMonitorStatus permissionDenied() { return {PermissionDenied{}}; }

    bool operator==(const MicrophoneLevelMonitorStatus&) const = default;
};

// A microphone as the pickers list it: the sound server's source name and its description.
struct MicrophoneDevice {
    std::string uniqueID;
    std::string localizedName;
    bool operator==(const MicrophoneDevice&) const = default;
};

// The microphones of the sound server (monitors of outputs are not microphones), each once, in
// the server's order; empty when there is no server.
std::vector<MicrophoneDevice> availableMicrophoneDevices();
std::optional<MicrophoneDevice> microphoneDevice(const std::optional<std::string>& uniqueID);

class MicrophoneLevelMonitor : public std::enable_shared_from_this<MicrophoneLevelMonitor> {
public:
    struct Environment {
        CaptureMainQueue* mainQueue = nullptr;
        CaptureAuthorization* authorization = nullptr;
        // Seconds of a monotonic clock; throttles publishing.
        std::function<double()> mediaClock;
    };

    static constexpr const char* sessionQueueLabel = "com.kelvar.microphone.level.session";
    static constexpr const char* outputQueueLabel = "com.kelvar.microphone.level.output";

    // The Qt main thread, the system's answer on access and the monotonic clock.
    static std::shared_ptr<MicrophoneLevelMonitor> create();
    static std::shared_ptr<MicrophoneLevelMonitor> create(Environment environment);
    ~MicrophoneLevelMonitor();

    // Set by the owner on the main thread, read only there.
    std::function<void(float)> onLevelChange;
    std::function<void(const MicrophoneLevelMonitorStatus&)> onStatusChange;

    // Main thread.
    void start(const std::optional<std::string>& deviceID);
    void stop(bool publishIdle);

    // Output queue: one buffer of interleaved samples, measured per channel as average power.
    void processAudioBuffer(const float* samples, std::size_t frames, unsigned channels);
    // Output queue: the channels' average power in dB relative to full scale.
    void processChannelPowers(std::span<const float> averagePowerLevels);

    // The loudest channel mapped onto 0...1: -60 dB and below are 0, 0 dB and above are 1.
    static float normalizedPowerLevel(std::span<const float> averagePowerLevels);
    float smoothedLevel() const { return m_smoothedLevel.load(); }

private:
    explicit MicrophoneLevelMonitor(Environment environment);

    Uuid currentToken() const;
    Uuid renewToken();
    void scheduleConfiguration(const std::optional<std::string>& deviceID, Uuid token);
    void configureSession(const std::optional<std::string>& deviceID, Uuid token);
    void teardownSession();
    void fail(const std::string& text);
    void publishStatus(MicrophoneLevelMonitorStatus status);
    void publishLevel(float level);

    Environment m_environment;
    SerialDispatchQueue m_sessionQueue{sessionQueueLabel};
    // The session: a connection whose loop thread is the output queue; touched only on the
    // session queue (and by the release).
    std::unique_ptr<PulseAudioConnection> m_currentInput;

    mutable std::mutex m_tokenMutex;
    Uuid m_startToken;
    std::atomic<float> m_smoothedLevel{0.0f};
    std::atomic<double> m_lastPublishedAt{0.0};
};

}  // namespace vexelo
