/*
 * Pins down how the free time of a lane is worked out, in two ways that differ at the ends.
 * laneGaps reports the stretch before the first item and those between neighbours in start order,
 * but nothing after the last item. zoomLaneFreeIntervals also covers the time up to the project's
 * duration, and freeZoomInterval picks one place of a wanted length out of such free time.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"

namespace vexelo {
namespace {

using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;

using Spans = std::vector<std::pair<double, double>>;

Spans gapSpans(const std::vector<TimelineGapSelection>& gaps) {
    Spans out;
    for (const auto& g : gaps) out.emplace_back(g.start, g.end);
    return out;
}

// Segments built without n share one id, which does no harm here because the tests using them pass
// nullopt as the segment to leave out.
TimelineZoomSegment zoomSegment(double start, double end, std::uint8_t n = 0) {
    TimelineZoomSegment s;
    s.id = fixtureID(n);
    s.start = start;
    s.end = end;
    return s;
}

TEST(TimelineLaneGaps, GapsOfEveryLaneOfTheFixture) {
    const auto f = makeEditorFixture();
    struct Row {
        const char* name;
        TimelineGapLane lane;
        std::optional<std::string> trackID;
        Spans gaps;
    };
    const Row rows[] = {
        {"screen track: the gap between its clips", TimelineGapLane::clip, "screen", {{8, 10}}},
        {"music track: only its own clip counts", TimelineGapLane::clip, "music", {{0, 2}}},
        {"clip lane without a track id", TimelineGapLane::clip, std::nullopt, {}},
        {"clip lane of a track without clips", TimelineGapLane::clip, "subtitles", {}},
        {"zoom segments", TimelineGapLane::zoomSegment, std::nullopt, {{0, 2}, {6, 12}}},
        {"punches", TimelineGapLane::punch3DSegment, std::nullopt, {{0, 13}}},
        {"subtitles", TimelineGapLane::subtitleSegment, std::nullopt, {{0, 1}, {3, 9}, {11, 15}}},
        {"webcam layout", TimelineGapLane::webcamLayoutSegment, std::nullopt, {{0, 2}, {5, 14}}},
        {"cursor visibility", TimelineGapLane::cursorVisibilitySegment, std::nullopt, {{0, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto gaps = laneGaps(f.project, row.lane, row.trackID);
        EXPECT_EQ(gapSpans(gaps), row.gaps);
        // A gap must carry back the lane and track id it was asked for, nullopt included, since a
        // selected gap is later matched by them.
        for (const auto& g : gaps) {
            EXPECT_EQ(g.lane, row.lane);
            EXPECT_EQ(g.trackID, row.trackID);
        }
    }
}

TEST(TimelineLaneGaps, ToleranceAtTheStartAndBetweenItems) {
    TimelineProject p;
    p.duration = 10;
    auto subtitles = [&](Spans spans) {
        p.subtitleSegments.clear();
        for (auto [s, e] : spans) p.subtitleSegments.push_back({Uuid::random(), s, e, "x"});
        return gapSpans(laneGaps(p, TimelineGapLane::subtitleSegment, std::nullopt));
    };
    // A lane starting at 0.00005 counts as starting at 0, while 0.0002 is reported as a gap. Exact
    // comparison works because the bounds are 0 and the items' own stored values.
    EXPECT_EQ(subtitles({{0.00005, 1}}), Spans{});
    EXPECT_EQ(subtitles({{0.0002, 1}}), (Spans{{0, 0.0002}}));
    // Only the leading gap: touching items, and items within the tolerance, leave none between.
    EXPECT_EQ(subtitles({{1, 2}, {2, 3}}), (Spans{{0, 1}}));
    EXPECT_EQ(subtitles({{1, 2}, {2.00005, 3}}), (Spans{{0, 1}}));
    EXPECT_EQ(subtitles({{0, 2}, {2.00009, 3}}), Spans{});
    EXPECT_EQ(subtitles({{1, 2}, {2.0002, 3}}), (Spans{{0, 1}, {2, 2.0002}}));
    EXPECT_EQ(subtitles({{0, 8}}), Spans{});  // no gap from 8 to the end at 10
    EXPECT_EQ(subtitles({}), Spans{});
}

TEST(TimelineLaneGaps, ItemsOutOfOrderAreSortedStablyAndOverlapsKept) {
    TimelineProject p;
    // By start, the screen clips come out as 1…4, 1…2, 6…8: the two that start at 1 keep their
    // list order. The webcam clip is on another track, so its 4…6 doesn't fill the gap.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 6, 8, 0, 2),
                    fixtureClip(fixtureID(2), "screen", 1, 4, 0, 3),
                    fixtureClip(fixtureID(3), "webcam", 4, 6, 0, 2),
                    fixtureClip(fixtureID(4), "screen", 1, 2, 0, 1)};
    EXPECT_EQ(occupiedIntervals(p, TimelineGapLane::clip, "screen"),
              (std::vector<TimelineTimeRange>{{1, 4}, {1, 2}, {6, 8}}));
    // The gap is measured from the end of the previous interval in start order, as stored.
    EXPECT_EQ(gapSpans(laneGaps(p, TimelineGapLane::clip, "screen")), (Spans{{0, 1}, {2, 6}}));
}

TEST(TimelineLaneGaps, ZoomLaneFreeTimeFollowsOverlapsAndTheDuration) {
    TimelineProject p;
    p.duration = 10;
    EXPECT_EQ(zoomLaneFreeIntervals(p, std::nullopt), (std::vector<TimelineTimeRange>{{0, 10}}));
    // 8…12 runs past the duration of 10, so nothing is free after it. 3…4 lies inside 1…5, so free
    // time resumes at 5, not at 4.
    p.zoomSegments = {zoomSegment(8, 12), zoomSegment(1, 5), zoomSegment(3, 4)};
    EXPECT_EQ(zoomLaneFreeIntervals(p, std::nullopt),
              (std::vector<TimelineTimeRange>{{0, 1}, {5, 8}}));
    p.zoomSegments = {zoomSegment(-1, 2)};
    EXPECT_EQ(zoomLaneFreeIntervals(p, std::nullopt), (std::vector<TimelineTimeRange>{{2, 10}}));
    p.duration = 0;
    p.zoomSegments.clear();
    EXPECT_EQ(zoomLaneFreeIntervals(p, std::nullopt), std::vector<TimelineTimeRange>{});
}

TEST(TimelineLaneGaps, ZoomPlacement) {
    struct Row {
        const char* name;
        double duration;
        std::vector<std::pair<double, double>> segments;
        double time;
        std::optional<std::pair<double, double>> placed;
    };
    // The wanted length is 2.4, so a time of 5 gives 5 - 1.2 = 3.8 to 6.2. At 0.5 the span would
    // start at -0.7 and is moved to 0…2.4 with its length kept. At 3 the free stretches 0…2 and
    // 4…6 are both 1 s away and the earlier wins; at 7.5, 8…10 is 0.5 s away against 1.5 s for
    // 4…6.
    const Row rows[] = {
        {"centred on the time", 10, {}, 5, std::pair{3.8, 6.2}},
        {"pushed right at the start", 10, {}, 0.5, std::pair{0.0, 2.4}},
        {"pushed left at the end", 10, {}, 9.5, std::pair{7.6, 10.0}},
        {"cut to a shorter stretch", 10, {{0, 4}, {6, 10}}, 5, std::pair{4.0, 6.0}},
        {"no stretch of 0.08 s", 10, {{0, 4}, {4.05, 10}}, 5, std::nullopt},
        {"inside a segment: the equally near earlier stretch",
         10,
         {{2, 4}, {6, 8}},
         3,
         std::pair{0.0, 2.0}},
        {"inside a segment: the nearer later stretch",
         10,
         {{2, 4}, {6, 8}},
         7.5,
         std::pair{8.0, 10.0}},
        {"after the project end: the last stretch", 10, {{0, 5}}, 30, std::pair{7.6, 10.0}},
        {"no duration", 0, {}, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p;
        p.duration = row.duration;
        for (auto [s, e] : row.segments) p.zoomSegments.push_back(zoomSegment(s, e));
        const auto placed = freeZoomInterval(p, std::nullopt, row.time, 2.4);
        // ASSERT ends the test on a mismatch, so the optionals below are not read while empty.
        ASSERT_EQ(placed.has_value(), row.placed.has_value());
        if (!placed) continue;
        EXPECT_NEAR(placed->start, row.placed->first, 1e-9);
        EXPECT_NEAR(placed->end, row.placed->second, 1e-9);
    }
}

TEST(TimelineLaneGaps, LeftOutSegmentCountsAsFree) {
    const auto f = makeEditorFixture();  // zoom 2…6 and 12…16 in 20 s
    // Time 4 lies in the segment 2…6. The free stretches 0…2 and 6…12 are both 2 s away, so the
    // earlier is taken whole, though shorter than 2.4.
    const auto withSegment = freeZoomInterval(f.project, std::nullopt, 4, 2.4);
    ASSERT_TRUE(withSegment);
    EXPECT_EQ(*withSegment, (TimelineTimeRange{0, 2}));
    // With segment A left out, the lane is free from 0 to 12 and 2.4 s fit centred on 4, from 2.8
    // to 5.2.
    const auto withoutSegment = freeZoomInterval(f.project, f.zoomSegmentA, 4, 2.4);
    ASSERT_TRUE(withoutSegment);
    EXPECT_NEAR(withoutSegment->start, 2.8, 1e-9);
    EXPECT_NEAR(withoutSegment->end, 5.2, 1e-9);
}

}  // namespace
}  // namespace vexelo
