/*
 * Clips each range to the window and scales what is left to item coordinates, without merging
 * ranges that overlap.
 */
#include "Vexelo/Editor/Timeline/ClipCacheStrip.h"

#include <algorithm>

namespace vexelo {

std::vector<ClipCacheCapsule> clipCacheCapsules(const std::vector<ClipCacheRange>& ranges,
                                                double windowStart, double windowEnd,
                                                double itemWidth) {
    std::vector<ClipCacheCapsule> capsules;
    const double span = std::max(windowEnd - windowStart, 0.0001);
    for (const ClipCacheRange& range : ranges) {
        const double start = std::max(range.start, windowStart);
        const double end = std::min(range.end, windowEnd);
        // The negated test also drops ranges with a NaN end.
        if (!(end > start)) continue;
        const double x0 = itemWidth * (start - windowStart) / span;
        const double x1 = itemWidth * (end - windowStart) / span;
        // With a window of 10 to 20 and an item 200 wide, a range 8 to 12 becomes x 0, width 40.
        capsules.push_back({range.id, x0, std::max(x1 - x0, 1.0), range.status});
    }
    return capsules;
}

}  // namespace vexelo
