#pragma once

// The five privacy permissions as the application shows them: read from the platform, mapped
// onto PermissionState, requested when the user asks, and whether a grant made during this run
// needs a restart. Lives on the main thread, whose Qt event loop must run for the asynchronous
// requests to finish.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Capture/Sources/PermissionPlatform.h"
#include "Vexelo/Capture/Sources/QueuedCallTarget.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class WindowResizeHelperClient;

enum class PermissionState { granted, notDetermined, denied, optionalNotGranted };

// The mappings of the platform's answers.
PermissionState screenRecordingStateFor(bool preflight);
PermissionState captureStateFor(int authorizationStatus);
PermissionState listenEventStateFor(int access);
PermissionState accessibilityStateFor(bool trusted);

enum class PermissionsCoordinatorProperty : std::uint8_t {
    screenRecording,
    microphone,
    camera,
    inputMonitoring,
    accessibility,
};

class PermissionsCoordinatorChanges {
public:
    bool contains(PermissionsCoordinatorProperty property) const {
        return (m_bits & bit(property)) != 0;
    }
    bool empty() const { return m_bits == 0; }
    void insert(PermissionsCoordinatorProperty property) { m_bits |= bit(property); }
    void formUnion(const PermissionsCoordinatorChanges& more) { m_bits |= more.m_bits; }
    bool operator==(const PermissionsCoordinatorChanges&) const = default;

private:
    static std::uint32_t bit(PermissionsCoordinatorProperty property) {
        return std::uint32_t{1} << static_cast<unsigned>(property);
    }
    std::uint32_t m_bits = 0;
};

class PermissionsCoordinator : public std::enable_shared_from_this<PermissionsCoordinator> {
public:
    struct Environment {
        std::shared_ptr<PermissionPlatform> platform;
        // The user defaults file (QSettings, INI); empty: the application's own settings.
        QString settingsFile;
        // Where usage events go; empty: defaultUsageEventLogPath().
        std::string usageEventLogPath;
        // Empty: the process's own arguments.
        QStringList launchArguments;
        // Nothing: the shared client.
        const WindowResizeHelperClient* windowHelper = nullptr;
        // The platform's checks (an X connection each, a sound server's answer, a device scan)
        // run on a worker, never on the main thread: create() checks nothing, and every state
        // stays not determined until the first answer comes back.
        bool checksOnWorker = false;
    };

    static constexpr const char* screenRecordingPromptedKey =
        "Vexel.Permissions.ScreenRecordingPrompted";

    // Call on the main thread.
    static std::shared_ptr<PermissionsCoordinator> create(Environment environment);
    ~PermissionsCoordinator();

    PermissionState screenRecording() const { return m_screenRecording; }
    PermissionState microphone() const { return m_microphone; }
    PermissionState camera() const { return m_camera; }
    PermissionState inputMonitoring() const { return m_inputMonitoring; }
    PermissionState accessibility() const { return m_accessibility; }
    bool screenRecordingGrantedAtLaunch() const { return m_screenRecordingGrantedAtLaunch; }
    bool inputMonitoringGrantedAtLaunch() const { return m_inputMonitoringGrantedAtLaunch; }
    bool needsRestartToFinishEnabling() const;

    [[nodiscard]] Subscription subscribe(std::function<void(const PermissionsCoordinatorChanges&)>);

    void refresh();
    // Checks again off the main thread (at once, with checksOnWorker unset) and runs `answered`
    // on the main thread once the states are set. Asked again while a check is out, the next
    // answer serves both.
    void refreshAsync(std::function<void()> answered = {});
    bool checksOnWorker() const { return m_environment.checksOnWorker; }
    // Whether any check has answered yet.
    bool hasAnswered() const { return m_answered; }
    // A successful listing of the sources shows that the screen can be recorded.
    void noteScreenRecordingGranted();
    void requestScreenRecordingPermission();
    void requestInputMonitoringPermission();
    // These finish on the main thread; `finished` runs once the property is set.
    void requestMicrophonePermission(std::function<void()> finished = {});
    void requestCameraPermission(std::function<void()> finished = {});
    void requestAccessibilityPermission(std::function<void()> finished = {});

private:
    explicit PermissionsCoordinator(Environment environment);

    void assign(PermissionState& field, PermissionState value,
                PermissionsCoordinatorProperty property);
    void requestCapture(CaptureMediaType type, std::function<void()> finished);
    void onMainThread(std::function<void(PermissionsCoordinator&)> work);
    // What the platform says of each permission, asked on either thread and taken on the main one.
    struct PlatformAnswer;
    void take(const PlatformAnswer& answer);
    void recordScreenRecordingDenied();

    Environment m_environment;
    PermissionState m_screenRecording = PermissionState::notDetermined;
    PermissionState m_microphone = PermissionState::notDetermined;
    PermissionState m_camera = PermissionState::notDetermined;
    PermissionState m_inputMonitoring = PermissionState::notDetermined;
    PermissionState m_accessibility = PermissionState::optionalNotGranted;
    bool m_screenRecordingGrantedAtLaunch = false;
    bool m_inputMonitoringGrantedAtLaunch = false;
    bool m_answered = false;
    bool m_checking = false;
    std::vector<std::function<void()>> m_waitingForAnswer;
    Observable<PermissionsCoordinatorChanges> m_observable;
    QueuedCallTarget m_mainThread;
};

}  // namespace vexelo
