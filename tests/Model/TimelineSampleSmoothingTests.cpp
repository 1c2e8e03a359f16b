#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineSampleSmoothing.h"

namespace vexelo {
namespace {

using Source = TimelineRedactionSampleSource;

TimelineRedactionSample sample(double t, double cx, double cy, double w = 0.2, double h = 0.05,
                               double confidence = 0.9, Source source = Source::tracked) {
    return {t, {cx - w / 2, cy - h / 2, w, h}, confidence, source};
}

double centreX(const TimelineRedactionSample& s) {
    return s.region.x + s.region.width / 2;
}
double centreY(const TimelineRedactionSample& s) {
    return s.region.y + s.region.height / 2;
}

TEST(TimelineSampleSmoothing, ShortListsComeBackSortedAndUnchanged) {
    EXPECT_TRUE(smoothedRedactionSamples({}).empty());
    const TimelineRedactionSample a = sample(2, 0.3, 0.4), b = sample(1, 0.9, 0.1, 0.5, 0.5);
    EXPECT_EQ(smoothedRedactionSamples({a}).elements(), std::vector{a});
    EXPECT_EQ(smoothedRedactionSamples({a, b}).elements(), (std::vector{b, a}));
}

TEST(TimelineSampleSmoothing, SortsByTimeStablyAndKeepsTimesConfidencesAndSources) {
    // Far apart, so nothing is still; equal times keep their input order.
    const CowArray<TimelineRedactionSample> in = {
        sample(2, 0.1, 0.1, 0.2, 0.05, 0.5, Source::anchor), sample(1, 0.5, 0.5, 0.2, 0.05, 0.6),
        sample(3, 0.9, 0.9, 0.2, 0.05, 0.7), sample(1, 0.7, 0.2, 0.2, 0.05, 0.8)};
    const auto out = smoothedRedactionSamples(in);
    ASSERT_EQ(out.size(), 4u);
    const double times[] = {1, 1, 2, 3}, confidences[] = {0.6, 0.8, 0.5, 0.7};
    const Source sources[] = {Source::tracked, Source::tracked, Source::anchor, Source::tracked};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].t, times[i]) << i;
        EXPECT_EQ(out[i].confidence, confidences[i]) << i;
        EXPECT_EQ(out[i].source, sources[i]) << i;
    }
}

TEST(TimelineSampleSmoothing, StillCentresArePinnedToTheirMedian) {
    const double jitter[] = {0.0004, -0.0002, 0.0009,  0.0,    -0.0007,
                             0.0003, 0.0001,  -0.0005, 0.0006, 0.0002};
    CowArray<TimelineRedactionSample> in;
    for (int i = 0; i < 10; ++i) in.push_back(sample(i * 0.1, 0.5 + jitter[i], 0.3 - jitter[i]));
    const auto out = smoothedRedactionSamples(in);
    // Median of the ten x values: mean of the two middle ones.
    const double medianX = 0.5 + (0.0001 + 0.0002) / 2, medianY = 0.3 - (0.0001 + 0.0002) / 2;
    for (const auto& s : out.elements()) {
        EXPECT_NEAR(centreX(s), medianX, 1e-12);
        EXPECT_NEAR(centreY(s), medianY, 1e-12);
        EXPECT_NEAR(s.region.width, 0.2, 1e-12);
    }
}

TEST(TimelineSampleSmoothing, SteadyMotionKeepsItsPath) {
    CowArray<TimelineRedactionSample> in;
    for (int i = 0; i < 30; ++i) in.push_back(sample(i * 0.1, 0.1 + 0.01 * i, 0.8 - 0.01 * i));
    const auto out = smoothedRedactionSamples(in);
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(centreX(out[i]), 0.1 + 0.01 * i, 1e-12) << i;
        EXPECT_NEAR(centreY(out[i]), 0.8 - 0.01 * i, 1e-12) << i;
    }
}

