#pragma once

namespace vexelo {

// Converts between project time and x in a lane of `width` points that shows 0…duration after a
// leading inset and keeps 6 points free at the end.
struct TimelineLaneScale {
    double duration = 0;
    double width = 0;
    double laneContentLeadingInset = 0;

    // 0 when the duration is not positive; times outside 0…duration stop at the ends.
    double timelineX(double time) const;
    // Seconds that `distance` points stand for; may be negative.
    double timeSpan(double distance) const;
};

}  // namespace vexelo
