#pragma once

// The one size-and-placement rule for normalised regions, shared by the zoom edits, the zoom
// camera, the planners and the renderers, each with its own size bounds.

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// Width and height into minimumSize…max(minimumSize, maximumSize); then a region no larger than
// the frame is moved inside it and a larger one is moved to cover it. A NaN size takes the
// minimum and a NaN position the lower end of its range, so the result is always finite for
// finite bounds.
TimelineNormalizedRect clampNormalizedRegion(double x, double y, double width, double height,
                                             double minimumSize, double maximumSize);

inline TimelineNormalizedRect clampNormalizedRegion(const TimelineNormalizedRect& region,
                                                    double minimumSize, double maximumSize) {
    return clampNormalizedRegion(region.x, region.y, region.width, region.height, minimumSize,
                                 maximumSize);
}

}  // namespace vexelo
