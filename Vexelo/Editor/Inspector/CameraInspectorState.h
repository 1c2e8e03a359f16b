#pragma once

// The editor window's camera view state: what the camera tab reads and writes beside the
// project. It is never saved and never enters the undo history.

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

struct CameraInspectorState {
    // Whether the camera overlay is shown; set from the webcam tracks' visibility each time the
    // editor is shown.
    bool showWebcamPip = true;
    // The size the PiP Size control shows while the project has no size of its own.
    double pipSizeScale = 0.24;
    // Shared by every disclosure section of the inspector, not only the camera tab's.
    InspectorDisclosureSectionSet expandedInspectorSectionIDs;
    bool isPickingGreenScreenKeyColor = false;
    // Each new value asks the live camera view for one key-colour detection.
    Uuid greenScreenAutoDetectRequestID = Uuid::random();
    // Identity of the keying sliders and the key-colour block; a new value rebuilds them.
    Uuid greenScreenControlsRefreshID = Uuid::random();
};

}  // namespace vexelo
