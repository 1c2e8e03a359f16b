/*
 * Maps project time to x by stretching the duration over the points left between the leading inset
 * and the trailing space, and turns distances back into seconds with the same proportion.
 */
#include "Vexelo/Editor/Session/TimelineLaneScale.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

// Space the lane keeps free after its last point, as every timeline lane does.
constexpr double laneTrailingSpace = 6;

}  // namespace

double TimelineLaneScale::timelineX(double time) const {
    if (!(duration > 0)) return 0;
    // In a narrow lane the inset gives way: at width 40 an inset of 56 becomes 34.
    const double inset =
        std::clamp(laneContentLeadingInset, 0.0, std::max(0.0, width - laneTrailingSpace));
    const double usable = std::max(1.0, width - inset - laneTrailingSpace);
    // With width 662, inset 56 and duration 10, time 5 lands at 56 + 0.5 * 600 = 356.
    return inset + std::clamp(time / duration, 0.0, 1.0) * usable;
}

double TimelineLaneScale::timeSpan(double distance) const {
    const double inset = width - laneTrailingSpace <= 0
                             ? std::min(laneContentLeadingInset, 0.0)
                             : std::min(laneContentLeadingInset, width - laneTrailingSpace);
    const double usable = std::max(1.0, width - inset - laneTrailingSpace);
    if (std::isnan(usable)) return 0;
    return distance / usable * duration;
}

}  // namespace vexelo
