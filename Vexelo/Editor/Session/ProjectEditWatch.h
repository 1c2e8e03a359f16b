#pragma once

// The store watch of a view that does not show the playhead: playback moves the playhead at
// every tick, and such a view has nothing to do then.

#include <functional>

#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineEditorStore;

// What else wakes the view: only a change of the project, or a change of anything the store
// holds.
enum class ProjectEditWatched { project, everything };

// Runs `changed` after every change the store reports but a playhead move alone.
Subscription watchBeyondPlayhead(TimelineEditorStore& store, std::function<void()> changed,
                                 ProjectEditWatched watched = ProjectEditWatched::project);

}  // namespace vexelo
