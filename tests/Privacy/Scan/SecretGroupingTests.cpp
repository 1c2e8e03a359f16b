#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo::secret_grouping_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using Observation = Analyzer::CredentialObservation;

const std::string twenty = "abcdefghijklmnopqrst";

// An observation of `text` at `time` whose region is centred on (cx, cy).
Observation seen(double time, const std::string& text, double cx = 0.5, double cy = 0.5,
                 double confidence = 0.8,
                 TimelineRedactionKind kind = TimelineRedactionKind::credential) {
    Observation o;
    o.time = time;
    o.match.kind = kind;
    o.match.start = o.match.end = o.match.sampleTime = time;
    o.match.region = {cx - 0.1, cy - 0.02, 0.2, 0.04};
    o.match.canonicalText = text;
    o.match.summary = kind == TimelineRedactionKind::token ? "url" : "secret";
    o.match.confidence = confidence;
    return o;
}

std::vector<std::size_t> clusterSizes(std::vector<Observation> observations) {
    std::vector<std::size_t> sizes;
    for (const Analyzer::Cluster& c : Analyzer::clusterObservations(std::move(observations)))
        sizes.push_back(c.observations.size());
    return sizes;
}

TEST(SecretGroupingTests, GroupsBySimilarTextAndNearbyPlace) {
    struct Case {
        const char* name;
        std::vector<Observation> observations;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"seen once forms no group", {seen(0, twenty)}, {}},
        {"letter case is ignored", {seen(0, twenty), seen(0.1, "ABCDEFGHIJKLMNOPQRST")}, {2}},
        {"three of twenty differ", {seen(0, twenty), seen(0.1, "abcdefghijklmnopqXYZ")}, {2}},
        {"four of twenty differ", {seen(0, twenty), seen(0.1, "abcdefghijklmnopWXYZ")}, {}},
        {"close in time but far apart",
         {seen(0, twenty, 0.3, 0.3), seen(0.4, twenty, 0.7, 0.3)},
         {}},
        {"far apart after a long gap",
         {seen(0, twenty, 0.1, 0.5), seen(0.6, twenty, 0.9, 0.5)},
         {2}},
        {"empty texts are left out", {seen(0, ""), seen(0.1, "")}, {}},
        {"input order does not matter",
         {seen(0.3, twenty), seen(0.1, "zzzzzzzzzzzzzzzzzzzz"), seen(0, twenty),
          seen(0.2, "zzzzzzzzzzzzzzzzzzzz")},
         {2, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(clusterSizes(c.observations), c.sizes) << c.name;
}

TEST(SecretGroupingTests, AnObservationJoinsTheMostSimilarGroupAndTheFirstOfEquals) {
    const std::string a = "aaaaaaaaaaaaaaaaaaaa";
    const std::string x = "aaaaaaaaaaaaaaaaaaab";  // 0.95 to a
    const std::string o = "aaaaaaaaaaaaaaaaaabb";  // 0.9 to a, 0.95 to x
    // The groups are kept apart by place, then met again after a long gap.
    std::vector<Analyzer::Cluster> clusters =
        Analyzer::clusterObservations({seen(0, a, 0.2, 0.2), seen(0.1, x, 0.8, 0.8), seen(1.0, o)});
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].observations.front().match.canonicalText, x);

    const std::string c = "aaaaaaaaaaaaaaaaaacc";  // 0.9 to a, 0.8 to b
    clusters = Analyzer::clusterObservations({seen(0, a, 0.2, 0.2), seen(0.05, a, 0.2, 0.2),
                                              seen(0.1, c, 0.8, 0.8), seen(0.15, c, 0.8, 0.8),
                                              seen(1.0, "aaaaaaaaaaaaaaaaaaca")});
    ASSERT_EQ(clusters.size(), 2u);
    // 0.95 to both groups: the group started first wins.
    EXPECT_EQ(clusters[0].observations.size(), 3u);
    EXPECT_EQ(clusters[1].observations.size(), 2u);
}

