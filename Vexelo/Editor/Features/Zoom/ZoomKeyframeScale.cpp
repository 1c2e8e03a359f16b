/*
 * Turns a region's width into a zoom factor by its reciprocal: 0.5 gives 2, 0.1 is capped at 4.
 */
#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

double zoomKeyframeScale(double regionWidth) {
    constexpr double deepest = 4;
    constexpr double widest = 0.25;
    if (std::isnan(regionWidth)) return 1;
    if (regionWidth <= 0.08) return deepest;
    return std::clamp(1 / regionWidth, widest, deepest);
}

}  // namespace vexelo
