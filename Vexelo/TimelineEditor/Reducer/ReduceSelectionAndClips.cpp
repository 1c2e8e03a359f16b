#include "Vexelo/TimelineEditor/TimelineEditReducer.h"

namespace vexelo {

// SCAFFOLD: replaced by the handler's real cases.
bool reduceSelectionAndClips(TimelineEditContext&, const TimelineEditOperation&) { return false; }

}  // namespace vexelo
