#pragma once

// The thin strip along the top of a clip item that shows which stretches of it have processed
// preview frames at hand (the webcam lane's), one capsule per stretch in its status's colour.

#include <string>
#include <vector>

namespace vexelo {

enum class ClipCacheStatus { cached, rendering, invalidated };

struct ClipCacheRange {
    std::string id;
    // Timeline seconds.
    double start = 0;
    double end = 0;
    ClipCacheStatus status = ClipCacheStatus::cached;
};

struct ClipCacheCapsule {
    std::string id;
    // From the item's left edge; at least 1 wide.
    double x = 0;
    double width = 1;
    ClipCacheStatus status = ClipCacheStatus::cached;
};

inline constexpr double clipCacheStripHeight = 3;

// The capsules of `ranges` (in their order) over an item `itemWidth` wide that shows the
// timeline seconds windowStart … windowEnd; a range outside the window gives none.
std::vector<ClipCacheCapsule> clipCacheCapsules(const std::vector<ClipCacheRange>& ranges,
                                                double windowStart, double windowEnd,
                                                double itemWidth);

}  // namespace vexelo
