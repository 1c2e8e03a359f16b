#pragma once

// Carrying out one automatic edit suggestion of the project's suggestion lane: a cut, a speed-up
// or a zoom onto what was typed into the terminal or what the agent answered. Changes the project
// in place inside the edit being applied and never throws.

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Carries the suggestion with `id` out (a cut as a ripple deletion of its range, a speed-up at its
// suggested speed or 2, a zoom as a zoom segment), takes every suggestion with that id off the
// lane and selects the first suggestion left. False, with the project as it was, when no
// suggestion has the id or its operation refuses.
bool applyAutoEditSuggestion(TimelineProject& project, const Uuid& id);

// Adds a zoom segment with the suggestion's id over the free stretch of the zoom lane nearest its
// middle, at least 4.5 s long where there is room, framing its suggested region; selects it and
// shows the zoom lane. False, nothing changed, without a suggested region or without a free
// stretch of at least 0.08 s.
bool addZoomSegmentFromSuggestion(TimelineProject& project,
                                  const TimelineAutoEditSuggestion& suggestion);

}  // namespace vexelo
