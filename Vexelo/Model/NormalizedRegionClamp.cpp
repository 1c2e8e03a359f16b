#include "Vexelo/Model/NormalizedRegionClamp.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

// lo…hi, with NaN taking lo.
double limited(double value, double lo, double hi) {
    if (std::isnan(value)) return lo;
    return std::min(hi, std::max(lo, value));
}

}  // namespace

TimelineNormalizedRect clampNormalizedRegion(double x, double y, double width, double height,
                                             double minimumSize, double maximumSize) {
    const double upper = std::max(minimumSize, maximumSize);
    const double w = limited(width, minimumSize, upper);
    const double h = limited(height, minimumSize, upper);
    return {limited(x, std::min(0.0, 1 - w), std::max(0.0, 1 - w)),
            limited(y, std::min(0.0, 1 - h), std::max(0.0, 1 - h)), w, h};
}

}  // namespace vexelo
