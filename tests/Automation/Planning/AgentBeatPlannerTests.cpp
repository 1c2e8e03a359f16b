/*
 * The exact output of AgentBeatPlanner::plan is pinned for small projects made from a few events.
 * Beats become chapters, beats with a region also become zooms, and the stretches between them
 * become suggestions to cut or speed up. These results depend on each other: a tool use can delay
 * a zoom, a zoom protects its span from cuts, and whether a usable tool use exists decides between
 * cutting and compressing. Expected numbers are mostly written as sums or table rows so that the
 * margins behind them can be traced.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Automation/Planning/AgentBeatPlanner.h"

namespace vexelo::agent_beat_planner_tests {
namespace {

using Kind = AgentSessionEventKind;

// Without a region a beat gives a chapter but no zoom. The source is derived from the time, so
// beats at the same time share it while their ids differ.
AgentSessionEvent beat(double t, std::optional<RectPayload> region = std::nullopt,
                       std::string label = "Beat") {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = Kind::beat;
    e.label = std::move(label);
    e.sourceUUID = "src-" + std::to_string(t);
    e.region = region;
    return e;
}

// An empty endT stands for a tool use whose end was not recorded.
AgentSessionEvent tool(double t, std::optional<double> endT) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.endT = endT;
    e.kind = Kind::toolUse;
    e.label = "Bash";
    return e;
}

TimelineProject project(double duration, std::vector<AgentSessionEvent> events) {
    TimelineProject p;
    p.duration = duration;
    // The source shape matters only for the frames: a portrait output is cropped relative to it.
    p.sourceAspectRatio = 16.0 / 9.0;
    p.agentEvents = std::move(events);
    return p;
}

// A region without any size is still valid and is framed at the largest zoom factor, 2.2.
const RectPayload centrePoint{0.5, 0.5, 0, 0};

TEST(AgentBeatPlanner, ChaptersForEveryBeatZoomsOnlyForRegions) {
    AgentSessionEvent sidechain = beat(3, centrePoint, "Side");
    sidechain.isSidechain = true;
    const AgentSessionEvent first = beat(2, std::nullopt, "Open the editor");
    const AgentSessionEvent second = beat(30, centrePoint, "Run tests");
    const AgentSessionEvent sameTime = beat(30, std::nullopt, "Same time");
    // The events are passed out of time order on purpose. The sidechain beat has a region too, yet
    // it must give neither a chapter nor a zoom.
    const auto plan = AgentBeatPlanner::plan(project(60, {second, sidechain, first, sameTime}));

    ASSERT_EQ(plan.chapters.size(), 3u);
    EXPECT_EQ(plan.chapters[0], (TimelineChapter{first.id, 2, "Open the editor"}));
    EXPECT_EQ(plan.chapters[1].id, second.id);
    EXPECT_EQ(plan.chapters[2].id, sameTime.id);  // equal times keep their order
    ASSERT_EQ(plan.zoomSegments.size(), 1u);
    EXPECT_EQ(plan.zoomSegments[0].id, second.id);
}

TEST(AgentBeatPlanner, ChapterTitleIsFirstHundredUserPerceivedCharacters) {
    std::string label;
    for (int i = 0; i < 150; ++i) label += "e\u0301";  // e + combining acute: one character
    const auto plan = AgentBeatPlanner::plan(project(60, {beat(1, std::nullopt, label)}));
    ASSERT_EQ(plan.chapters.size(), 1u);
    // Each character takes three bytes in UTF-8, one for the letter and two for the accent, so 100
    // characters are 300 bytes. Counting code points would stop after 50 characters, and counting
    // bytes could split one.
    EXPECT_EQ(plan.chapters[0].title, label.substr(0, 100 * 3));
}

TEST(AgentBeatPlanner, FramesFollowZoomFactorAndOutputShape) {
    struct Row {
        const char* name;
        RectPayload region;
        TimelineOutputAspectPreset output;
        TimelineNormalizedRect frame;
    };
    // A frame's side is 1 / factor, where the factor is 0.68 divided by the region's size and
    // capped at 2.2. A point gives about 0.4545; a region of half the frame gives 0.68 / 0.5 =
    // 1.36 and a side of about 0.7353.
    const double small = 1 / 2.2;
    const double half = 1 / 1.36;
    // This is the 9:16 output ratio divided by the 16:9 source ratio, 81 / 256. The portrait frame
    // keeps its height and narrows to about 0.1438 of the source width.
    const double k = 0.31640625;
    // In the corner row the region's centre is (0.975, 0.025). A frame centred there would stick
    // out at the right and the top, so it is pushed back to x = 1 - small and y = 0 without
    // shrinking.
    const std::vector<Row> rows = {
        {"point at factor 2.2",
         centrePoint,
         TimelineOutputAspectPreset::source,
         {0.5 - small / 2, 0.5 - small / 2, small, small}},
        {"half the frame at factor 1.36",
         {0.25, 0.25, 0.5, 0.5},
         TimelineOutputAspectPreset::source,
         {0.5 - half / 2, 0.5 - half / 2, half, half}},
        {"box kept inside the frame",
         {0.95, 0.0, 0.05, 0.05},
         TimelineOutputAspectPreset::ratio16x9,
         {1 - small, 0, small, small}},
        {"portrait output narrows the frame",
         centrePoint,
         TimelineOutputAspectPreset::ratio9x16,
         {0.5 - small * k / 2, 0.5 - small / 2, small * k, small}},
    };
    for (const Row& row : rows) {
        TimelineProject p = project(60, {beat(10, row.region)});
        p.outputAspectPreset = row.output;
        const auto plan = AgentBeatPlanner::plan(p);
        ASSERT_EQ(plan.zoomSegments.size(), 1u) << row.name;
        const TimelineNormalizedRect& r = plan.zoomSegments[0].region;
        EXPECT_NEAR(r.x, row.frame.x, 1e-12) << row.name;
        EXPECT_NEAR(r.y, row.frame.y, 1e-12) << row.name;
        EXPECT_NEAR(r.width, row.frame.width, 1e-12) << row.name;
        EXPECT_NEAR(r.height, row.frame.height, 1e-12) << row.name;
    }
}

TEST(AgentBeatPlanner, ZoomSegmentCarriesProvenance) {
    const AgentSessionEvent b = beat(10, centrePoint);
    const auto plan = AgentBeatPlanner::plan(project(60, {b}));
    ASSERT_EQ(plan.zoomSegments.size(), 1u);
    const TimelineZoomSegment& z = plan.zoomSegments[0];
    EXPECT_EQ(z.source, "agentBeat");
    EXPECT_EQ(z.confidence, 1.0f);
    EXPECT_EQ(z.interpolation, TimelineInterpolation::easeInOut);
    EXPECT_EQ(z.rampStyle, TimelineZoomRampStyle::holdInOut);
    EXPECT_EQ(z.curve, TimelineZoomCurve::smooth);
    // Manual centres and a transition override stay unset on a planned zoom.
    EXPECT_FALSE(z.manualCenterX || z.manualCenterY || z.transitionDurationOverride);
    EXPECT_FALSE(z.textClarityEnabled);
    EXPECT_TRUE(z.cameraPath.empty());
    // The target key comes from the event's source and not from its id.
    EXPECT_EQ(z.generationProvenance,
              (TimelineZoomGenerationProvenance{
                  TimelineZoomGenerationKind::automatic, 2,
                  std::string("Frame the element declared by the performing agent"),
                  "agentBeat:" + b.sourceUUID, false}));
}

TEST(AgentBeatPlanner, ZoomTiming) {
    struct Row {
        const char* name;
        double duration;
        std::vector<AgentSessionEvent> events;
        double start, end;
    };
    AgentSessionEvent lasting = beat(20, centrePoint);
    lasting.endT = 25;
    // A zoom starts 0.35 s before the end of the action and lasts 4.5 s, then is fitted into the
    // project. The beat at 0.1 would start at -0.25 and moves to 0 at full length; in a 3 s
    // project it is shortened to fit. A tool use ending at 14 gives 14 - 0.35 = 13.65, and a beat
    // with its own end at 25 gives 24.65. The beat at 28 would run to 32.15, so it moves back to
    // 25.5.
    const std::vector<Row> rows = {
        {"early beat", 60, {beat(0.1, centrePoint)}, 0, 4.5},
        {"short project", 3, {beat(0.1, centrePoint)}, 0, 3},
        {"tool use extends the action",
         60,
         {beat(10, centrePoint), beat(20), tool(10.5, 14)},
         13.65,
         18.15},
        {"tool after the next beat does not count",
         60,
         {beat(10, centrePoint), beat(20), tool(21, 30)},
         9.65,
         14.15},
        {"beat's own end", 60, {lasting}, 24.65, 29.15},
        {"near the end moves earlier", 30, {beat(28, centrePoint)}, 25.5, 30},
    };
    for (const Row& row : rows) {
        const auto plan = AgentBeatPlanner::plan(project(row.duration, row.events));
        ASSERT_EQ(plan.zoomSegments.size(), 1u) << row.name;
        EXPECT_NEAR(plan.zoomSegments[0].start, row.start, 1e-9) << row.name;
        EXPECT_NEAR(plan.zoomSegments[0].end, row.end, 1e-9) << row.name;
    }
}

TEST(AgentBeatPlanner, CloseBeatsMergeIntoCameraMove) {
    const AgentSessionEvent first = beat(10, centrePoint);
    // Alone, the beats would zoom over 9.65 to 14.15 and 11.65 to 16.15. Because these overlap,
    // they become one segment that spans both and keeps the first beat's id.
    const AgentSessionEvent second = beat(12, RectPayload{0.0, 0.0, 0.2, 0.2});
    const auto plan = AgentBeatPlanner::plan(project(60, {first, second}));
    ASSERT_EQ(plan.zoomSegments.size(), 1u);
    const TimelineZoomSegment& z = plan.zoomSegments[0];
    EXPECT_EQ(z.id, first.id);
    EXPECT_NEAR(z.start, 9.65, 1e-9);
    EXPECT_NEAR(z.end, 16.15, 1e-9);
    const double small = 1 / 2.2;
    EXPECT_NEAR(z.region.x, 0.5 - small / 2, 1e-12);  // keeps its own frame
    ASSERT_EQ(z.cameraPath.size(), 1u);
    const TimelineZoomCameraPathTarget& move = z.cameraPath[0];
    EXPECT_EQ(move.id, second.id);
    // The target time is the second beat's time plus the ease, 12 + 0.9.
    EXPECT_NEAR(move.t, 12.9, 1e-9);
    EXPECT_EQ(move.easeDuration, 0.9);
    EXPECT_EQ(move.curve, TimelineZoomCurve::smooth);
    // 0.68 / 0.2 caps at 2.2: the second beat's own frame in the corner.
    EXPECT_EQ(move.region, (TimelineNormalizedRect{0, 0, small, small}));
}

TEST(AgentBeatPlanner, UnusableToolUsesLeadToPauseCompressions) {
    AgentSessionEvent failed = tool(6, 7);
    failed.isError = true;
    AgentSessionEvent side = tool(6, 7);
    side.isSidechain = true;
    // A tool use counts only if it has an end, did not fail and is not on a sidechain; each entry
    // breaks one of these conditions.
    const std::vector<AgentSessionEvent> unusable[] = {{tool(6, std::nullopt)}, {failed}, {side}};
    for (const auto& tools : unusable) {
        std::vector<AgentSessionEvent> events = tools;
        events.push_back(beat(5));
        events.push_back(beat(9));
        const auto plan = AgentBeatPlanner::plan(project(60, events));
        ASSERT_EQ(plan.suggestions.size(), 1u);
        const TimelineAutoEditSuggestion& s = plan.suggestions[0];
        EXPECT_EQ(s.kind, TimelineAutoEditSuggestionKind::speedUp);
        // The pause runs from 0.8 s after the first beat to 0.6 s before the next: 5.8 to 8.4, or
        // 2.6 s. The long stretch after the last beat is not compressed, hence a single
        // suggestion.
        EXPECT_NEAR(s.start, 5.8, 1e-9);
        EXPECT_NEAR(s.end, 8.4, 1e-9);
        EXPECT_EQ(s.suggestedSpeed, 3);
        EXPECT_EQ(s.summary, "Compress the pause between demo beats");
        EXPECT_EQ(s.reasons, std::vector<std::string>{
                                 "The performing agent declared no editorial action in this "
                                 "interval"});
        EXPECT_EQ(s.confidence, 0.82);
        EXPECT_EQ(s.source, TimelineAutoEditSuggestionSource::agentSession);
        EXPECT_FALSE(s.suggestedRegion || s.zoomTarget);
    }
    // Here the pause is only 5.8 to 8.2, and 2.4 s is too short to be worth compressing.
    EXPECT_TRUE(AgentBeatPlanner::plan(project(60, {beat(5), beat(8.8)})).suggestions.empty());
}

TEST(AgentBeatPlanner, IdleGapCutsBetweenProtectedRanges) {
    // The tool use protects 0…1.0, the beat at b protects b − 0.25…b + 0.8.
    struct Row {
        const char* name;
        double beatAt;
        double duration;
        std::vector<TimelineActivityPoint> points;
        std::vector<std::pair<double, double>> cuts;
    };
    // The points differ only in time and source, so the source alone decides whether one protects.
    const auto point = [](double t, std::string source) {
        return TimelineActivityPoint{Uuid::random(), t, 0.5, 0.5, 1, std::move(source)};
    };
    // A gap must last at least 1.25 s to be cut. With the beat at 2.5 the first gap is 1.0 to
    // 2.25, exactly enough; at 2.49 it is 1.24 and stays. Sources that begin with "agent" in any
    // case, or are "browserContext", do not protect. The click at 1.6 does, and it splits the same
    // gap into two pieces that are both too short.
    const std::vector<Row> rows = {
        {"gap of exactly 1.25 and trailing gap", 2.5, 4.55, {}, {{1.0, 2.25}, {3.3, 4.55}}},
        {"gaps of 1.24", 2.49, 4.0, {}, {}},
        {"trailing 1.24", 2.5, 4.54, {}, {{1.0, 2.25}}},
        {"agent and context points protect nothing",
         2.5,
         4.0,
         {point(1.6, "agentToolUse"), point(1.6, "browserContext"), point(1.6, "AGENTprompt")},
         {{1.0, 2.25}}},
        {"a click protects", 2.5, 4.0, {point(1.6, "click")}, {}},
    };
    for (const Row& row : rows) {
        TimelineProject p = project(row.duration, {tool(0.15, 0.65), beat(row.beatAt)});
        p.activityPoints = row.points;
        const auto plan = AgentBeatPlanner::plan(p);
        ASSERT_EQ(plan.suggestions.size(), row.cuts.size()) << row.name;
        for (std::size_t i = 0; i < row.cuts.size(); ++i) {
            const TimelineAutoEditSuggestion& s = plan.suggestions[i];
            EXPECT_EQ(s.kind, TimelineAutoEditSuggestionKind::cut) << row.name;
            EXPECT_NEAR(s.start, row.cuts[i].first, 1e-12) << row.name;
            EXPECT_NEAR(s.end, row.cuts[i].second, 1e-12) << row.name;
            EXPECT_EQ(s.summary, "Cut idle demo gap");
            EXPECT_EQ(s.confidence, 0.98);
            // A cut removes its range, so it carries no speed.
            EXPECT_FALSE(s.suggestedSpeed);
        }
    }
}

TEST(AgentBeatPlanner, KeystrokesAndZoomsProtect) {
    TimelineProject p = project(20, {tool(0.15, 0.65), beat(6, centrePoint)});
    p.keystrokeEvents = std::vector<TimelineKeystrokeEvent>{{Uuid::random(), 3, 0, "a", true}};
    const auto plan = AgentBeatPlanner::plan(p);
    // Protected: 0…1.0, the key 2.85…3.35, the beat 5.75…6.8 inside its zoom 5.65…10.15.
    ASSERT_EQ(plan.suggestions.size(), 3u);
    EXPECT_NEAR(plan.suggestions[0].start, 1.0, 1e-12);
    EXPECT_NEAR(plan.suggestions[0].end, 2.85, 1e-12);
    EXPECT_NEAR(plan.suggestions[1].start, 3.35, 1e-12);
    // The cut stops at the zoom's start, 5.65, and not at the beat's own margin of 5.75. On the
    // other side the zoom's end, 10.15, likewise outweighs 6.8.
    EXPECT_NEAR(plan.suggestions[1].end, 5.65, 1e-12);
    EXPECT_NEAR(plan.suggestions[2].start, 10.15, 1e-12);
    EXPECT_NEAR(plan.suggestions[2].end, 20, 1e-12);
}

TEST(AgentBeatPlanner, MergeProtectedRanges) {
    using R = AgentBeatPlanner::ProtectedRange;
    // The input need not be sorted. Ranges that overlap or merely touch are joined, as 1 to 2 and
    // 2 to 3 are, and the empty range at 4 is dropped.
    EXPECT_EQ(AgentBeatPlanner::mergeProtectedRanges({{5, 6}, {1, 2}, {2, 3}, {4, 4}, {5.5, 9}}),
              (std::vector<R>{{1, 3}, {5, 9}}));
    // A range that ends before it starts is dropped like an empty one.
    EXPECT_TRUE(AgentBeatPlanner::mergeProtectedRanges({{3, 2}}).empty());
}

TEST(AgentBeatPlanner, NoBeatsNoChaptersNoZooms) {
    // A tool use alone gives nothing to name or frame, even though it is usable.
    const auto plan = AgentBeatPlanner::plan(project(60, {tool(1, 2)}));
    EXPECT_TRUE(plan.chapters.empty());
    EXPECT_TRUE(plan.zoomSegments.empty());
}

TEST(AgentBeatPlanner, NonFiniteInputsAreLeftOut) {
    // Comparisons with NaN are false, so such a value could slip through plain range checks and
    // spoil sorting.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RectPayload broken = centrePoint;
    broken.width = nan;
    const auto plan =
        AgentBeatPlanner::plan(project(60, {beat(nan, centrePoint), beat(4, broken)}));
    // The beat without a valid time is dropped entirely. The one with a broken region keeps its
    // chapter and loses only its zoom.
    EXPECT_EQ(plan.chapters.size(), 1u);
    EXPECT_TRUE(plan.zoomSegments.empty());
    const auto unbounded = AgentBeatPlanner::plan(project(nan, {beat(4, centrePoint), tool(1, 2)}));
    // Chapters need only the beat's time, so they survive an unknown project length. Zooms and
    // gaps have to be fitted to that length and are left out.
    EXPECT_EQ(unbounded.chapters.size(), 1u);
    EXPECT_TRUE(unbounded.zoomSegments.empty());
    EXPECT_TRUE(unbounded.suggestions.empty());
}

}  // namespace
}  // namespace vexelo::agent_beat_planner_tests
