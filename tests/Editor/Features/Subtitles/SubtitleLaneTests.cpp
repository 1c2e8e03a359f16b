/*
 * Checks how far subtitle cues can be dragged, and what the blade, the menu and the visible-range
 * lookup do on their lane. The limit is first tested as a plain function of a project, then
 * through drags on a lane whose harness holds the store and records saves and focused tabs. Moves
 * obey the limit but trims do not. Cues are looked up again by ID after each edit, because a drag
 * changes the project in the store and not the item passed in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../Cursor/SegmentStripTestStore.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace subtitle_lane_tests {

using fixtures::fixtureID;
using segment_strip_testing::spanOf;
using segment_strip_testing::StripHarness;
using segment_strip_testing::stripScale;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// Over the 30-second project this gives 600 / 30 = 20 points a second, the scale behind the drag
// distances below.
constexpr double dragWidth = 600;

TEST(SubtitleMoveLimitTest, IsWhereTheProjectWouldEndWithoutItsCues) {
    struct Row {
        const char* name;
        std::function<void(TimelineProject&)> prepare;
        double limit;
    } rows[] = {
        {"the out point alone", [](TimelineProject& p) { p.outPoint = 7; }, 7},
        {"a zoom segment past the out point",
         [](TimelineProject& p) {
             p.outPoint = 7;
             TimelineZoomSegment zoom;
             zoom.id = fixtureID(1);
             zoom.start = 9;
             zoom.end = 12;
             p.zoomSegments = TimelineZoomSegmentLane({zoom});
         },
         12},
        {"an annotation by its end time",
         [](TimelineProject& p) {
             TimelineAnnotation note;
             note.id = fixtureID(2);
             note.startTime = 3;
             note.endTime = 14.5;
             p.annotations = TimelineAnnotationLane({note});
         },
         14.5},
        {"a cursor segment",
         [](TimelineProject& p) {
             p.cursorVisibilitySegments = {{fixtureID(3), 2, 16, true}};
         },
         16},
        {"never beyond the recording", [](TimelineProject& p) { p.outPoint = 40; }, 20},
        {"content ending at 0.05 s gives 0.08", [](TimelineProject& p) { p.outPoint = 0.05; },
         0.08},
    };
    // Each row starts from a 20-second recording. The rows expecting less than 20 also show that
    // the project's duration does not set the limit by itself.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p;
        p.sourceDuration = 20;
        p.duration = 20;
        // Cues never count.
        p.subtitleSegments =
            TimelineSubtitleLane({TimelineSubtitleSegment{fixtureID(9), 1, 19, "x"}});
        // Runs last so that a row can override the defaults above.
        row.prepare(p);
        EXPECT_DOUBLE_EQ(subtitleMoveLimit(p), row.limit);
    }
}

// A 30-second project whose other content ends at 20 (clips, out point, layouts).
StripHarness longerProject() {
    return StripHarness([](TimelineProject& p) {
        p.duration = 30;
        p.sourceDuration = 30;
        p.subtitleSegments =
            TimelineSubtitleLane({TimelineSubtitleSegment{fixtureID(1), 9, 11, "Middle"},
                                  TimelineSubtitleSegment{fixtureID(2), 15, 17, "End"},
                                  TimelineSubtitleSegment{fixtureID(3), 19, 22, "Late"}});
    });
}

// Start and end of cue n as the store has them now. A missing cue throws, which fails the test at
// once instead of comparing made-up numbers.
std::pair<double, double> rangeOf(const StripHarness& h, std::uint8_t n) {
    const auto span = spanOf(subtitleLaneKind(), h.project(), fixtureID(n));
    if (!span) throw std::runtime_error("no cue");
    return {span->start, span->end};
}

// The cue must exist, as the lookup result is used directly. Call it again for each drag step to
// pass the cue's current span.
SegmentLaneSpan itemOf(const StripHarness& h, std::uint8_t n) {
    return *spanOf(subtitleLaneKind(), h.project(), fixtureID(n));
}

TEST(SubtitleLaneDragTest, MovesStopAtTheEndOfTheOtherContent) {
    struct Row {
        const char* name;
        std::uint8_t cue;
        double points;
        std::pair<double, double> landed;
    } rows[] = {
        {"far right stops where the other content ends", 2, 1e6, {18, 20}},
        {"far left stops at 0", 1, -1e6, {0, 2}},
        // 22 is past the limit: any move pulls the cue back so it ends there.
        {"a cue past the limit moved right is pulled left", 3, 20, {17, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h = longerProject();
        // The landing positions in the table are worked out from this limit, so stop here if the
        // fixture's content changes.
        ASSERT_EQ(subtitleMoveLimit(h.project()), 20);
        SubtitleLane lane(*h.store, h.ports());
        lane.strip().dragChanged(itemOf(h, row.cue), Mode::move, row.points, dragWidth);
        lane.strip().dragEnded(itemOf(h, row.cue), Mode::move, row.points, dragWidth);
        const auto [start, end] = rangeOf(h, row.cue);
        EXPECT_NEAR(start, row.landed.first, 1e-9);
        EXPECT_NEAR(end, row.landed.second, 1e-9);
        // The move leaves the project's length alone, though it also selects the cue and focuses
        // the subtitles tab.
        EXPECT_EQ(h.project().duration, 30);
        EXPECT_EQ(h.project().selectedSubtitleSegmentID, fixtureID(row.cue));
        EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::subtitles}));
        EXPECT_EQ(h.saves, 1);  // saved once, on release
    }
}

TEST(SubtitleLaneDragTest, TrimsAreNotHeldByTheMoveLimit) {
    StripHarness h = longerProject();
    SubtitleLane lane(*h.store, h.ports());
    // 5 s to the right: 20 points a second on this lane.
    lane.strip().dragChanged(itemOf(h, 2), Mode::trimEnd, 100, dragWidth);
    // The distance counts from the start of the drag: both calls pass 100 points, yet the end
    // moves 5 s once, from 17 to 22. That is past the limit of 20 and over cue 3, which starts at
    // 19.
    lane.strip().dragEnded(itemOf(h, 2), Mode::trimEnd, 100, dragWidth);
    EXPECT_NEAR(rangeOf(h, 2).second, 22, 1e-9);
    EXPECT_EQ(h.project().selectedSubtitleSegmentID, fixtureID(2));
}

TEST(SubtitleLaneTest, TheBladeNeitherSplitsNorSelectsACue) {
    StripHarness h = longerProject();
    SubtitleLane lane(*h.store, h.ports());
    lane.strip().setInteractionMode(TimelineInteractionMode::blade);
    // A full copy, so the comparison below also catches a changed selection.
    const TimelineProject before = h.project();
    EXPECT_FALSE(lane.strip().bladeClick(itemOf(h, 1), 10, 40));
    lane.strip().click(fixtureID(1), {});
    EXPECT_EQ(h.project(), before);
}

TEST(SubtitleLaneTest, ItsMenuOnlySetsTheProjectEndAndSaves) {
    StripHarness h = longerProject();
    SubtitleLane lane(*h.store, h.ports());
    auto entries = lane.menuEntries(itemOf(h, 2));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "Set Project End to Segment End");
    entries[0].action();
    // Cue 2 ends at 17. The project takes that end even though cue 3 runs on to 22.
    EXPECT_EQ(h.project().duration, 17);
    EXPECT_EQ(h.saves, 1);
}

TEST(SubtitleLaneTest, LaysOutOnlyTheCuesInViewWithTheirText) {
    // An hour of two-second cues, and one long cue under them all.
    StripHarness h([](TimelineProject& p) {
        p.duration = 3600;
        p.sourceDuration = 3600;
        // Starts far to the left of the viewed range, so a lookup going by start times near the
        // view would miss it.
        std::vector<TimelineSubtitleSegment> cues{{fixtureID(200), 0, 3600, "Under"}};
        for (int i = 0; i < 1800; ++i)
            cues.push_back(
                {Uuid::random(), i * 2.0 + 0.5, i * 2.0 + 1.5, "cue " + std::to_string(i)});
        p.subtitleSegments = TimelineSubtitleLane(std::move(cues));
    });
    SubtitleLane lane(*h.store);
    // 20 points a second: 1000…1100 is 50…55 s.
    const auto frames = lane.strip().visibleItems(stripScale(3600), 1000, 1100);
    std::vector<std::string> texts;
    // A frame carries the cue's index, not its text, so the lane is asked for the text.
    for (const SegmentStripItemFrame& f : frames) texts.push_back(lane.text(f.index));
    EXPECT_EQ(texts, (std::vector<std::string>{"Under", "cue 25", "cue 26", "cue 27"}));
}

}  // namespace subtitle_lane_tests
}  // namespace vexelo
