/*
 * Explicitly instantiates RecordedLane for the entries of the project's lane list.
 */
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

#define VEXELO_INSTANTIATE_LANE(...) template class RecordedLane<__VA_ARGS__>;
VEXELO_TIMELINE_PROJECT_LANES(VEXELO_INSTANTIATE_LANE)
#undef VEXELO_INSTANTIATE_LANE

}  // namespace vexelo
