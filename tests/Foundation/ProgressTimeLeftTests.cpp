/*
 * Feeds ProgressTimeLeft fixed series of progress reports with their times and compares its
 * estimate with a figure worked out by hand, then checks how a number of seconds is worded. Times
 * are plain numbers passed in, so no test waits on a clock.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/ProgressTimeLeft.h"

namespace vexelo {
namespace progress_time_left_tests {

struct Report {
    double fraction;
    double at;
};

TEST(ProgressTimeLeft, TheTimeLeftIsThePaceSinceTheWorkBeganForWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<Report> reports;
        double now;
        std::optional<double> left;
    };
    // Each task first says it is preparing (0.01), then its work begins.
    const Case cases[] = {
        {"no report yet", {}, 10, std::nullopt},
        {"only the first report", {{0.01, 100}}, 110, std::nullopt},
        {"too soon after the work began", {{0.01, 99}, {0.1, 100}, {0.2, 102}}, 102, std::nullopt},
        {"no progress since the first report", {{0.3, 100}, {0.3, 110}}, 110, std::nullopt},
        // 0.2 of the task in 10 s after the work began at 0.1: 0.7 left at that pace.
        {"a steady pace", {{0.01, 99}, {0.1, 100}, {0.3, 110}}, 110, 35.0},
        // Loading took 8 s; it is not counted.
        {"the wait before the work began is not counted",
         {{0.01, 92}, {0.1, 100}, {0.3, 110}},
         110,
         35.0},
        // The same 0.2 has now taken 18 s.
        {"a wait without progress slows the pace", {{0.01, 99}, {0.1, 100}, {0.3, 110}}, 118, 63.0},
        {"a longer one gives no figure", {{0.01, 99}, {0.1, 100}, {0.3, 110}}, 120.5, std::nullopt},
        {"a move after it gives one again",
         {{0.01, 99}, {0.1, 100}, {0.3, 110}, {0.32, 125}},
         125,
         0.68 * 25 / 0.22},
        {"a fraction going back counts as the last one",
         {{0.01, 99}, {0.1, 100}, {0.3, 110}, {0.2, 110}},
         110,
         35.0},
        {"done", {{0.01, 99}, {1.0, 101}}, 101, 0.0},
        {"numbers that are not finite are no reports",
         {{0.01, 99}, {0.1, 100}, {NAN, 104}, {0.3, INFINITY}},
         110,
         std::nullopt},
    };
    // The estimate is the rest of the task times the seconds since the work began, over the
    // progress made since then: in the case read at 118, 0.7 * 18 / 0.2 gives 63. Reaching 1.0
    // gives 0 even though no pace has been measured yet.
    for (const Case& c : cases) {
        ProgressTimeLeft estimate;
        for (const Report& r : c.reports) estimate.report(r.fraction, r.at);
        const std::optional<double> left = estimate.secondsLeft(c.now);
        // Past this line both hold a value or neither does, so testing left alone covers both
        // dereferences.
        ASSERT_EQ(left.has_value(), c.left.has_value()) << c.name;
        if (left) EXPECT_NEAR(*left, *c.left, 1e-9) << c.name;
    }
}

TEST(ProgressTimeLeft, TheTextRoundsToWhatAReaderNeeds) {
    // Seconds go up to the next multiple of 5, so 21 reads 25. From 45 on the text gives the
    // nearest minute, so 89 reads 1 and 209, which is 3.48 minutes, reads 3.
    const std::pair<std::optional<double>, std::string> rows[] = {
        {std::nullopt, "Estimating time left\u2026"},
        {0, "A few seconds left"},
        {9.9, "A few seconds left"},
        {10, "About 10 seconds left"},
        {21, "About 25 seconds left"},
        {44.5, "About 45 seconds left"},
        {45, "About 1 minute left"},
        {89, "About 1 minute left"},
        {90, "About 2 minutes left"},
        {209, "About 3 minutes left"},
        {INFINITY, "Estimating time left\u2026"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(timeLeftText(seconds), text) << (seconds ? *seconds : -1);
}

}  // namespace progress_time_left_tests
}  // namespace vexelo
