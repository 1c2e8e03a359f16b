#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Editor/Features/Zoom/ZoomKeyframeScale.h"

namespace vexelo {
namespace {

TEST(ZoomKeyframeScale, FollowsTheRegionsWidthWithinItsBounds) {
    struct Row {
        double width;
        double scale;
    };
    const Row rows[] = {
        {1, 1},
        {0.5, 2},
        {0.25, 4},
        {0.1, 4},
        // A narrow region is the deepest zoom, not its reciprocal.
        {0.08, 4},
        {0.01, 4},
        {0, 4},
        {-1, 4},
        // Wider than the frame: zoomed out, at most to a quarter.
        {2, 0.5},
        {10, 0.25},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(zoomKeyframeScale(r.width), r.scale) << r.width;
}

}  // namespace
}  // namespace vexelo
