/*
 * Checks the cursor visibility lane against a real editor store: its band, layout, hit test, menu,
 * blade and drags. Apart from the band check, the tests seed a StripHarness with segments, build a
 * CursorVisibilityLane on its store, drive the lane through strip() or menuEntries(), and read the
 * outcome back from the project. A drag goes through dragChanged, which only fills previews, and
 * then dragEnded, which commits. Tests that count saves, focused tabs or drag flags hand h.ports()
 * to the lane. The lane works on the harness's store, so the harness is declared first and
 * outlives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SegmentStripTestStore.h"
#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace cursor_visibility_lane_tests {

using fixtures::fixtureID;
using segment_strip_testing::spanOf;
using segment_strip_testing::StripHarness;
using segment_strip_testing::stripScale;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// Drags go over 400 points of a 20-second project: 20 points a second.
constexpr double dragWidth = 400;

TimelineCursorVisibilitySegment segment(std::uint8_t n, double start, double end) {
    return {fixtureID(n), start, end, true};
}

// The strip's segments replaced by `segments`.
StripHarness harnessWith(std::vector<TimelineCursorVisibilitySegment> segments) {
    // The harness constructor runs this callback before it returns and does not store it, so the
    // reference to `segments` is not used later. The harness is built in place in the caller,
    // which matters because ports() hands out callbacks that hold its address.
    return StripHarness([&](TimelineProject& p) { p.cursorVisibilitySegments = segments; });
}

// Reads the times from the project as it is now, so a call after an operation sees its effect. An
// unknown id throws, which fails the test instead of reading an empty optional.
std::pair<double, double> rangeOf(const StripHarness& h, std::uint8_t n) {
    const auto span = spanOf(cursorVisibilityStripKind(), h.project(), fixtureID(n));
    if (!span) throw std::runtime_error("no segment");
    return {span->start, span->end};
}

// The segment must exist, since the optional is dereferenced unchecked. The span is a copy of the
// current times, so tests call this again after an edit instead of keeping an old one.
SegmentLaneSpan itemOf(const StripHarness& h, std::uint8_t n) {
    return *spanOf(cursorVisibilityStripKind(), h.project(), fixtureID(n));
}

// An entry with an empty title is written as a dash, so one list comparison covers titles, order
// and the place of the separator.
std::vector<std::string> titlesOf(const std::vector<SegmentStripMenuEntry>& entries) {
    std::vector<std::string> titles;
    for (const SegmentStripMenuEntry& e : entries)
        titles.push_back(e.title.empty() ? "—" : e.title);
    return titles;
}

// The rows fit a height of 34% of the lane, at least 12 points, with 4 points free below. For 40
// points that is 13.6 high, starting at 40 - 4 - 13.6 = 22.4. For 20 points the share would be
// 6.8, so the minimum of 12 applies and the top is 4.
TEST(CursorVisibilityStripTest, LiesAlongTheBottomOfTheLane) {
    struct Row {
        const char* name;
        double laneHeight, top, height;
    } rows[] = {
        {"screen-recording lane", 40, 22.4, 13.6},
        {"short lane keeps 12 points", 20, 4, 12},
        {"tall lane", 100, 62, 34},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [top, height] = cursorVisibilityStripBand(row.laneHeight);
        EXPECT_NEAR(top, row.top, 1e-9);
        EXPECT_NEAR(height, row.height, 1e-9);
    }
}

TEST(CursorVisibilityStripTest, DrawsNarrowSegmentsTwentyPointsWideFromTheirStart) {
    // At 20 points a second the true widths are 4, 80 and 10 points, so the first and third are
    // widened to 20 while the second keeps its own width.
    StripHarness h = harnessWith({segment(1, 2, 2.2), segment(2, 5, 9), segment(3, 12, 12.5)});
    CursorVisibilityLane lane(*h.store);
    const auto frames = lane.strip().visibleItems(stripScale(), 0, 406);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0].x, 40, 1e-9);
    EXPECT_NEAR(frames[0].width, 20, 1e-9);
    EXPECT_NEAR(frames[1].x, 100, 1e-9);
    EXPECT_NEAR(frames[1].width, 80, 1e-9);
    EXPECT_NEAR(frames[2].width, 20, 1e-9);
    // Only what meets the exposed part is laid out; a narrow item counts by its drawn width.
    const auto some = lane.strip().visibleItems(stripScale(), 55, 90);
    // Segment 1 truly ends at 44 but is drawn over 40 to 60, so it meets the part from 55 to 90.
    // Segment 2 starts at 100 and stays out.
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].span.id, fixtureID(1));
    // The gaps before and between the segments, none after the last.
    const auto gaps = lane.strip().visibleGaps(stripScale(), 0, 406);
    // Gaps follow the true times, not the drawn widths: 0 to 2, 2.2 to 5 and 9 to 12. The second
    // starts at 2.2 although the drawn item reaches 60 points, which is 3 s.
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].gap.start, 0);
    EXPECT_EQ(gaps[0].gap.end, 2);
    EXPECT_EQ(gaps[1].gap.start, 2.2);
    EXPECT_EQ(gaps[2].gap.end, 12);
    EXPECT_EQ(gaps[2].gap.lane, TimelineGapLane::cursorVisibilitySegment);
}

// The segment from 5 to 9 is drawn over 100 to 180. The trim zones tested lie inside those edges,
// so 99 and 181 hit nothing while 101 and 178 trim.
TEST(CursorVisibilityStripTest, HitTestTakesEdgesAsTrimsAndTheBodyAsAMove) {
    StripHarness h = harnessWith({segment(1, 5, 9)});
    CursorVisibilityLane lane(*h.store);
    struct Row {
        double x;
        std::optional<Mode> mode;
    } rows[] = {{99, std::nullopt},
                {101, Mode::trimStart},
                {140, Mode::move},
                {178, Mode::trimEnd},
                {181, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        const auto hit = lane.strip().hitTest(stripScale(), row.x);
        ASSERT_EQ(hit.has_value(), row.mode.has_value());
        if (hit) EXPECT_EQ(hit->mode, *row.mode);
    }
}

// ---- Menu --------------------------------------------------------------------------------------

TEST(CursorVisibilityMenuTest, OffersSplitProjectEndAndDeleteWithSplitOnlyInside) {
    StripHarness h = harnessWith({segment(1, 5, 9)});
    CursorVisibilityLane lane(*h.store);
    EXPECT_EQ(
        titlesOf(lane.menuEntries(itemOf(h, 1))),
        (std::vector<std::string>{"Split Here", "Set Project End to Segment End", "—", "Delete"}));
    // Split needs more than 0.08 s on both sides of the playhead. At 5.09 the left part would be
    // 0.09 s, so the entry is on; at 8.95 only 0.05 s would remain on the right, so it is off.
    struct Row {
        const char* name;
        double playhead;
        bool enabled;
    } rows[] = {{"strictly inside", 7, true},
                {"just inside the margin", 5.09, true},
                {"within 0.08 of the start", 5.08, false},
                {"within 0.08 of the end", 8.95, false},
                {"outside", 12, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.store->apply(Op::SetPlayhead{row.playhead});
        // The entries are built again after each playhead move, because the enabled flag is a
        // plain value in the entry.
        EXPECT_EQ(lane.menuEntries(itemOf(h, 1)).front().enabled, row.enabled);
    }
}

TEST(CursorVisibilityMenuTest, SplitsAtThePlayheadDeletesAndOnlyProjectEndSaves) {
    StripHarness h = harnessWith({segment(1, 5, 9)});
    CursorVisibilityLane lane(*h.store, h.ports());
    h.store->apply(Op::SetPlayhead{7});
    lane.menuEntries(itemOf(h, 1))[0].action();
    ASSERT_EQ(h.project().cursorVisibilitySegments.size(), 2u);
    // The left part keeps the id of the split segment, so id 1 now covers 5 to 7.
    EXPECT_EQ(rangeOf(h, 1), (std::pair<double, double>{5, 7}));
    EXPECT_EQ(h.saves, 0);

    // itemOf reads the segment again after the split, so its end, and with it the new project end,
    // is 7 and not 9.
    lane.menuEntries(itemOf(h, 1))[1].action();
    EXPECT_EQ(h.project().duration, 7);
    EXPECT_EQ(h.saves, 1);

    // Delete is at index 3 because the separator takes index 2.
    lane.menuEntries(itemOf(h, 1))[3].action();
    EXPECT_FALSE(spanOf(cursorVisibilityStripKind(), h.project(), fixtureID(1)));
    EXPECT_EQ(h.saves, 1);
}

// ---- Blade -------------------------------------------------------------------------------------

TEST(CursorVisibilityBladeTest, SplitsAtTheShareOfTheDrawnWidthOnlyWithTheBlade) {
    struct Row {
        const char* name;
        double start, end, localX, width;
        std::optional<double> splitAt;
    } rows[] = {
        {"a quarter in", 4, 8, 20, 80, 5},
        // Drawn 20 points wide for 0.5 s: the click stays inside the range.
        {"narrow item, three quarters in", 10, 10.5, 15, 20, 10.375},
        {"past the drawn edge holds at the end, which the store refuses", 4, 8, 95, 80,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h = harnessWith({segment(1, row.start, row.end)});
        CursorVisibilityLane lane(*h.store, h.ports());
        // A select-tool click is no blade click.
        EXPECT_FALSE(lane.strip().bladeClick(itemOf(h, 1), row.localX, row.width));
        lane.strip().setInteractionMode(TimelineInteractionMode::blade);
        // A tap in the blade tool selects nothing.
        lane.strip().click(fixtureID(1), {});
        EXPECT_FALSE(h.project().selectedCursorVisibilitySegmentID);
        EXPECT_EQ(lane.strip().bladeClick(itemOf(h, 1), row.localX, row.width),
                  row.splitAt.has_value());
        // The left part keeps id 1, so its end is the split time. A refused split has no such time
        // to compare.
        if (row.splitAt) EXPECT_NEAR(rangeOf(h, 1).second, *row.splitAt, 1e-9);
        EXPECT_EQ(h.saves, 0);
    }
}

// ---- Drags -------------------------------------------------------------------------------------

TEST(CursorVisibilityDragTest, MovesAGroupByOneShiftKeptInsideTheProject) {
    struct Row {
        const char* name;
        double points;
        double shift;
    } rows[] = {
        {"a little right", 40, 2},
        {"far right stops at the project end", 1e6, 20 - 14},
        {"far left stops at 0", -1e6, -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h = harnessWith({segment(1, 3, 5), segment(3, 12, 14)});
        CursorVisibilityLane lane(*h.store, h.ports());
        h.store->apply(Op::SelectTimelineItems{
            {TimelineSelectionItem::cursorVisibilitySegment(fixtureID(1)),
             TimelineSelectionItem::cursorVisibilitySegment(fixtureID(3))}});
        const TimelineProject before = h.project();
        // Taken after the selection is applied, so the later comparison counts only what the drag
        // adds.
        const std::size_t undoDepth = h.store->undoStack().size();
        // Offsets are measured from the start of the drag and do not add up: 20 and then 40 points
        // give 2 s, not 3.
        ASSERT_TRUE(lane.strip().dragChanged(itemOf(h, 1), Mode::move, row.points / 2, dragWidth));
        ASSERT_TRUE(lane.strip().dragChanged(itemOf(h, 1), Mode::move, row.points, dragWidth));
        // Both selected segments preview the one shift; nothing lands before the release.
        const auto& previews = lane.strip().state().drag.previews;
        EXPECT_NEAR(previews.at(fixtureID(3)).lowerBound, 12 + row.shift, 1e-9);
        EXPECT_EQ(h.project().cursorVisibilitySegments, before.cursorVisibilitySegments);
        ASSERT_TRUE(lane.strip().dragEnded(itemOf(h, 1), Mode::move, row.points, dragWidth));
        EXPECT_NEAR(rangeOf(h, 1).first, 3 + row.shift, 1e-9);
        EXPECT_NEAR(rangeOf(h, 3).first, 12 + row.shift, 1e-9);
        // Both segments land in one undo step, so a single undo takes back the whole group move.
        EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);
        EXPECT_TRUE(lane.strip().state().drag.previews.empty());
        // Two dragChanged calls report the start of the drag only once.
        EXPECT_EQ(h.dragging, (std::vector<bool>{true, false}));
        // The multi-selection stays; the Cursor tab shows; nothing is saved.
        EXPECT_EQ(h.project().selectedTimelineItems.size(), 2u);
        EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::cursor}));
        EXPECT_EQ(h.saves, 1);  // saved once, on release
    }
}

TEST(CursorVisibilityDragTest, CommitsTheLatestFirstWhenMovingRight) {
    // Touching neighbours: committed earliest first, the first would stop at the second's start.
    StripHarness h = harnessWith({segment(1, 4, 6), segment(2, 6, 8)});
    CursorVisibilityLane lane(*h.store);
    h.store->apply(
        Op::SelectTimelineItems{{TimelineSelectionItem::cursorVisibilitySegment(fixtureID(1)),
                                 TimelineSelectionItem::cursorVisibilitySegment(fixtureID(2))}});
    lane.strip().dragChanged(itemOf(h, 1), Mode::move, 20, dragWidth);
    lane.strip().dragEnded(itemOf(h, 1), Mode::move, 20, dragWidth);
    // The shift is 20 / 20 = 1 s. Segment 2 goes to 7 to 9 first, which frees 6 to 7 for segment
    // 1.
    EXPECT_EQ(rangeOf(h, 1), (std::pair<double, double>{5, 7}));
    EXPECT_EQ(rangeOf(h, 2), (std::pair<double, double>{7, 9}));
    // And the earliest first when moving left.
    lane.strip().dragChanged(itemOf(h, 2), Mode::move, -40, dragWidth);
    // Both segments are still selected, so dragging segment 2 moves segment 1 as well, by -40 / 20
    // = -2 s.
    lane.strip().dragEnded(itemOf(h, 2), Mode::move, -40, dragWidth);
    EXPECT_EQ(rangeOf(h, 1), (std::pair<double, double>{3, 5}));
    EXPECT_EQ(rangeOf(h, 2), (std::pair<double, double>{5, 7}));
}

// Dragging a segment outside the selection moves that segment alone. The selection switches to it
// on release, so an unfinished drag leaves the old selection in place.
TEST(CursorVisibilityDragTest, SelectsNothingAtTheStartAndTheDraggedSegmentAtTheEnd) {
    StripHarness h = harnessWith({segment(1, 3, 5), segment(2, 9, 11)});
    CursorVisibilityLane lane(*h.store, h.ports());
    h.store->apply(Op::SelectCursorVisibilitySegment{fixtureID(2)});
    lane.strip().dragChanged(itemOf(h, 1), Mode::move, 20, dragWidth);
    EXPECT_EQ(h.project().selectedCursorVisibilitySegmentID, fixtureID(2));
    lane.strip().dragEnded(itemOf(h, 1), Mode::move, 20, dragWidth);
    EXPECT_EQ(h.project().selectedCursorVisibilitySegmentID, fixtureID(1));
    // The other segment was no action target.
    EXPECT_EQ(rangeOf(h, 2), (std::pair<double, double>{9, 11}));

    lane.strip().dragChanged(itemOf(h, 2), Mode::trimEnd, 20, dragWidth);
    EXPECT_EQ(h.project().selectedCursorVisibilitySegmentID, fixtureID(1));
    lane.strip().dragEnded(itemOf(h, 2), Mode::trimEnd, 20, dragWidth);
    EXPECT_EQ(h.project().selectedCursorVisibilitySegmentID, fixtureID(2));
    EXPECT_EQ(rangeOf(h, 2), (std::pair<double, double>{9, 12}));
    EXPECT_EQ(h.focused, (std::vector<InspectorTab>{InspectorTab::cursor, InspectorTab::cursor}));
    EXPECT_EQ(h.saves, 2);  // one save per drag: a move, then a trim
}

// The segment is 4 to 8, and 200 points are 10 s. The start would land at 14 and is held at the
// end, 8; the end would land at -2 and is held at the start, 4. A start of -6 is still in order,
// so the preview shows it and the limit at 0 comes with the commit.
TEST(CursorVisibilityDragTest, TrimsSendTheRawEdgeAndNeverPreviewABackwardRange) {
    struct Row {
        const char* name;
        Mode mode;
        double points;
        std::pair<double, double> preview;
    } rows[] = {
        {"start past the end", Mode::trimStart, 200, {8, 8}},
        {"start before 0 is not held by the lane", Mode::trimStart, -200, {-6, 8}},
        {"end past the start", Mode::trimEnd, -200, {4, 4}},
        {"end a little", Mode::trimEnd, 20, {4, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StripHarness h = harnessWith({segment(1, 4, 8)});
        CursorVisibilityLane lane(*h.store);
        lane.strip().dragChanged(itemOf(h, 1), row.mode, row.points, dragWidth);
        // A copy, since the release below clears the drag state. at() throws if the drag made no
        // preview.
        const TimelineSampleTimeRange shown = lane.strip().state().drag.previews.at(fixtureID(1));
        EXPECT_EQ((std::pair<double, double>{shown.lowerBound, shown.upperBound}), row.preview);
        EXPECT_LE(shown.lowerBound, shown.upperBound);
        lane.strip().dragEnded(itemOf(h, 1), row.mode, row.points, dragWidth);
        // The store keeps the committed range inside the project and at least 0.08 s long.
        const auto [start, end] = rangeOf(h, 1);
        EXPECT_GE(start, 0);
        EXPECT_LE(end, 20);
        // The {8, 8} preview has no length, yet the committed range must have at least 0.08 s. The
        // small tolerance absorbs rounding in the subtraction.
        EXPECT_GE(end - start, 0.08 - 1e-9);
        EXPECT_TRUE(lane.strip().state().drag.seeds.empty());
    }
}

TEST(CursorVisibilityDragTest, AToolChangeDuringTheDragCommitsNothing) {
    StripHarness h = harnessWith({segment(1, 4, 8)});
    CursorVisibilityLane lane(*h.store, h.ports());
    const TimelineProject before = h.project();
    lane.strip().dragChanged(itemOf(h, 1), Mode::move, 40, dragWidth);
    lane.strip().setInteractionMode(TimelineInteractionMode::blade);
    // Once the tool has changed, further events of the same gesture return false and leave the
    // project alone.
    EXPECT_FALSE(lane.strip().dragChanged(itemOf(h, 1), Mode::move, 60, dragWidth));
    EXPECT_FALSE(lane.strip().dragEnded(itemOf(h, 1), Mode::move, 60, dragWidth));
    EXPECT_EQ(h.project().cursorVisibilitySegments, before.cursorVisibilitySegments);
    EXPECT_FALSE(lane.strip().state().drag.activeID);
    // The end of dragging is reported once, although two more drag calls came after the tool
    // change.
    EXPECT_EQ(h.dragging, (std::vector<bool>{true, false}));
    // A later drag starts afresh.
    lane.strip().setInteractionMode(TimelineInteractionMode::select);
    EXPECT_TRUE(lane.strip().dragChanged(itemOf(h, 1), Mode::trimEnd, 20, dragWidth));
}

}  // namespace cursor_visibility_lane_tests
}  // namespace vexelo
