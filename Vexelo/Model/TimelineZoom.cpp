#include "Vexelo/Model/TimelineZoom.h"


#include <algorithm>
#include <cmath>

namespace vexelo {

void TimelineZoomSettings::didDecode(TimelineZoomSettings& settings) {
    // A NaN passes every comparison of a clamp; it counts as no value.
    if (std::isnan(settings.transitionDuration))
        settings.transitionDuration = defaultTransitionDuration;
    settings.transitionDuration = std::clamp(settings.transitionDuration, minimumTransitionDuration,
                                             maximumTransitionDuration);
}

void TimelineZoomSegment::didDecode(TimelineZoomSegment& s) {
    if (s.transitionDurationOverride) {
        // A NaN override would pass the lower bound; the segment then uses the project's timing.
        if (std::isnan(*s.transitionDurationOverride))
            s.transitionDurationOverride.reset();
        else
            s.transitionDurationOverride = std::max(
                *s.transitionDurationOverride, TimelineZoomSettings::minimumTransitionDuration);
    }
}

}  // namespace vexelo
