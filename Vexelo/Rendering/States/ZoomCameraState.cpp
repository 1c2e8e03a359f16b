#include "Vexelo/Rendering/States/ZoomCameraState.h"

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {}  // namespace vexelo