TEST(SecretGroupingTests, DetectionTakesItsSpanFromTheTimesAndItsTextFromTheLongestReading) {
    Analyzer::Cluster cluster;
    cluster.observations = {
        seen(1.0, "q8Zr2LmX5tP0wK7nV3bY", 0.5, 0.2, 0.6),
        seen(1.5, "q8Zr2LmX5tP0wK7nV3bY", 0.5, 0.3, 0.7),
        seen(2.0, "q8Zr2LmX5tP0wK7nV3bYzz", 0.5, 0.4, 0.5, TimelineRedactionKind::token),
        seen(2.5, "q8Zr2LmX5tP0wK7nV3bY", 0.5, 0.5, 0.75)};
    const std::optional<TimelineRedactionDetection> detection = Analyzer::makeDetection(cluster);
    ASSERT_TRUE(detection);
    EXPECT_EQ(detection->start, 1.0);
    EXPECT_EQ(detection->end, 2.5);
    // Four samples: the third is the middle one.
    EXPECT_EQ(detection->representativeTime, 2.0);
    EXPECT_EQ(detection->region, cluster.observations[2].match.region);
    EXPECT_EQ(detection->kind, TimelineRedactionKind::token);
    EXPECT_EQ(detection->summary, "url");
    EXPECT_EQ(detection->preview, "q8Zr...bYzz");
    EXPECT_FALSE(detection->canonicalValue);
    EXPECT_EQ(detection->confidence, 0.75);
    EXPECT_EQ(detection->origin, TimelineRedactionOrigin::ocr);
    EXPECT_EQ(detection->row, 0);
    ASSERT_EQ(detection->samples.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(detection->samples[k].t, cluster.observations[k].time);
        EXPECT_EQ(detection->samples[k].source, TimelineRedactionSampleSource::anchor);
    }
    EXPECT_EQ(Analyzer::representativeText(cluster), "q8Zr2LmX5tP0wK7nV3bYzz");

    cluster.observations.pop_back();
    EXPECT_EQ(Analyzer::makeDetection(cluster)->representativeTime, 1.5);
    EXPECT_FALSE(Analyzer::makeDetection(Analyzer::Cluster{}));
    EXPECT_EQ(Analyzer::representativeText(Analyzer::Cluster{}), "");
}

// Frames between two samples were never read: the span reaches back one step before the first
// sample that saw the text, on to the next sample after the last, and to the end when the last
// sample still saw it. Frames are 30 a second, samples 12: a frame shown at 2.0333 s is read by
// no sample.
TEST(SecretGroupingTests, ScannedSpanCoversTheFramesNoSampleRead) {
    const double step = Analyzer::samplingInterval;
    // An observation of the frame that began at `frame` s, read for the sample at `sample` s.
    const auto read = [](double frame, double sample) {
        Observation o = seen(frame, twenty);
        o.match.sampleTime = sample;
        return o;
    };
    struct Case {
        const char* name;
        std::vector<Observation> observations;
        Analyzer::ScanRange range;
        double start;
        double end;
    };
    const Case cases[] = {
        {"mid-take text held to the end",
         {read(2.0667, 2 + step), read(2.9667, 3.0)},
         {0, 3.0, 3.0},
         2.0,
         3.0},
        {"text gone before the end",
         {read(1.0, 1.0), read(1.4667, 1.5)},
         {0, 3.0, 3.0},
         1.0 - step,
         1.5 + step},
        {"seen at the in point and the end of a trimmed range",
         {read(0.5, 0.5), read(1.9667, 2.0)},
         {0.5, 2.0, 2.0},
         0.5,
         2.0},
        {"a long-held frame that began before the step",
         {read(0.2, 1.0), read(1.0, 1.0 + step)},
         {0, 3.0, 3.0},
         0.2,
         1.0 + 2 * step},
    };
    for (const Case& c : cases) {
        Analyzer::Cluster cluster{c.observations};
        const std::optional<TimelineRedactionDetection> detection =
            Analyzer::makeDetection(cluster, c.range);
        ASSERT_TRUE(detection) << c.name;
        EXPECT_NEAR(detection->start, c.start, 1e-9) << c.name;
        EXPECT_NEAR(detection->end, c.end, 1e-9) << c.name;
        // The samples stay where the text was seen.
        EXPECT_EQ(detection->samples.front().t, c.observations.front().time) << c.name;
    }
}

}  // namespace vexelo::secret_grouping_tests
