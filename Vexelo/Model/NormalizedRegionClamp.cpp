#include "Vexelo/Model/NormalizedRegionClamp.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

TimelineNormalizedRect clampNormalizedRegion(double x, double y, double width, double height,
                                             double minimumSize, double maximumSize) {
    const double upper = std::max(minimumSize, maximumSize);
    const double w = clampedNaNTo(width, minimumSize, upper, minimumSize);
    const double h = clampedNaNTo(height, minimumSize, upper, minimumSize);
    // A position that is not a number goes to the lower bound, as a size does.
    const double xLow = std::min(0.0, 1 - w), yLow = std::min(0.0, 1 - h);
    return {clampedNaNTo(x, xLow, std::max(0.0, 1 - w), xLow),
            clampedNaNTo(y, yLow, std::max(0.0, 1 - h), yLow), w, h};
}

}  // namespace vexelo
