#pragma once

// When the settings list shows its two permission banners, and what the restart notice says.

#include <string>

#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"

namespace vexelo {

inline constexpr const char* permissionRestartTitle = "Restart to finish enabling";
inline constexpr const char* inputMonitoringHintTitle = "Input Monitoring Improves Metadata";
inline constexpr const char* inputMonitoringHintText =
    "Recording can start without this. Enable Input Monitoring to capture richer local keyboard "
    "metadata for smarter auto-edits.";

struct PermissionBannerInput {
    PermissionState screenRecording = PermissionState::notDetermined;
    PermissionState inputMonitoring = PermissionState::notDetermined;
    bool screenRecordingGrantedAtLaunch = false;
    bool inputMonitoringGrantedAtLaunch = false;
    // The source list could be read: screen capture is permitted.
    bool screenCapturePermitted = false;

    // A permission granted during this run that applies only after a relaunch.
    bool showsRestartNotice() const;
    std::string permissionRestartMessage() const;
    bool showsInputMonitoringHint() const;
};

}  // namespace vexelo
