#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Vexelo/Editor/Timeline/LanePixelRuns.h"

namespace vexelo {
namespace lane_pixel_runs_tests {

std::vector<std::pair<int, int>> runsOf(const std::vector<std::pair<double, double>>& items) {
    LanePixelRuns runs;
    for (const auto& [left, right] : items) runs.add(left, right);
    std::vector<std::pair<int, int>> out;
    for (const LanePixelRun& run : runs.runs()) out.emplace_back(run.left, run.right);
    return out;
}

TEST(LanePixelRunsTest, ItemsJoinUnlessAWholeEmptyColumnLiesBetween) {
    using Runs = std::vector<std::pair<int, int>>;
    // Slivers in one column, then touching columns: one run over whole columns.
    EXPECT_EQ(runsOf({{10.1, 10.3}, {10.5, 10.9}, {11.2, 11.4}}), (Runs{{10, 12}}));
    // A gap under a column between items still joins; a whole empty column splits.
    EXPECT_EQ(runsOf({{10.2, 10.6}, {11.9, 12.1}}), (Runs{{10, 13}}));
    EXPECT_EQ(runsOf({{10.2, 10.6}, {12.0, 12.4}}), (Runs{{10, 11}, {12, 13}}));
    // A mark drawn wider than its item covers its columns; an item of no width takes one.
    EXPECT_EQ(runsOf({{3.5, 17.5}, {4.7, 18.7}}), (Runs{{3, 19}}));
    EXPECT_EQ(runsOf({{7, 7}}), (Runs{{7, 8}}));
    EXPECT_TRUE(runsOf({}).empty());
}

}  // namespace lane_pixel_runs_tests
}  // namespace vexelo
