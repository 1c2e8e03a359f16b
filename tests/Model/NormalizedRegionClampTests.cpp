/*
 * Pins the clamp that limits a region's size first and its position second, because the allowed
 * positions depend on the final size. For a side of length w the start may lie between 0 and 1 -
 * w, whichever of the two is lower.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Model/NormalizedRegionClamp.h"

namespace vexelo {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(NormalizedRegionClamp, LimitsTheSizeThenKeepsTheRegionOnOrOverTheFrame) {
    struct Row {
        const char* name;
        TimelineNormalizedRect in;
        double minimum, maximum;
        TimelineNormalizedRect expected;
    };
    // With width 0.2 the start 0.95 drops to 1 - 0.2 = 0.8; with width 2 the range is -1 to 0, so
    // 0.3 becomes 0 and -2 becomes -1. If the limits cross, as 0.5 and 0.2 do, the minimum wins.
    const Row rows[] = {
        {"pushed back inside", {0.95, 0.5, 0.2, 0.2}, 0.08, 4, {0.8, 0.5, 0.2, 0.2}},
        {"too small and off the left", {-0.1, 0.2, 0.01, 0.5}, 0.08, 4, {0, 0.2, 0.08, 0.5}},
        {"larger than the frame covers it", {0.3, 0.3, 2, 2}, 0.08, 4, {0, 0, 2, 2}},
        {"larger region may start left of 0", {-0.5, 0.3, 2, 2}, 0.08, 4, {-0.5, 0, 2, 2}},
        {"but not past 1 - width", {-2, 0.3, 2, 2}, 0.08, 4, {-1, 0, 2, 2}},
        {"width capped at the maximum", {0.2, 0.2, 5, 0.5}, 0.08, 4, {0, 0.2, 4, 0.5}},
        {"maximum below minimum", {0.1, 0.1, 0.9, 0.01}, 0.5, 0.2, {0.1, 0.1, 0.5, 0.5}},
        {"unreadable numbers take the lower ends",
         {nan, nan, nan, 0.5},
         0.08,
         4,
         {0, 0, 0.08, 0.5}},
        {"infinite sizes take the maximum", {0.3, -inf, inf, -inf}, 0.08, 1, {0, 0, 1, 0.08}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TimelineNormalizedRect got = clampNormalizedRegion(r.in, r.minimum, r.maximum);
        // A NaN result fails these checks as well, as no comparison with NaN holds.
        EXPECT_NEAR(got.x, r.expected.x, 1e-12);
        EXPECT_NEAR(got.y, r.expected.y, 1e-12);
        EXPECT_NEAR(got.width, r.expected.width, 1e-12);
        EXPECT_NEAR(got.height, r.expected.height, 1e-12);
    }
}

}  // namespace
}  // namespace vexelo
