#include "Vexelo/App/RecordingSetup/PermissionBannerTexts.h"

namespace vexelo {

namespace {

bool grantedDuringRun(PermissionState now, bool grantedAtLaunch) {
    return now == PermissionState::granted && !grantedAtLaunch;
}

}  // namespace

bool PermissionBannerInput::showsRestartNotice() const {
    return grantedDuringRun(screenRecording, screenRecordingGrantedAtLaunch) ||
           grantedDuringRun(inputMonitoring, inputMonitoringGrantedAtLaunch);
}

std::string PermissionBannerInput::permissionRestartMessage() const {
    if (grantedDuringRun(screenRecording, screenRecordingGrantedAtLaunch)) {
        if (grantedDuringRun(inputMonitoring, inputMonitoringGrantedAtLaunch))
            return "Screen Recording and Input Monitoring are enabled, but the system only applies "
                   "them after Vexelo restarts. Relaunch now to start using them.";
        return "Screen Recording is enabled, but the system only applies it after Vexelo restarts. "
               "Relaunch now to start recording.";
    }
    return "Input Monitoring is enabled, but the system only applies it after Vexelo restarts. "
           "Relaunch now to capture richer keyboard metadata.";
}

bool PermissionBannerInput::showsInputMonitoringHint() const {
    return screenCapturePermitted && inputMonitoring != PermissionState::granted;
}

}  // namespace vexelo
