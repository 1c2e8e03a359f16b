/*
 * Shapes a square zoom frame to the output by shrinking one side and never lengthening the other,
 * then leaves the limits to clampNormalizedRegion.
 */
#include "Vexelo/Model/ZoomFrameFit.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/NormalizedRegionClamp.h"

namespace vexelo {

double zoomFrameAspectFactor(double outputAspectRatio, double sourceAspectRatio) {
    if (!std::isfinite(outputAspectRatio) || !std::isfinite(sourceAspectRatio)) return 1;
    const double output = std::clamp(outputAspectRatio, 0.1, 10.0);
    const double source = std::clamp(sourceAspectRatio, 0.1, 10.0);
    const double k = output / source;
    return std::isfinite(k) && k > 0 ? k : 1;
}

TimelineNormalizedRect fitZoomFrame(double centerX, double centerY, double side,
                                    double outputAspectRatio, double sourceAspectRatio) {
    const double k = zoomFrameAspectFactor(outputAspectRatio, sourceAspectRatio);
    // For a 9:16 output of a 16:9 source, k is about 0.316, so a side of 0.5 becomes 0.158 wide
    // and stays 0.5 high.
    const double width = k < 1 ? side * k : side;
    const double height = k < 1 ? side : side / k;
    return clampNormalizedRegion(centerX - width / 2, centerY - height / 2, width, height, 0.08, 4);
}

}  // namespace vexelo
