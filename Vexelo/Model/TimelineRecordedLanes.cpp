#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

#define VEXELO_INSTANTIATE_LANE(kind, ...) VEXELO_RECORDED_LANE_MEMBERS(, kind, __VA_ARGS__)
VEXELO_TIMELINE_PROJECT_LANES(VEXELO_INSTANTIATE_LANE)
#undef VEXELO_INSTANTIATE_LANE

}  // namespace vexelo
