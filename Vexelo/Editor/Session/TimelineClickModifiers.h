#pragma once

namespace vexelo {

// The keys held with a click on a lane item or a canvas item: Shift widens the selection,
// Command toggles the item in it.
struct TimelineClickModifiers {
    bool shift = false;
    bool command = false;
};

}  // namespace vexelo
