#include <gtest/gtest.h>

#include <algorithm>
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

// A reading that differs from its text's by a few misread, added or dropped characters finds the
// group of that text however long ago and far away it was seen, and the most alike group wins
// over one seen just before.
TEST(SecretGroupingTests, AMisreadingJoinsItsTextsGroupWhereverAndWheneverItWasSeen) {
    const std::string key = "q8Zr2LmX5tP0wK7nV3bYa9Cd4Ef6Gh1Jk2Lm3Np4";
    std::string substituted = key;
    substituted[3] = 'X';
    substituted[30] = 'x';
    // A character read twice near the start, one lost near the end: every later piece moves.
    const std::string shifted = key.substr(0, 2) + "88" + key.substr(3, 33) + key.substr(37);
    std::string other = key;
    for (std::size_t at = 0; at < other.size(); at += 3) other[at] = '_';
    std::string misread = key;
    misread[0] = 'W';
    std::string near = misread;
    near.replace(10, 6, "______");
    struct Case {
        const char* name;
        std::vector<Observation> observations;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"two characters misread, 5 s later, across the screen",
         {seen(0, key, 0.2, 0.2), seen(0.1, key, 0.2, 0.2), seen(5.0, substituted, 0.8, 0.8)},
         {3}},
        {"a character added and one dropped",
         {seen(0, key, 0.2, 0.2), seen(0.1, key, 0.2, 0.2), seen(5.0, shifted, 0.8, 0.8)},
         {3}},
        {"a third of it misread is another text",
         {seen(0, key, 0.2, 0.2), seen(0.1, key, 0.2, 0.2), seen(5.0, other, 0.8, 0.8)},
         {2}},
        // The group of the last second holds a text 0.85 alike; the one of 5 s before, 0.975.
        {"the most alike group, not the latest",
         {seen(0, key, 0.2, 0.2), seen(0.1, key, 0.2, 0.2), seen(4.9, near, 0.5, 0.5),
          seen(5.0, near, 0.5, 0.5), seen(5.1, misread, 0.5, 0.5)},
         {3, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(clusterSizes(c.observations), c.sizes) << c.name;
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

// One key shown twice at once (its export line and, later, its line in `printenv`): each copy is
// a group of its own, so no detection jumps between the two places from frame to frame.
TEST(SecretGroupingTests, TheSameTextShownTwiceAtOnceIsTwoGroups) {
    std::vector<Observation> observations;
    for (int k = 0; k < 12; ++k) {
        observations.push_back(seen(k / 12.0, twenty, 0.3, 0.2));
        if (k >= 6) observations.push_back(seen(k / 12.0, twenty, 0.3, 0.5));
    }
    const std::vector<Analyzer::Cluster> clusters = Analyzer::clusterObservations(observations);
    ASSERT_EQ(clusters.size(), 2u);
    for (const Analyzer::Cluster& cluster : clusters) {
        const double y = cluster.observations.front().match.region.y;
        for (const Observation& o : cluster.observations) EXPECT_EQ(o.match.region.y, y);
    }
    EXPECT_EQ(clusters[0].observations.size(), 12u);
    EXPECT_EQ(clusters[1].observations.size(), 6u);
}

// A terminal row at y 0.5 on which a key is typed after its label, four characters a frame (12
// frames a second), then left on screen until the screen clears at 2.5 s; the scan's rules see
// the key from its eighth character on, and not at all from 2.0 s (the recogniser misread the
// label), although the row still shows it.
struct TypedKey {
    static constexpr const char* label = "$ export AWS_SECRET_ACCESS_KEY=";
    static constexpr const char* key = "wJalrXUtnFEMIK7MDENGbPxRfiCYzQ81ab4Fq2Lm";
    static constexpr std::size_t perFrame = 4;
    static constexpr double character = 0.006;
    static constexpr double left = 0.01;

    std::vector<Analyzer::FrameText> frames;
    std::vector<Observation> observations;

    static std::size_t keyStart() { return std::string(label).size(); }
    // The first frame that shows a character of the key.
    static double keyFirstShown() {
        return static_cast<double>((keyStart() + perFrame) / perFrame) / 12.0;
    }

    TypedKey() {
        const std::string line = std::string(label) + key;
        for (int k = 0; k <= 36; ++k) {
            const double t = k / 12.0;
            const std::size_t shown = std::min(line.size(), perFrame * static_cast<std::size_t>(k));
            Analyzer::FrameText frame{t, 0, {}};
            frame.lines.push_back({{left, 0.1, 0.2, 0.02}, "$ git status --short"});
            if (t < 2.5 && shown > 0) {
                std::string text = line.substr(0, shown);
                if (t >= 2.0) text.replace(9, 21, "AWS SECRET ACCESS KEV");
                frame.lines.push_back(
                    {{left, 0.5, character * static_cast<double>(shown), 0.02}, text});
            }
            frames.push_back(frame);
            if (t >= 2.0 || shown < keyStart() + 8) continue;
            Observation o = seen(t, line.substr(keyStart(), shown - keyStart()));
            const double from = left + character * static_cast<double>(keyStart());
            o.match.region = {from, 0.498, character * static_cast<double>(shown - keyStart()),
                              0.024};
            o.line = line.substr(0, shown);
            o.secretStart = keyStart();
            o.lineRegion = {left, 0.5, character * static_cast<double>(shown), 0.02};
            observations.push_back(o);
        }
    }
};

TEST(SecretGroupingTests, ADetectionCoversItsLineFromTheTypingOfItsKeyToTheLastFrameShowingIt) {
    const TypedKey typed;
    const Analyzer::ScanRange range{0, 3.0, 3.0};
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(typed.observations, typed.frames, range);
    // The readings while it was typed join the detection of the whole key.
    ASSERT_EQ(detections.size(), 1u);
    const TimelineRedactionDetection& d = detections[0];
    // Hidden from the frame before the first that showed a character of the key (that one
    // showed the label, not yet whole).
    EXPECT_LT(d.start, TypedKey::keyFirstShown());
    EXPECT_GE(d.start, TypedKey::keyFirstShown() - 2.0 / 12.0);
    // On to the frame that no longer showed it, though nothing was recognised after 2.0 s.
    EXPECT_NEAR(d.end, 2.5, 1e-9);
    // Every sample covers the whole key where it stands, also those read while it was typed,
    // and neither its label nor the rows around it.
    const double keyLeft = TypedKey::left + TypedKey::character * TypedKey::keyStart();
    const double keyRight = keyLeft + TypedKey::character * std::string(TypedKey::key).size();
    for (const TimelineRedactionSample& sample : d.samples) {
        EXPECT_NEAR(sample.region.x, keyLeft, 1e-9) << sample.t;
        EXPECT_NEAR(sample.region.x + sample.region.width, keyRight, 1e-9) << sample.t;
        EXPECT_GE(sample.region.y, 0.49) << sample.t;
        EXPECT_LE(sample.region.y + sample.region.height, 0.53) << sample.t;
    }

    // Without the frames' readings the span is a sampling step on each side of what was seen.
    const std::vector<TimelineRedactionDetection> unread =
        Analyzer::makeDetections(typed.observations, {}, range);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_GT(unread[0].start, d.start);
    EXPECT_LT(unread[0].end, d.end);
}

// What the scan's recogniser read, frame by frame, on the row of an xterm take (DejaVu Sans Mono
// 13, 1214 x 1016) while a key of a known shape was typed behind a label that names no secret.
// Every third frame is read whole; the others only on the rows that changed, where the recogniser
// cut the row into pieces, read its prompt as nothing and lost the label's "D=". The key's first
// character shows from 31.37 s on.
struct TypedKnownShapeKey {
    struct Piece {
        double x;
        double width;
        std::string text;
    };
    struct Reading {
        double time;
        std::vector<Piece> pieces;
    };
    static constexpr double firstCharacterShown = 31.37;
    static constexpr double top = 0.522;
    static constexpr double tall = 0.022;

    std::vector<Analyzer::FrameText> frames;
    std::vector<Observation> observations;

    TypedKnownShapeKey() {
        const std::vector<Piece> cut = {{0.002, 0.080, ""},
                                        {0.084, 0.306, "/payments$ export AWS ACCESS KEY I"},
                                        {0.392, 0.007, ""}};
        const auto inPieces = [&](double x, double width, std::string text) {
            std::vector<Piece> pieces = cut;
            pieces.push_back({x, width, std::move(text)});
            return pieces;
        };
        const std::string whole = "dev@box:~/payments$ export AWS_ACCESS_KEY_ID=";
        std::vector<Reading> readings = {
            {31.023, {{0.002, 0.353, "dev@box:~/payments$ export AWS ACCESS \u00a7f"}}},
            {31.123, {{0.002, 0.080, ""}, {0.084, 0.289, "/payments$ export AWS ACCESS KE"}}},
            {31.190, {{0.002, 0.380, "dev@box:~/payments$ export AWS_ACCESS_KEY]"}}},
            {31.290,
             {{0.002, 0.080, ""}, {0.084, 0.316, "/payments$ export AWS ACCESS KEY I\u00c8"}}},
            {31.357,
             {{0.002, 0.080, ""}, {0.084, 0.325, "/payments$ export AWS ACCESS KEY ID\u00c8"}}},
            {31.457, {{0.002, 0.416, "dev@box:~/payments$ export AWS _ACCESS_KEY_ID=j"}}},
            {31.523, {{0.002, 0.428, ""}, {0.084, 0.306, "/payments$ export AWS ACCESS KEY I"}}},
            {31.623, inPieces(0.409, 0.036, "AKI\u00c8")},
            {31.690, {{0.002, 0.452, (whole + "AKIA\u00cf")}}},
            {31.790, inPieces(0.409, 0.063, "-AKIAOC\u00c8")},
            {31.857, inPieces(0.409, 0.072, ":AKIAOCVE")},
            {31.957, {{0.002, 0.488, (whole + "AKIAOCVF")}}},
            {32.023, inPieces(0.409, 0.091, "-AKIAOCVFC")},
            {32.123, inPieces(0.409, 0.109, "-AKIAOCVFC61")},
            {32.190, {{0.002, 0.525, (whole + "AKIAOCVFC61Y\u00c8")}}},
            {32.290, inPieces(0.406, 0.139, "-AKIAOCVFC61YERE")},
            {32.357, inPieces(0.406, 0.148, "-AKIAOCVFC61YERP")},
            {32.423, {{0.002, 0.561, (whole + "AKIAOCVFC61YERPBI")}}},
            {32.523, inPieces(0.406, 0.175, "-AKIAOCVFC61YERPBQGR")},
            {32.623, inPieces(0.409, 0.181, "AKIAOCVFC61YERPBOGL")},
        };
        for (int k = 0; k < 8; ++k)
            readings.push_back(
                {32.69 + k / 12.0, {{0.002, 0.570, (whole + "AKIAOCVFC61YERPBQGLW")}}});
        for (const Reading& reading : readings) {
            std::vector<Analyzer::RecognizedTextLine> lines;
            for (const Piece& piece : reading.pieces)
                lines.push_back(
                    {{piece.x, 1 - top - tall, piece.width, tall}, {{piece.text, 0.9f, {}, {}}}});
            frames.push_back(Analyzer::frameText(lines, reading.time, 0));
            for (Observation& o : Analyzer::observeLines(lines, reading.time).observations) {
                o.match.sampleTime = reading.time;
                observations.push_back(std::move(o));
            }
        }
    }
};

TEST(SecretGroupingTests,
     AKeyOfAKnownShapeIsHiddenFromItsFirstCharacterThoughItsRowWasReadInPieces) {
    const TypedKnownShapeKey typed;
    ASSERT_FALSE(typed.observations.empty());
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(typed.observations, typed.frames, {30.5, 33.5, 33.5});
    ASSERT_EQ(detections.size(), 1u);
    // Recognised as a key once it was whole, hidden from the frame before its first character.
    EXPECT_GT(typed.observations.front().time, 32);
    EXPECT_LE(detections[0].start, TypedKnownShapeKey::firstCharacterShown);
    EXPECT_GE(detections[0].start, 30.9);
    EXPECT_NEAR(detections[0].end, 33.5, 1e-9);
}

// The grouping tells how far it has gone, rising to the end, and a report that throws stops it.
TEST(SecretGroupingTests, TheDetectionsReportTheirProgressAndStopWhenAReportThrows) {
    const TypedKey typed;
    std::vector<double> fractions;
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(typed.observations, typed.frames, {0, 3.0, 3.0},
                                 [&](double fraction) { fractions.push_back(fraction); });
    EXPECT_EQ(detections.size(), 1u);
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);

    struct Stop {};
    int reports = 0;
    EXPECT_THROW(Analyzer::makeDetections(typed.observations, typed.frames, {0, 3.0, 3.0},
                                          [&](double) {
                                              ++reports;
                                              throw Stop{};
                                          }),
                 Stop);
    EXPECT_EQ(reports, 1);
}

// The region a detection's box covers at t, as an export draws it: the sample at t, or between
// two samples both of theirs.
std::optional<TimelineNormalizedRect> drawnAt(const TimelineRedactionDetection& d, double t) {
    if (t < d.start - 1e-9 || t > d.end + 1e-9 || d.samples.empty()) return std::nullopt;
    std::size_t k = 0;
    while (k + 1 < d.samples.size() && d.samples[k + 1].t <= t + 1e-9) ++k;
    TimelineNormalizedRect r = d.samples[k].region;
    if (d.samples[k].t < t - 1e-9 && k + 1 < d.samples.size()) {
        const TimelineNormalizedRect& n = d.samples[k + 1].region;
        const double right = std::max(r.x + r.width, n.x + n.width);
        const double bottom = std::max(r.y + r.height, n.y + n.height);
        r.x = std::min(r.x, n.x);
        r.y = std::min(r.y, n.y);
        r.width = right - r.x;
        r.height = bottom - r.y;
    }
    return r;
}

// Frames of a terminal at 12 a second, each reading the rows it shows: a row is its text and
// where it stands.
struct RowsOnScreen {
    struct Row {
        double y;
        std::string text;
        double from;
        double to;
        // Times at which the recogniser read nothing there though the row showed.
        std::vector<std::pair<double, double>> unread;
    };
    std::vector<Row> rows;

    std::vector<Analyzer::FrameText> frames(double end) const {
        std::vector<Analyzer::FrameText> all;
        for (int k = 0; k / 12.0 <= end + 1e-9; ++k) {
            const double t = k / 12.0;
            Analyzer::FrameText frame{t, 0, {}};
            for (const Row& row : rows) {
                const bool shown = t >= row.from - 1e-9 && t < row.to - 1e-9;
                const bool unread = std::any_of(row.unread.begin(), row.unread.end(), [&](auto u) {
                    return t >= u.first - 1e-9 && t < u.second - 1e-9;
                });
                if (shown && !unread)
                    frame.lines.push_back(
                        {{0.01, row.y, 0.006 * static_cast<double>(row.text.size()), 0.02},
                         row.text});
            }
            all.push_back(std::move(frame));
        }
        return all;
    }
};

// A key that wraps leaves a short rest on the row below, which the recogniser reads now and then
// only: that row is hidden from the moment its key's row is (before the rest's first character
// comes) for as long as the key's row shows, also where it read nothing.
TEST(SecretGroupingTests, AWrappedKeysRestIsHiddenWhileItsKeysRowShows) {
    const std::string label = "$ ./deploy --token=";
    const std::string key = "z4u2eQKnK6SeR6F4GuY0bq8deOfOGncai3aO3PX";
    const std::string rest = "aO3PXt";
    RowsOnScreen screen;
    screen.rows.push_back({0.5, label + key, 0.5, 3.0, {}});
    screen.rows.push_back({0.52, rest, 1.0, 3.0, {{1.5, 2.2}, {2.5, 3.0}}});
    const std::vector<Analyzer::FrameText> frames = screen.frames(3.0);
    const Analyzer::CredentialObservation::KeyRow keyRow{
        label + key, label.size(), {0.01, 0.5, 0.006 * 58, 0.02}};
    std::vector<Observation> observations;
    for (const Analyzer::FrameText& frame : frames)
        for (const Analyzer::FrameText::Line& line : frame.lines) {
            Observation o =
                seen(frame.time, line.text == rest ? rest : key, 0.2, line.region.y + 0.01);
            o.line = line.text;
            o.secretStart = line.text == rest ? 0 : label.size();
            o.lineRegion = line.region;
            if (line.text == rest) o.wrappedFrom = keyRow;
            observations.push_back(o);
        }
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(observations, frames, {0, 3.0, 3.0});
    // The rest's row is hidden from the frame its key's row first shows to the end, and nothing
    // is before its key's row shows.
    // Where the rest's readings put it.
    const TimelineNormalizedRect restRow = seen(1.0, rest, 0.2, 0.53).match.region;
    for (const Analyzer::FrameText& frame : frames) {
        const bool hidden = std::any_of(detections.begin(), detections.end(), [&](const auto& d) {
            const auto box = drawnAt(d, frame.time);
            return box && box->x <= restRow.x + 1e-9 && box->y <= restRow.y + 1e-9 &&
                   box->x + box->width >= restRow.x + restRow.width - 1e-9 &&
                   box->y + box->height >= restRow.y + restRow.height - 1e-9;
        });
        if (frame.time >= 0.5 - 1e-9) {
            EXPECT_TRUE(hidden) << frame.time;
        } else if (frame.time < 0.5 - 1.0 / 12.0 - 1e-9) {
            EXPECT_FALSE(std::any_of(detections.begin(), detections.end(), [&](const auto& d) {
                return drawnAt(d, frame.time);
            })) << frame.time;
        }
    }
}

// Two readings of one row (a key read two ways, too unlike to be one group) with frames between
// them that the recogniser misread: one detection, no frame between them left uncovered.
TEST(SecretGroupingTests, DetectionsOfOneRowLeaveNoFrameBetweenThemUncovered) {
    const std::string first = "eyJhbGciOiJIUzI1NiJ9abcdefghijklmnop";
    const std::string second = "Q8Zr2LmX5tP0wK7nV3bYa9Cd4Ef6Gh1Jk2Lm";
    RowsOnScreen screen;
    screen.rows.push_back({0.5, first, 0.0, 1.1, {}});
    screen.rows.push_back({0.5, "%%%%%%%%%%%%", 1.1, 1.45, {}});
    screen.rows.push_back({0.5, second, 1.45, 2.5, {}});
    const std::vector<Analyzer::FrameText> frames = screen.frames(2.5);
    std::vector<Observation> observations;
    for (const Analyzer::FrameText& frame : frames)
        for (const Analyzer::FrameText::Line& line : frame.lines) {
            if (line.text.front() == '%') continue;
            Observation o = seen(frame.time, line.text, 0.2, 0.51);
            o.line = line.text;
            o.lineRegion = line.region;
            observations.push_back(o);
        }
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(observations, frames, {0, 2.5, 2.5});
    // One detection of the row: none starts anew where the text showed already.
    ASSERT_EQ(detections.size(), 1u);
    for (const Analyzer::FrameText& frame : frames)
        EXPECT_TRUE(std::any_of(detections.begin(), detections.end(), [&](const auto& d) {
            return d.start <= frame.time + 1e-9 && frame.time <= d.end + 1e-9;
        })) << frame.time;
}

// Two readings of one row at once, the second of only part of it: made one, the box at each
// frame still holds what each reading's own box did then.
TEST(SecretGroupingTests, ReadingsOfOneRowMadeOneKeepEachReadingsBox) {
    const std::string whole = "eyJhbGciOiJIUzI1NiJ9abcdefghijklmnop";
    const std::string part = "Q8Zr2LmX5tP0wK7n";
    RowsOnScreen screen;
    screen.rows.push_back({0.5, whole, 0.0, 2.0, {}});
    const std::vector<Analyzer::FrameText> frames = screen.frames(2.5);
    std::vector<Observation> wholeReadings;
    std::vector<Observation> partReadings;
    for (const Analyzer::FrameText& frame : frames) {
        if (frame.time < 2.0 - 1e-9) {
            Observation o = seen(frame.time, whole, 0.2, 0.51);
            o.line = whole;
            o.lineRegion = frame.lines[0].region;
            wholeReadings.push_back(o);
        }
        if (frame.time > 1.0 - 1e-9) {
            Observation o = seen(frame.time, part, 0.2, 0.51);
            o.match.region.width = 0.08;
            partReadings.push_back(o);
        }
    }
    const Analyzer::ScanRange range{0, 2.5, 2.5};
    std::vector<Observation> all = wholeReadings;
    all.insert(all.end(), partReadings.begin(), partReadings.end());
    const std::vector<TimelineRedactionDetection> made =
        Analyzer::makeDetections(all, frames, range);
    ASSERT_EQ(made.size(), 1u);
    for (const std::vector<Observation>* readings : {&wholeReadings, &partReadings}) {
        const std::vector<TimelineRedactionDetection> alone =
            Analyzer::makeDetections(*readings, frames, range);
        ASSERT_EQ(alone.size(), 1u);
        for (const Analyzer::FrameText& frame : frames) {
            const auto own = drawnAt(alone[0], frame.time);
            if (!own) continue;
            const auto box = drawnAt(made[0], frame.time);
            ASSERT_TRUE(box) << frame.time;
            EXPECT_LE(box->x, own->x + 1e-9) << frame.time;
            EXPECT_LE(box->y, own->y + 1e-9) << frame.time;
            EXPECT_GE(box->x + box->width, own->x + own->width - 1e-9) << frame.time;
            EXPECT_GE(box->y + box->height, own->y + own->height - 1e-9) << frame.time;
        }
    }
}

// A text read at a row that another detection holds, which then moves off it (a second reading
// of the row that the recogniser later found on the row above, scrolling): the two may be one only
// while that keeps each box within a line.
TEST(SecretGroupingTests, ReadingsThatPartAtOneRowKeepBoxesOfALine) {
    const std::string still = "eyJhbGciOiJIUzI1NiJ9abcdefghijklmnop";
    const std::string moving = "Q8Zr2LmX5tP0wK7nV3bYa9Cd4Ef6Gh1Jk2Lm";
    std::vector<Observation> observations;
    for (int k = 0; k <= 36; ++k) {
        const double t = k / 12.0;
        Observation o = seen(t, still, 0.2, 0.55);
        o.match.region.height = 0.02;
        observations.push_back(o);
        if (k < 12) continue;
        const double y = 0.54 - 0.005 * std::min(24, k - 12);
        Observation m = seen(t, moving, 0.2, y + 0.01);
        m.match.region.height = 0.02;
        m.match.region.y = y;
        observations.push_back(m);
    }
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(observations, {}, {0, 3.0, 3.0});
    for (const TimelineRedactionDetection& d : detections)
        for (const TimelineRedactionSample& sample : d.samples)
            EXPECT_LE(sample.region.height, 0.02 * 1.25 + 1e-9) << sample.t;
    // The row that stays is hidden throughout.
    for (const Observation& o : observations)
        if (o.match.canonicalText == still)
            EXPECT_TRUE(std::any_of(detections.begin(), detections.end(),
                                    [&](const auto& d) {
                                        const auto box = drawnAt(d, o.time);
                                        return box && box->y <= o.match.region.y + 1e-9 &&
                                               box->y + box->height >=
                                                   o.match.region.y + o.match.region.height - 1e-9;
                                    }))
                << o.time << " " << o.match.region.y;
}

// A reading as unsure as a guess makes no detection on its own (a digest's line once read as a
// token at confidence 0.12 or 0.16); a sure one of the same text does.
TEST(SecretGroupingTests, UnsureReadingsMakeNoDetectionOnTheirOwn) {
    for (const double confidence : {0.12, 0.16, 0.5}) {
        std::vector<Observation> observations;
        for (int k = 0; k < 13; ++k)
            observations.push_back(seen(k / 12.0, twenty, 0.5, 0.5, confidence));
        EXPECT_EQ(Analyzer::makeDetections(observations, {}, {0, 2.0, 2.0}).size(),
                  confidence < 0.2 ? 0u : 1u)
            << confidence;
    }
}

// A text read surely vouches for an unsure reading that holds it: a key typed so that it wraps,
// its first row read surely, then listed whole on one row and read unsurely. An unsure reading
// of another text stays a guess.
TEST(SecretGroupingTests, AnUnsureReadingOfATextReadSurelyElsewhereIsHidden) {
    const std::string key = "Q/DRBKjYFYNujxvTWXyrWygUOMu8nBDvsmvZ3wPQ";
    const std::string wrapped = key.substr(0, 33);
    const std::string other = "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d";
    std::vector<Observation> observations;
    for (int k = 0; k <= 12; ++k) observations.push_back(seen(k / 12.0, wrapped, 0.5, 0.4, 0.6));
    for (int k = 24; k <= 36; ++k) {
        observations.push_back(seen(k / 12.0, key, 0.3, 0.2, 0.15));
        observations.push_back(seen(k / 12.0, other, 0.3, 0.8, 0.15));
    }
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(observations, {}, {0, 3.0, 3.0});
    ASSERT_EQ(detections.size(), 2u);
    EXPECT_TRUE(std::any_of(detections.begin(), detections.end(), [&](const auto& d) {
        return drawnAt(d, 2.5) && std::abs(drawnAt(d, 2.5)->y - 0.2) < 0.05;
    }));
    for (const TimelineRedactionDetection& d : detections)
        EXPECT_FALSE(drawnAt(d, 2.5) && std::abs(drawnAt(d, 2.5)->y - 0.8) < 0.05);
}

// The same key at the top of the screen for a second, gone, then listed lower down: one detection
// a place, none covering the rows between the two.
TEST(SecretGroupingTests, ATextGoneAndBackElsewhereIsHiddenInEachPlaceAndNotBetween) {
    std::vector<Observation> observations;
    for (int k = 0; k <= 12; ++k) observations.push_back(seen(k / 12.0, twenty, 0.3, 0.2));
    for (int k = 24; k <= 36; ++k) observations.push_back(seen(k / 12.0, twenty, 0.3, 0.7));
    const std::vector<TimelineRedactionDetection> detections =
        Analyzer::makeDetections(observations, {}, {0, 3.0, 3.0});
    ASSERT_EQ(detections.size(), 2u);
    for (const TimelineRedactionDetection& d : detections) {
        const double top = d.samples.front().region.y;
        for (const TimelineRedactionSample& s : d.samples) EXPECT_EQ(s.region.y, top);
    }
    EXPECT_LT(detections[0].end, detections[1].start);
}

}  // namespace vexelo::secret_grouping_tests
