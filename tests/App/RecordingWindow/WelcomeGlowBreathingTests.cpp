#include <gtest/gtest.h>

#include <cstdlib>

#include "Vexelo/App/RecordingWindow/WelcomeGlowBreathing.h"

namespace vexelo {
namespace welcomeglowbreathingtests {

namespace breathing = WelcomeGlowBreathing;

TEST(WelcomeGlowBreathing, SwingsEasedToTheGlowAndBackForever) {
    struct Row {
        double seconds;
        double phase;
    };
    for (const Row& row :
         {Row{0, 0}, Row{1.625, 0.125}, Row{3.25, 0.5}, Row{4.875, 0.875}, Row{6.5, 1},
          Row{8.125, 0.875}, Row{9.75, 0.5}, Row{13, 0}, Row{16.25, 0.5}, Row{-1, 0}})
        EXPECT_NEAR(breathing::phaseAt(row.seconds), row.phase, 1e-9) << row.seconds;
}

// The chooser wakes once per step it shows: never before the step changes (a wasted repaint),
// never after the next one is due (a skipped step).
TEST(WelcomeGlowBreathing, WakesWhenTheShownStepChangesAndOnlyThen) {
    double t = 0;
    int wakes = 0;
    int changes = 0;
    while (t < 4 * breathing::swingSeconds) {
        const double next = breathing::nextChangeAfter(t);
        ASSERT_GT(next, t);
        const int step = breathing::stepAt(t);
        // Just before the wake the same step still shows.
        EXPECT_EQ(breathing::stepAt(next - 2e-6), step) << t;
        const int after = breathing::stepAt(next);
        EXPECT_LE(std::abs(after - step), 1) << t;
        if (after != step) ++changes;
        ++wakes;
        t = next;
    }
    // Each swing shows every step once, plus the wake that turns it at its end.
    EXPECT_EQ(changes, 4 * breathing::steps);
    EXPECT_LE(wakes, 4 * (breathing::steps + 1));
}

}  // namespace welcomeglowbreathingtests
}  // namespace vexelo
