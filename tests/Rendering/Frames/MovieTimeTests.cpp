/*
 * Checks a rational time, a value over a timescale, that can also be infinite or invalid. The
 * tests cover its ordering, its conversion from seconds and the difference of two times. Results
 * that have no number come back as NaN, which is unequal even to itself, so those checks use
 * isnan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Rendering/Frames/MovieTime.h"

namespace vexelo {
namespace movie_time_tests {

TEST(MovieTimeTests, TimesOrderByValueAndByKind) {
    const MovieTime one = MovieTime::make(1, 1);
    // Equality goes by the time meant, not by the stored pair: 600/600 is 1/1.
    EXPECT_EQ(one, MovieTime::make(600, 600));
    EXPECT_LT(MovieTime::make(599, 600), one);
    EXPECT_LT(MovieTime::negativeInfinity(), MovieTime::make(-9000000, 1));
    EXPECT_LT(MovieTime::make(9000000, 1), MovieTime::positiveInfinity());
    // Invalid times equal each other and lie after everything else.
    EXPECT_EQ(MovieTime::invalid(), MovieTime::make(5, 0));
    EXPECT_LT(MovieTime::positiveInfinity(), MovieTime::invalid());
    EXPECT_NE(MovieTime::invalid(), MovieTime::make(0, 600));
}

TEST(MovieTimeTests, SecondsRoundToTheTimescaleHalvesAwayFromZero) {
    struct Row {
        double seconds;
        std::int64_t value;
    };
    for (const Row& row :
         {Row{1.0 + 1.0 / 30, 620}, Row{0.5 / 600, 1}, Row{-0.5 / 600, -1}, Row{-3, -1800}}) {
        EXPECT_EQ(MovieTime::fromSeconds(row.seconds, 600), MovieTime::make(row.value, 600))
            << row.seconds;
    }
    EXPECT_FALSE(MovieTime::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_EQ(MovieTime::fromSeconds(-std::numeric_limits<double>::infinity(), 600).kind,
              MovieTime::Kind::negativeInfinity);
    EXPECT_TRUE(std::isnan(MovieTime::invalid().seconds()));
}

TEST(MovieTimeTests, DifferencesAreExactBeforeRounding) {
    // 0.2 s at 15360 less 1/6 s at 600 is exactly one thirtieth.
    EXPECT_EQ(secondsBetween(MovieTime::make(3072, 15360), MovieTime::make(100, 600)), 1.0 / 30);
    EXPECT_TRUE(std::isnan(secondsBetween(MovieTime::make(1, 1), MovieTime::invalid())));
    EXPECT_TRUE(std::isnan(secondsBetween(MovieTime::positiveInfinity(), MovieTime::make(1, 1))));
}

}  // namespace movie_time_tests
}  // namespace vexelo
