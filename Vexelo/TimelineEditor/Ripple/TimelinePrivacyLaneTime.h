#pragma once

// Redactions and text replacements are kept in timeline time, like every other lane, so an edit
// that moves the screen recording's frames along the timeline must carry them too: a redaction
// left behind would show its secret in the export. Each function below maps old timeline time to
// new and keeps every item covering the same recorded frames: an item whose frames end up in
// pieces that no longer touch is split (the earliest piece keeps the id, the others get new
// ids; the pieces of a redaction bound to its movie each hide only their own seconds of it), and
// the tracked samples get boundary samples where needed, so that the region drawn on
// each frame stays the one drawn on that frame before. Nothing is clamped to the project's end:
// coverage never shrinks because the project is shorter for a moment. Each returns whether it
// changed either list; an argument that is not finite, or an empty span, changes nothing.

#include <functional>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Time cut out of the timeline. With ripple, start…end is removed and what follows moves earlier
// by its length (items across the cut are shortened, items inside it dropped). Without ripple the
// other frames keep their times, so nothing changes: the items stay, which keeps the frames
// covered should the span be filled again (an outward trim, an undo of part of the edit).
bool cutPrivacyLanes(TimelineProject& project, double start, double end, bool ripple);

// The frames of sourceStart…sourceEnd now play from destinationStart, over time that showed nothing
// of the moved clip's track. What covered the destination's old time is cut back to outside it:
// left there it would draw over the moved frames with the region of frames no longer shown.
// The clips must already lie where the move puts them: the pieces of a split bound redaction are
// each bound to the seconds of its movie that their own spans show then.
bool movePrivacyLanes(TimelineProject& project, double sourceStart, double sourceEnd,
                      double destinationStart);

// The frames of sourceStart…sourceEnd also play from destinationStart (a duplicated clip): the
// covering items are copied there with new ids.
bool copyPrivacyLanes(TimelineProject& project, double sourceStart, double sourceEnd,
                      double destinationStart);

// An empty stretch of `duration` opened at `at` for new material: what starts at or after `at`
// moves later, an item across `at` stretches over the stretch (it may blur the new material, it
// never uncovers the old).
bool insertTimeInPrivacyLanes(TimelineProject& project, double at, double duration);

// A frame hold: the frame at `at` stays on screen for `duration`, later frames move later. Items
// showing that frame (start <= at <= end) stretch over the hold with the region they had there.
bool holdFrameInPrivacyLanes(TimelineProject& project, double at, double duration);

// Every time mapped through a non-decreasing function of old timeline time (its value for a time
// it does not map, not finite, leaves that time as it was).
bool remapPrivacyLanes(TimelineProject& project,
                       const std::function<double(double)>& timelineRemap);

// start…end played at `speed` (the factor by which the span shrinks) with what follows moving by
// the change in length (ripple) or staying (no ripple): the same time map as the other lanes get,
// with the samples kept exact at the range's edges. Prefer it to remapPrivacyLanes for a speed
// change: without ripple, a slow-down folds the map back on itself, which no single function
// value per time can cover.
bool remapPrivacyLanesForSpeedChange(TimelineProject& project, bool ripple, double start,
                                     double end, double speed);

// One stretch of old timeline time and the times its frames play over now.
struct TimelineRetimedSpan {
    double from = 0;
    double to = 0;
    double newStart = 0;
    double newEnd = 0;
};

// Clips laid out again (a range speed change of clips with gaps or speeds of their own): each
// span's frames play linearly over its new times, time before the first span stays, time from the
// last span's end on moves by `shiftAfter`, and old time between spans, which showed nothing, is
// cut out. False, nothing changed, unless the spans are finite, in time order, not overlapping
// and each longer than 0.
bool retimePrivacyLanes(TimelineProject& project, const std::vector<TimelineRetimedSpan>& spans,
                        double shiftAfter);

}  // namespace vexelo
