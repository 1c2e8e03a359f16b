#pragma once

// The editor window's camera view state: what the camera tab reads and writes beside the
// project. It is never saved and never enters the undo history.

#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

struct CameraInspectorState {
    // The size the PiP Size control shows while the project has no size of its own.
    double pipSizeScale = 0.24;
    bool isPickingGreenScreenKeyColor = false;
    // Each new value asks the live camera view for one key-colour detection.
    Uuid greenScreenAutoDetectRequestID = Uuid::random();
    // Identity of the keying sliders and the key-colour block; a new value rebuilds them.
    Uuid greenScreenControlsRefreshID = Uuid::random();
};

}  // namespace vexelo
