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

TEST(ProgressTimeLeft, TheTimeLeftIsThePaceSinceTheFirstReportForWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<Report> reports;
        double now;
        std::optional<double> left;
    };
    const Case cases[] = {
        {"no report yet", {}, 10, std::nullopt},
        {"too soon after the first report", {{0.01, 100}, {0.2, 102}}, 102, std::nullopt},
        {"no progress since the first report", {{0.3, 100}, {0.3, 110}}, 110, std::nullopt},
        // 0.2 of the task in 10 s after the start's 0.1: 0.7 left at that pace.
        {"a steady pace", {{0.1, 100}, {0.3, 110}}, 110, 35.0},
        {"what came before the first report is not counted", {{0.5, 100}, {0.75, 105}}, 105, 5.0},
        // The same 0.2 has now taken 20 s.
        {"a wait without progress slows the pace", {{0.1, 100}, {0.3, 110}}, 120, 70.0},
        {"a fraction going back counts as the last one",
         {{0.1, 100}, {0.3, 110}, {0.2, 110}},
         110,
         35.0},
        {"done", {{0.1, 100}, {1.0, 101}}, 101, 0.0},
        {"numbers that are not finite are no reports",
         {{0.1, 100}, {NAN, 104}, {0.3, INFINITY}},
         110,
         std::nullopt},
    };
    for (const Case& c : cases) {
        ProgressTimeLeft estimate;
        for (const Report& r : c.reports) estimate.report(r.fraction, r.at);
        const std::optional<double> left = estimate.secondsLeft(c.now);
        ASSERT_EQ(left.has_value(), c.left.has_value()) << c.name;
        if (left) EXPECT_NEAR(*left, *c.left, 1e-9) << c.name;
    }
}

TEST(ProgressTimeLeft, TheTextRoundsToWhatAReaderNeeds) {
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
