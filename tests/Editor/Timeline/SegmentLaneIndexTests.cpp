#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"

namespace vexelo {
namespace segment_lane_index_tests {

using fixtures::fixtureID;

TEST(SegmentLaneIndexTest, FindsItemsAndGapsOverASpanAndTheItemUnderATime) {
    // Out of order, with one item inside another.
    const Uuid a = fixtureID(1), b = fixtureID(2), c = fixtureID(3), d = fixtureID(4);
    const SegmentLaneIndex index({{c, 10, 12}, {a, 1, 6}, {b, 2, 3}, {d, 7, 8}});
    const auto overlapping = [&](double from, double to) {
        std::vector<Uuid> ids;
        index.forEachOverlapping(from, to, [&](const SegmentLaneSpan& s) { ids.push_back(s.id); });
        return ids;
    };
    EXPECT_EQ(overlapping(4, 7.5), (std::vector<Uuid>{a, d}));
    EXPECT_EQ(overlapping(2.5, 2.5), (std::vector<Uuid>{a, b}));
    EXPECT_EQ(overlapping(8.5, 9.5), std::vector<Uuid>{});
    EXPECT_EQ(overlapping(12, 40), std::vector<Uuid>{c});

    EXPECT_EQ(index.itemAt(2.5)->id, b);
    // Past the inner item the outer one still holds the time.
    EXPECT_EQ(index.itemAt(4)->id, a);
    EXPECT_FALSE(index.itemAt(9));
    EXPECT_FALSE(index.itemAt(0.5));

    std::vector<std::pair<double, double>> gaps;
    index.forEachGap(0, 40, [&](double s, double e) { gaps.push_back({s, e}); });
    // The inner item ends before the outer one: no gap opens at its end.
    EXPECT_EQ(gaps, (std::vector<std::pair<double, double>>{{0, 1}, {6, 7}, {8, 10}}));
    gaps.clear();
    index.forEachGap(6.5, 9, [&](double s, double e) { gaps.push_back({s, e}); });
    EXPECT_EQ(gaps, (std::vector<std::pair<double, double>>{{6, 7}, {8, 10}}));
}

}  // namespace segment_lane_index_tests
}  // namespace vexelo
