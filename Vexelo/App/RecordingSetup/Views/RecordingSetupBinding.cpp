/*
 * Copies what the setup screen shows out of the recording window's state into plain value structs,
 * so the widgets read one filled snapshot instead of asking the engine, the source provider and
 * the permissions themselves. The functions take the state as const and keep nothing between
 * calls. The dashboard snapshot builds a setup snapshot on the way, because the resolved
 * performance mode is worked out there.
 */
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"

#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"

namespace vexelo {

RecordingSetupSnapshot recordingSetupSnapshot(const RecordingWindowState& state) {
    RecordingSetupSnapshot s;
    const CaptureSourceProvider& provider = state.sourceProvider();
    s.selectedSource = state.selectedSource();
    s.selectedSourceMode = state.selectedSourceMode();
    s.selectedArea = state.selectedArea();
    s.selectedSourceContentRect = state.selectedSourceContentRect();
    // The listed frame stays unset when nothing is selected or when the provider no longer lists
    // the selected id.
    if (s.selectedSource)
        if (auto listed = provider.sourceItem(s.selectedSource->id))
            s.listedSourceFrame = listed->frame;
    // The content rect is asked of the half-filled snapshot itself, so the fields it reads must be
    // assigned above this line.
    if (s.selectedSource)
        s.areaCaptureRect = state.areaCaptureRect(*s.selectedSource, s.sourceContentRect());
    // The area holds only a display id; its title is left at the default when that display is not
    // listed.
    if (s.selectedArea)
        if (auto display =
                provider.sourceItem(CaptureSourceType::display(s.selectedArea->displayID)))
            s.areaDisplayTitle = display->title;
    s.recordingConfig = state.recordingConfig();
    s.includesSystemAudioSource = state.includesSystemAudioSource();
    s.includesMicrophoneSource = state.includesMicrophoneSource();
    s.includesWebcamSource = state.includesWebcamSource();
    for (const auto& option : state.microphoneOptions())
        s.microphoneOptions.push_back({option.id, option.name});
    const PerformancePolicyStore& policy = state.performancePolicy();
    s.selectedPerformanceMode = policy.selectedMode();
    s.performanceSignals = policy.performanceSignals();
    s.performanceStatus = policy.statusSummary();
    s.inputMonitoring = state.permissionsCoordinator().inputMonitoring();
    s.showContextDebugOverlay = state.showContextDebugOverlay();
    s.isRecording = state.captureEngine().isRecording();
    s.hasRecordableSource = state.hasRecordableSource();
    return s;
}

RecordingDashboardSnapshot recordingDashboardSnapshot(const RecordingWindowState& state) {
    const CaptureEngine& engine = state.captureEngine();
    RecordingDashboardSnapshot d;
    d.isPaused = engine.isPaused();
    d.recordingDuration = engine.recordingDuration();
    d.frameCount = engine.frameCount();
    d.measuredRecordedFrameRate = engine.measuredRecordedFrameRate();
    d.activeRecordingFrameRate = engine.activeRecordingFrameRate();
    const RecordingSetupSnapshot setup = recordingSetupSnapshot(state);
    // The frame rate comes from the effective configuration, not from the recordingConfig copied
    // into the setup snapshot.
    d.effectiveFrameRate = state.effectiveRecordingConfig().frameRate;
    d.droppedVideoFrameCount = engine.droppedVideoFrameCount();
    d.skippedIncompleteScreenFrameCount = engine.skippedIncompleteScreenFrameCount();
    d.currentContext = engine.currentContext();
    d.resolvedPerformanceMode = setup.resolvedPerformanceMode();
    return d;
}

PermissionBannerInput permissionBannerInput(const RecordingWindowState& state) {
    const PermissionsCoordinator& permissions = state.permissionsCoordinator();
    PermissionBannerInput input;
    input.screenRecording = permissions.screenRecording();
    input.inputMonitoring = permissions.inputMonitoring();
    input.screenRecordingGrantedAtLaunch = permissions.screenRecordingGrantedAtLaunch();
    input.inputMonitoringGrantedAtLaunch = permissions.inputMonitoringGrantedAtLaunch();
    // This flag comes from the source provider, unlike the others, which the permissions
    // coordinator supplies.
    input.screenCapturePermitted = state.sourceProvider().permissionGranted();
    return input;
}

}  // namespace vexelo
