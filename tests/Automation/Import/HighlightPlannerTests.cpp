/*
 * Feeds the planner clicks, scrolls, zooms and a duration, and compares the time spans it selects.
 * A table of cases, many of them in pairs just inside and just outside a limit, fixes the timing
 * rules. A second test checks that a selection keeps its click's target and that hashes agree with
 * equality.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexelo/Automation/Import/HighlightPlanner.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo::HighlightPlannerTests {
namespace {

using HighlightPlanner::Candidate;

// Rectangle and confidence are the same for each click, so only the key and the time can change
// the plan.
Candidate clickOn(std::string key, double t) {
    return Candidate{t, TimelineNormalizedRect{0.4, 0.4, 0.05, 0.03}, std::move(key), 0.8f};
}

TimelineZoomSegment zoomFrom(double start, double end) {
    TimelineZoomSegment z;
    z.start = start;
    z.end = end;
    return z;
}

struct Span {
    double start;
    double end;
};

TEST(HighlightPlanner, ChoosesMomentsAwayFromScrollsZoomsAndEachOther) {
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        std::vector<double> scrolls;
        std::vector<TimelineZoomSegment> zooms;
        double duration;
        std::vector<Span> expected;
    };
    // A span runs from 0.35 s before the click to 0.45 s after it, so a click at 2 gives 1.65 to
    // 2.45. Clicks at 2 and 2.87 would leave 0.07 s between spans and the second is dropped; at
    // 2.89 the gap is 0.09 s and both stay. A click at 9.8 in a 10 s recording is cut to 9.45 to
    // 10, but with an end at 9.56 only 0.11 s would remain and nothing is selected.
    const std::vector<Case> cases = {
        {"no clicks", {}, {}, {}, 10, {}},
        {"no duration", {clickOn("a", 2)}, {}, {}, 0, {}},
        {"at 0.7 s", {clickOn("a", 0.7)}, {}, {}, 10, {}},
        {"at 0.75 s", {clickOn("a", 0.75)}, {}, {}, 10, {{0.4, 1.2}}},
        {"same button 1.0 s apart", {clickOn("a", 2), clickOn("a", 3)}, {}, {}, 10, {{1.65, 2.45}}},
        {"same button 1.3 s apart",
         {clickOn("a", 2), clickOn("a", 3.3)},
         {},
         {},
         10,
         {{1.65, 2.45}, {2.95, 3.75}}},
        {"other button 0.87 s later",
         {clickOn("a", 2), clickOn("b", 2.87)},
         {},
         {},
         10,
         {{1.65, 2.45}}},
        {"other button 0.89 s later",
         {clickOn("a", 2), clickOn("b", 2.89)},
         {},
         {},
         10,
         {{1.65, 2.45}, {2.54, 3.34}}},
        {"sorted by time first",
         {clickOn("b", 2.89), clickOn("a", 2)},
         {},
         {},
         10,
         {{1.65, 2.45}, {2.54, 3.34}}},
        {"scroll 1.25 s after", {clickOn("a", 5)}, {6.25}, {}, 10, {}},
        {"scroll 1.26 s after", {clickOn("a", 5)}, {6.26}, {}, 10, {{4.65, 5.45}}},
        {"scroll 0.34 s before", {clickOn("a", 5)}, {4.66}, {}, 10, {}},
        {"scroll 0.36 s before", {clickOn("a", 5)}, {4.64}, {}, 10, {{4.65, 5.45}}},
        {"inside a zoom", {clickOn("a", 5)}, {}, {zoomFrom(4, 6)}, 10, {}},
        {"span ends where a zoom starts",
         {clickOn("a", 5)},
         {},
         {zoomFrom(5.0 + 0.45, 7)},
         10,
         {{4.65, 5.45}}},
        {"0.2 s before the end", {clickOn("a", 9.8)}, {}, {}, 10, {{9.45, 10}}},
        {"too short at the end", {clickOn("a", 9.8)}, {}, {}, 9.8 - 0.35 + 0.11, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `plan` takes zooms before scrolls, the reverse of the order in `Case`.
        const auto selections =
            HighlightPlanner::plan(c.candidates, c.zooms, c.scrolls, c.duration);
        // Stops on a different count, so the loop below cannot index past the end of `expected`.
        ASSERT_EQ(selections.size(), c.expected.size());
        for (std::size_t i = 0; i < selections.size(); ++i) {
            // Sums such as 2 - 0.35 are not exact in binary, hence a tolerance instead of
            // equality.
            EXPECT_NEAR(selections[i].start, c.expected[i].start, 1e-9);
            EXPECT_NEAR(selections[i].end, c.expected[i].end, 1e-9);
        }
    }
}

TEST(HighlightPlanner, SelectionsCarryTheirCandidate) {
    const auto selections = HighlightPlanner::plan({clickOn("key", 2)}, {}, {}, 10);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].targetKey, "key");
    EXPECT_EQ(selections[0].rect, (TimelineNormalizedRect{0.4, 0.4, 0.05, 0.03}));
    EXPECT_FLOAT_EQ(selections[0].confidence, 0.8f);
    // Hashing follows equality.
    EXPECT_EQ(hashValue(selections[0]),
              hashValue(HighlightPlanner::plan({clickOn("key", 2)}, {}, {}, 10)[0]));
    // Equal hashes would be legal for different clicks, but the key has to take part in the hash
    // for these two to differ.
    EXPECT_NE(hashValue(clickOn("a", 2)), hashValue(clickOn("b", 2)));
}

}  // namespace
}  // namespace vexelo::HighlightPlannerTests
