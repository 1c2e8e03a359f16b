#pragma once

// The setup screen's values read from the recording window's state.

#include "Vexelo/App/RecordingSetup/PermissionBannerTexts.h"
#include "Vexelo/App/RecordingSetup/RecordingDashboardSnapshot.h"
#include "Vexelo/App/RecordingSetup/RecordingSetupSnapshot.h"

namespace vexelo {

class RecordingWindowState;

RecordingSetupSnapshot recordingSetupSnapshot(const RecordingWindowState& state);
RecordingDashboardSnapshot recordingDashboardSnapshot(const RecordingWindowState& state);
PermissionBannerInput permissionBannerInput(const RecordingWindowState& state);

}  // namespace vexelo
