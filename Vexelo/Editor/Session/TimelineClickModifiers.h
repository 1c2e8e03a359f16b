#pragma once

#include <functional>

#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

// The keys held with a click on a lane item or a canvas item: Shift widens the selection,
// Command toggles the item in it.
struct TimelineClickModifiers {
    bool shift = false;
    bool command = false;
};

// What a click on a lane item selects. The editor hands its lanes its shared rules (Shift ranges
// from its anchor, the item's inspector tab); a lane without them uses applyTimelineItemClick.
using TimelineItemClickHandler =
    std::function<void(const TimelineSelectionItem& item, TimelineClickModifiers modifiers)>;

}  // namespace vexelo
