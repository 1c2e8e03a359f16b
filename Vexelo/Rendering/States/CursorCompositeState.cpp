#include "Vexelo/Rendering/States/CursorCompositeState.h"

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {}  // namespace vexelo