TEST(TimelineSampleSmoothing, MovingSamplesWeighTheNearerNeighbourMore) {
    // Gaps of 0.1 s and 0.3 s around the middle sample: c = 0.6, wp = 5/12, wn = 1/4.
    const CowArray<TimelineRedactionSample> in = {sample(0, 0.1, 0.1), sample(0.1, 0.5, 0.5),
                                                  sample(0.4, 0.2, 0.9)};
    const auto out = smoothedRedactionSamples(in);
    const double wp = 5.0 / 12, wn = 0.25;
    EXPECT_NEAR(centreX(out[1]), (wp * 0.1 + 0.5 + wn * 0.2) / (wp + 1 + wn), 1e-12);
    EXPECT_NEAR(centreY(out[1]), (wp * 0.1 + 0.5 + wn * 0.9) / (wp + 1 + wn), 1e-12);
    // The ends have one neighbour only and keep their values.
    EXPECT_NEAR(centreX(out[0]), 0.1, 1e-12);
    EXPECT_NEAR(centreX(out[2]), 0.2, 1e-12);
}

TEST(TimelineSampleSmoothing, NearlyStillStretchBetweenStillRunsBecomesARamp) {
    // Samples 0.125 s apart: still at x 0.3 (indices 0-8), then a vertical move whose x wanders
    // by a few thousandths (9-15), then still at x 0.304 (16-24). Indices 7-17 see the move
    // within 0.3 s and are not still; their x spread (0.004) is below the still threshold, so x
    // ramps from the value before the stretch to the value after it, while y keeps its motion.
    const double wanderX[] = {0.001, 0.0035, 0.002, 0.0005, 0.003, 0.0015, 0.0025};
    const double moveY[] = {0.6, 0.7, 0.8, 0.8, 0.7, 0.6, 0.55};
    CowArray<TimelineRedactionSample> in;
    for (int i = 0; i <= 24; ++i) {
        double x = i <= 8 ? 0.3 : i <= 15 ? 0.3 + wanderX[i - 9] : 0.304;
        double y = i >= 9 && i <= 15 ? moveY[i - 9] : 0.5;
        in.push_back(sample(i * 0.125, x, y));
    }
    const auto out = smoothedRedactionSamples(in);
    ASSERT_EQ(out.size(), 25u);
    for (int i = 0; i <= 6; ++i) EXPECT_NEAR(centreX(out[i]), 0.3, 1e-12) << i;
    for (int i = 18; i <= 24; ++i) EXPECT_NEAR(centreX(out[i]), 0.304, 1e-12) << i;
    // Inside the stretch the ramp is straight, so the moving filter leaves it as it is.
    for (int i = 8; i <= 16; ++i) EXPECT_NEAR(centreX(out[i]), 0.3 + (i - 7) * 0.0004, 1e-12) << i;
    // At its ends the filter blends in the still neighbour (weights 1/4, 1, 1/4).
    EXPECT_NEAR(centreX(out[7]), 0.3 + 0.25 * 0.0004 / 1.5, 1e-12);
    EXPECT_NEAR(centreX(out[17]), 0.304 - 0.25 * 0.0004 / 1.5, 1e-12);
    // y moves far, so its values are only filtered.
    EXPECT_NEAR(centreY(out[11]), (0.25 * 0.7 + 0.8 + 0.25 * 0.8) / 1.5, 1e-12);
    EXPECT_NEAR(centreY(out[3]), 0.5, 1e-12);
}

TEST(TimelineSampleSmoothing, SizesPassAFiveWideMedian) {
    const double widths[] = {0.2, 0.2, 0.9, 0.2, 0.3, 0.3, 0.25};
    CowArray<TimelineRedactionSample> in;
    for (int i = 0; i < 7; ++i) in.push_back(sample(i * 0.1, 0.5, 0.5, widths[i], 0.05 + 0.01 * i));
    const auto out = smoothedRedactionSamples(in);
    // Windows cut at the ends: the first sample sees three widths, the second four. The lone
    // 0.9 never survives.
    const double expected[] = {0.2, 0.2, 0.2, 0.3, 0.3, 0.275, 0.3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(out[i].region.width, expected[i], 1e-12) << i;
        EXPECT_NEAR(centreX(out[i]), 0.5, 1e-12) << i;
    }
    EXPECT_NEAR(out[0].region.height, 0.06, 1e-12);   // median of 0.05, 0.06, 0.07
    EXPECT_NEAR(out[1].region.height, 0.065, 1e-12);  // median of four: mean of the middle two
}

}  // namespace
}  // namespace vexelo
