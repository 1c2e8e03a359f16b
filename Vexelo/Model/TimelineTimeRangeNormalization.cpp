/*
 * Turns loose start and end times into ranges that lie inside a project's duration. Both
 * normalizing functions first clamp and order the two times, then lengthen a range that is too
 * short: one may move either end, the other moves the end alone. A duration that is not finite or
 * not positive counts as 0, which collapses the range to 0…0.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"

namespace vexelo {

using namespace normalization;

namespace {

TimelineTimeRange orderedInside(double start, double end, double D) {
    start = clampedOr(start, 0, D, 0);
    end = clampedOr(end, 0, D, 0);
    // Ordering comes after clamping: 12 and 3 with D 10 become 10 and 3, then 3…10.
    if (start > end) std::swap(start, end);
    return {start, end};
}

}  // namespace

namespace normalization {

// ordered start and end already inside 0…D. Keeping the start where the range fits (rather than
// recomputing it as end - minimumLength) makes a second pass find nothing to change.
TimelineTimeRange withMinimumLengthBothEnds(double start, double end, double D,
                                            double minimumLength) {
    if (end - start < minimumLength) {
        if (start + minimumLength <= D) {
            end = start + minimumLength;
        } else {
            end = D;
            // With D 10 and a minimum of 2, 9…9.5 becomes 8…10. Where D itself is below the
            // minimum, max holds start at 0 and the result is 0…D, shorter than asked.
            start = std::max(0.0, D - minimumLength);
        }
    }
    return {start, end};
}

}  // namespace normalization

// ---- Time ranges -----------------------------------------------------------------------------

double clampingDuration(const TimelineProject& project) {
    return std::isfinite(project.duration) && project.duration > 0 ? project.duration : 0;
}

double clampingSourceDuration(const TimelineProject& project) {
    return std::isfinite(project.sourceDuration) && project.sourceDuration > 0
               ? project.sourceDuration
               : 0;
}

TimelineTimeRange normalizedBothEndsRange(double start, double end, double duration,
                                          double minimumLength) {
    double D = std::isfinite(duration) && duration > 0 ? duration : 0;
    TimelineTimeRange r = orderedInside(start, end, D);
    return withMinimumLengthBothEnds(r.start, r.end, D, minimumLength);
}

TimelineTimeRange normalizedEndOnlyRange(double start, double end, double duration,
                                         double minimumLength) {
    double D = std::isfinite(duration) && duration > 0 ? duration : 0;
    TimelineTimeRange r = orderedInside(start, end, D);
    // The start stays put, so the result can remain short near the end: 9…9.5 with D 10 and a
    // minimum of 2 gives 9…10.
    if (r.end - r.start < minimumLength) r.end = std::min(r.start + minimumLength, D);
    return r;
}

}  // namespace vexelo
