/*
 * Drives a privacy lane with menu actions, clicks and drags, then checks what reaches the project,
 * the undo stack, the save count and the recorded focus requests. A drag is a run of dragChanged
 * calls closed by one dragEnded: the changes build previews that displayRange shows, and the
 * release writes the result to the project. A selection has to be in the store before the drag
 * starts, because a move takes its group from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrivacyLaneTestStore.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"

namespace vexelo {
namespace privacy_lane_gestures_tests {

using fixtures::fixtureID;
using privacy_lane_testing::drawnRedaction;
using privacy_lane_testing::PrivacyLaneHarness;
using privacy_lane_testing::replacementOverlay;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// 20 s over 406 points: 20 points a second.
constexpr double laneWidth = 406;

// The lane hands out copies, so the lookups do too.
TimelineRedactionDetection redactionOf(const TimelineProject& p, std::uint8_t n) {
    for (TimelineRedactionDetection d : p.redactionDetections)
        if (d.id == fixtureID(n)) return d;
    // Throwing ends the running test as failed, where a default item would let later checks
    // compare made-up times.
    throw std::runtime_error("no redaction");
}

TimelineTextReplacementOverlay overlayOf(const TimelineProject& p, std::uint8_t n) {
    for (TimelineTextReplacementOverlay o : p.textReplacementOverlays)
        if (o.id == fixtureID(n)) return o;
    throw std::runtime_error("no overlay");
}

// Lets a single EXPECT_EQ check both ends exactly. That suits times binary floating point holds
// exactly, such as 4.5; trims ending at 9.9 or 4.1 are compared with a margin instead.
std::pair<double, double> rangeOf(const TimelineRedactionDetection& d) {
    return {d.start, d.end};
}

// ---- Menus -------------------------------------------------------------------------------------

TEST(PrivacyLaneMenuTest, OffersTheFourEntriesWithADividerBeforeDelete) {
    // A row without an action is the divider; it is recorded as a dash so that its place among the
    // titles is checked too.
    std::vector<std::string> titles;
    for (const SegmentLaneMenuRow& entry : PrivacyLane::menuEntries())
        titles.push_back(entry.action ? entry.title : "—");
    EXPECT_EQ(titles, (std::vector<std::string>{"Jump Here", "Refresh Tracking",
                                                "Set Project End to Segment End", "—", "Delete"}));
    EXPECT_TRUE(PrivacyLane::menuEntries().back().isDestructive);
}

TEST(PrivacyLaneMenuTest, JumpHereGoesToTheRepresentativeTimeWithoutAnUndoStep) {
    TimelineRedactionDetection redaction = drawnRedaction(1, 2, 6);
    // 3.5 differs from 4, the middle of 2…6, so the check below tells the stored time apart from a
    // computed midpoint.
    redaction.representativeTime = 3.5;
    PrivacyLaneHarness h({redaction}, {replacementOverlay(2, 8, 10)});
    const auto undoDepth = h.store->undoStack().size();
    h.lane->performMenuAction(PrivacyLaneMenuAction::jumpHere, h.item(1), {2, 6});
    EXPECT_EQ(h.project().playhead, 3.5);
    h.lane->performMenuAction(PrivacyLaneMenuAction::jumpHere, h.item(2), {8, 10});
    EXPECT_EQ(h.project().playhead, 9);
    EXPECT_EQ(h.store->undoStack().size(), undoDepth);
}

TEST(PrivacyLaneMenuTest, SetProjectEndUsesTheShownUpperBoundSavesAndUndoes) {
    PrivacyLaneHarness h({drawnRedaction(1, 2, 12.25)}, {});
    // The last argument is the range the block shows; its upper bound becomes the project's
    // duration, cutting 20 s to 12.25.
    h.lane->performMenuAction(PrivacyLaneMenuAction::setProjectEndToSegmentEnd, h.item(1),
                              {2, 12.25});
    EXPECT_EQ(h.project().duration, 12.25);
    EXPECT_EQ(h.persists, 1);
    h.store->undo();
    EXPECT_EQ(h.project().duration, 20);
}

TEST(PrivacyLaneMenuTest, RefreshTrackingAndDeleteActOnTheOneItemOfTheMenu) {
    PrivacyLaneHarness h({drawnRedaction(1, 2, 6), drawnRedaction(3, 7, 9)},
                         {replacementOverlay(2, 8, 10)});
    // Both redactions are selected, so an action that worked on the selection instead of the
    // menu's item would also touch redaction 3 and fail the checks below.
    h.store->apply(
        Op::SelectTimelineItems{{TimelineSelectionItem::redactionDetection(fixtureID(1)),
                                 TimelineSelectionItem::redactionDetection(fixtureID(3))}});
    const std::string r1 = fixtureID(1).uuidString();
    const std::string t2 = fixtureID(2).uuidString();

    // Tracking complete, still refreshed; the block shows the spinner, not the warning.
    h.lane->performMenuAction(PrivacyLaneMenuAction::refreshTracking, h.item(1), {2, 6});
    h.lane->performMenuAction(PrivacyLaneMenuAction::refreshTracking, h.item(2), {8, 10});
    EXPECT_EQ(h.regionAnalysis->events, (std::vector<std::string>{"track " + r1, "track " + t2}));
    const PrivacyLaneBlockState block = h.lane->blockState(h.item(1), laneWidth);
    EXPECT_TRUE(block.analysing);
    EXPECT_FALSE(block.needsRefresh);

    // Read after the refreshes, so the difference below counts the removal alone.
    const auto undoDepth = h.store->undoStack().size();
    h.lane->performMenuAction(PrivacyLaneMenuAction::remove, h.item(1), {2, 6});
    // Removing an item also cancels the tracking just started for it and takes its id out of the
    // running sweeps; otherwise work would go on for an item that is gone.
    EXPECT_EQ(h.regionAnalysis->events.back(), "cancel " + r1);
    EXPECT_FALSE(h.inspector->state().manualRedactionSweepInProgress.contains(fixtureID(1)));
    ASSERT_EQ(h.project().redactionDetections.size(), 1u);
    EXPECT_EQ(h.project().redactionDetections[0].id, fixtureID(3));
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);

    h.lane->performMenuAction(PrivacyLaneMenuAction::remove, h.item(2), {8, 10});
    EXPECT_EQ(h.regionAnalysis->events.back(), "cancel " + t2);
    EXPECT_TRUE(h.project().textReplacementOverlays.empty());
    h.store->undo();
    EXPECT_EQ(h.project().textReplacementOverlays.size(), 1u);
}

// ---- Clicks ------------------------------------------------------------------------------------

TEST(PrivacyLaneClickTest, SelectsAndFocusesThePrivacyTabByToolAndKind) {
    PrivacyLaneHarness h({drawnRedaction(1, 2, 6)}, {replacementOverlay(2, 8, 10)});
    // With the blade tool a click on a replacement neither selects nor focuses, while a click on a
    // redaction does both.
    h.lane->setInteractionMode(TimelineInteractionMode::blade);
    h.lane->handleItemClick(h.item(2), {});
    EXPECT_FALSE(h.project().selectedTextReplacementOverlayID);
    EXPECT_TRUE(h.focused.empty());

    h.lane->handleItemClick(h.item(1), {});
    EXPECT_EQ(h.project().selectedRedactionDetectionID, fixtureID(1));
    EXPECT_TRUE(h.lane->blockState(h.item(1), laneWidth).selected);
    ASSERT_EQ(h.focused.size(), 1u);
    EXPECT_EQ(h.focused[0], TimelineSelectionItem::redactionDetection(fixtureID(1)));

    h.lane->setInteractionMode(TimelineInteractionMode::select);
    // Command-click toggles. Redaction 1 is still selected from the blade click, so the first
    // click makes two selected items and the second takes the replacement out again.
    h.lane->handleItemClick(h.item(2), {.shift = false, .command = true});
    EXPECT_EQ(h.project().selectedTimelineItems.size(), 2u);
    h.lane->handleItemClick(h.item(2), {.shift = false, .command = true});
    EXPECT_EQ(h.project().selectedTimelineItems.size(), 1u);
}

// ---- Drags -------------------------------------------------------------------------------------

TEST(PrivacyLaneDragTest, TrimsClampToTheProjectAndKeepATenthOfASecond) {
    struct TrimCase {
        Mode mode;
        double points;
        std::pair<double, double> preview;
    };
    // The item spans 4…10 s in a 20 s project; 20 points are a second.
    const TrimCase cases[] = {
        {Mode::trimStart, -40, {2, 10}},   {Mode::trimStart, -200, {0, 10}},
        {Mode::trimStart, 400, {9.9, 10}}, {Mode::trimEnd, 60, {4, 13}},
        {Mode::trimEnd, 400, {4, 20}},     {Mode::trimEnd, -400, {4, 4.1}},
    };
    // −200 points are −10 s, which would put the start at −6, so it stops at 0. 400 points are +20
    // s, which would carry the start past the end, so it stops at 9.9. The end is held the same
    // way between 4.1 and 20.
    for (const TrimCase& c : cases) {
        PrivacyLaneHarness h({drawnRedaction(1, 4, 10)}, {});
        const PrivacyLaneItem item = h.item(1);
        // The half offset comes first to show that offsets are totals from the start of the drag,
        // not steps. For −40 the calls pass −20 and −40 and the start lands at 2; adding them up
        // would give −3 s and a start at 1.
        ASSERT_TRUE(h.lane->dragChanged(item, c.mode, c.points / 2, laneWidth));
        ASSERT_TRUE(h.lane->dragChanged(item, c.mode, c.points, laneWidth));
        const TimelineSampleTimeRange shown = h.lane->displayRange(item);
        EXPECT_DOUBLE_EQ(shown.lowerBound, c.preview.first);
        EXPECT_DOUBLE_EQ(shown.upperBound, c.preview.second);
        // Nothing reaches the project before release.
        EXPECT_EQ(rangeOf(redactionOf(h.project(), 1)), std::make_pair(4.0, 10.0));
        EXPECT_TRUE(h.lane->state().isTimelineItemDragging);

        ASSERT_TRUE(h.lane->dragEnded(item, c.mode));
        const auto stored = rangeOf(redactionOf(h.project(), 1));
        EXPECT_NEAR(stored.first, c.preview.first, 1e-9);
        EXPECT_NEAR(stored.second, c.preview.second, 1e-9);
        // Counts the whole drag: selecting the item and updating the preview twice add no saves of
        // their own.
        EXPECT_EQ(h.persists, 1);
        // A preview or active id left behind would keep the finished drag alive for the lane, so
        // the release has to clear both.
        EXPECT_FALSE(h.lane->state().drag.activeID);
        EXPECT_TRUE(h.lane->state().drag.previews.empty());
        EXPECT_FALSE(h.lane->state().isTimelineItemDragging);
    }
}

// The limit applies to the group as a whole, so the gaps between its items survive: when the last
// item can move only 5 s, the first also moves 5 s, from 2 to 7.
TEST(PrivacyLaneDragTest, GroupMoveStopsAtTheProjectEdgesAndLeavesOneUndoStepPerItem) {
    struct MoveCase {
        double points;
        std::vector<std::pair<double, double>> ranges;  // items 1, 3, 4
    };
    const MoveCase cases[] = {
        {40, {{4, 6}, {10, 12}, {15, 17}}},
        // The latest end (15) reaches 20: the group moves 5 s, not 10.
        {200, {{7, 9}, {13, 15}, {18, 20}}},
        // The earliest start (2) reaches 0.
        {-200, {{0, 2}, {6, 8}, {11, 13}}},
    };
    for (const MoveCase& c : cases) {
        PrivacyLaneHarness h(
            {drawnRedaction(1, 2, 4), drawnRedaction(3, 8, 10), drawnRedaction(4, 13, 15),
             drawnRedaction(5, 3, 5, TimelineRedactionOrigin::ocr)},
            {replacementOverlay(2, 1, 3)});
        // The scan result and the replacement are selected too, yet they neither move nor limit
        // the move. The replacement starts at 1, so counting it would stop the left move after 1
        // s, while the case expects 2 s.
        h.store->apply(Op::SelectTimelineItems{{
            TimelineSelectionItem::redactionDetection(fixtureID(1)),
            TimelineSelectionItem::redactionDetection(fixtureID(3)),
            TimelineSelectionItem::redactionDetection(fixtureID(4)),
            TimelineSelectionItem::redactionDetection(fixtureID(5)),
            TimelineSelectionItem::textReplacementOverlay(fixtureID(2)),
        }});
        const auto undoDepth = h.store->undoStack().size();
        const PrivacyLaneItem dragged = h.item(3);
        bool pushes = false;
        // The first change sets the flag and the next one clears it, in line with the single undo
        // step that the whole move leaves.
        h.lane->dragChanged(dragged, Mode::move, c.points / 4, laneWidth, &pushes);
        EXPECT_TRUE(pushes);
        h.lane->dragChanged(dragged, Mode::move, c.points, laneWidth, &pushes);
        EXPECT_FALSE(pushes);
        // Rows stay as stored while the drag runs.
        EXPECT_EQ(h.item(3).row, dragged.row);
        h.lane->dragEnded(dragged, Mode::move);

        const TimelineProject& p = h.project();
        EXPECT_EQ(rangeOf(redactionOf(p, 1)), c.ranges[0]);
        EXPECT_EQ(rangeOf(redactionOf(p, 3)), c.ranges[1]);
        EXPECT_EQ(rangeOf(redactionOf(p, 4)), c.ranges[2]);
        // The scan result and the replacement of the selection stay put.
        EXPECT_EQ(rangeOf(redactionOf(p, 5)), std::make_pair(3.0, 5.0));
        EXPECT_EQ(overlayOf(p, 2).start, 1);
        EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);  // the whole move is one step
        EXPECT_EQ(h.persists, 1);
        // The multi-selection survives the release.
        EXPECT_GE(p.selectedTimelineItems.size(), 3u);
    }
}

TEST(PrivacyLaneDragTest, AShortItemComesOutOfAMoveATenthLongAndKeepsItsSamples) {
    TimelineTextReplacementOverlay overlay = replacementOverlay(2, 5, 5.04);
    PrivacyLaneHarness h({}, {overlay, replacementOverlay(6, 0, 1)});
    h.store->apply(
        Op::SelectTimelineItems{{TimelineSelectionItem::textReplacementOverlay(fixtureID(2)),
                                 TimelineSelectionItem::textReplacementOverlay(fixtureID(6))}});
    // 20 points move both replacements by 1 s. The start goes from 5 to 6, and the end becomes 6 +
    // 0.1 instead of 6.04, because the minimum length holds for moves as well as trims.
    h.lane->dragChanged(h.item(2), Mode::move, 20, laneWidth);
    h.lane->dragEnded(h.item(2), Mode::move);
    const TimelineTextReplacementOverlay moved = overlayOf(h.project(), 2);
    EXPECT_DOUBLE_EQ(moved.start, 6);
    EXPECT_DOUBLE_EQ(moved.end, 6.1);
    EXPECT_EQ(moved.samples, overlay.samples);
    // Every replacement of the selection moved.
    EXPECT_DOUBLE_EQ(overlayOf(h.project(), 6).start, 1);
    // Its samples no longer cover the new range: the block asks for a refresh.
    EXPECT_TRUE(h.lane->blockState(h.item(2), laneWidth).needsRefresh);
}

TEST(PrivacyLaneDragTest, TheFirstChangeSelectsAnUnselectedItemAndReleaseFocusesIt) {
    PrivacyLaneHarness h({drawnRedaction(1, 2, 4), drawnRedaction(3, 8, 10)}, {});
    // 10 points are 0.5 s, so the end goes from 4 to 4.5, the value found again after the second
    // drag.
    h.lane->dragChanged(h.item(1), Mode::trimEnd, 10, laneWidth);
    EXPECT_EQ(h.project().selectedRedactionDetectionID, fixtureID(1));
    ASSERT_EQ(h.focused.size(), 1u);
    // The first change reports an empty focus and the item follows only at release, so one drag
    // adds two entries in this order.
    EXPECT_EQ(h.focused[0], std::nullopt);
    h.lane->dragEnded(h.item(1), Mode::trimEnd);
    ASSERT_EQ(h.focused.size(), 2u);
    EXPECT_EQ(h.focused[1], TimelineSelectionItem::redactionDetection(fixtureID(1)));

    // A trim of an item of a multi-selection changes that item only.
    h.store->apply(
        Op::SelectTimelineItems{{TimelineSelectionItem::redactionDetection(fixtureID(1)),
                                 TimelineSelectionItem::redactionDetection(fixtureID(3))}});
    // Item 1 is selected as well but keeps its range of 2…4.5; a group change by −1 s would have
    // put its start at 1.
    h.lane->dragChanged(h.item(3), Mode::trimStart, -20, laneWidth);
    h.lane->dragEnded(h.item(3), Mode::trimStart);
    EXPECT_EQ(rangeOf(redactionOf(h.project(), 1)), std::make_pair(2.0, 4.5));
    EXPECT_EQ(rangeOf(redactionOf(h.project(), 3)), std::make_pair(7.0, 10.0));
    EXPECT_EQ(h.project().selectedTimelineItems.size(), 2u);
}

TEST(PrivacyLaneDragTest, OtherToolsLeaveEverythingAlone) {
    for (TimelineInteractionMode mode :
         {TimelineInteractionMode::blade, TimelineInteractionMode::drawRedaction,
          TimelineInteractionMode::drawTextReplacement}) {
        PrivacyLaneHarness h({drawnRedaction(1, 2, 4)}, {});
        h.lane->setInteractionMode(mode);
        // Starts as true to prove that a refused drag writes false and does not just leave the
        // flag alone.
        bool pushes = true;
        EXPECT_FALSE(h.lane->dragChanged(h.item(1), Mode::move, 40, laneWidth, &pushes));
        EXPECT_FALSE(pushes);
        EXPECT_FALSE(h.lane->dragEnded(h.item(1), Mode::move));
        EXPECT_FALSE(h.lane->state().drag.activeID);
        EXPECT_FALSE(h.project().selectedRedactionDetectionID);
        EXPECT_EQ(rangeOf(redactionOf(h.project(), 1)), std::make_pair(2.0, 4.0));
        EXPECT_EQ(h.persists, 0);
    }
}

TEST(PrivacyLaneDragTest, ADragAbandonedByAToolChangeMovesNothingLater) {
    PrivacyLaneHarness h({drawnRedaction(1, 2, 4), drawnRedaction(3, 8, 10)}, {});
    // 40 points are 2 s, which gives item 1 a preview of 4…6 that must not reach the project.
    h.lane->dragChanged(h.item(1), Mode::move, 40, laneWidth);
    h.lane->setInteractionMode(TimelineInteractionMode::drawRedaction);
    // Once this refused release returns, the previews are empty and displayRange falls back to the
    // stored 2…4.
    EXPECT_FALSE(h.lane->dragEnded(h.item(1), Mode::move));
    EXPECT_TRUE(h.lane->state().drag.previews.empty());
    EXPECT_EQ(h.lane->displayRange(h.item(1)), (TimelineSampleTimeRange{2, 4}));

    h.lane->setInteractionMode(TimelineInteractionMode::select);
    // A preview left over from item 1 could be written along with this release and put that item
    // at 4…6; the checks below rule that out.
    h.lane->dragChanged(h.item(3), Mode::move, 20, laneWidth);
    h.lane->dragEnded(h.item(3), Mode::move);
    EXPECT_EQ(rangeOf(redactionOf(h.project(), 1)), std::make_pair(2.0, 4.0));
    EXPECT_EQ(rangeOf(redactionOf(h.project(), 3)), std::make_pair(9.0, 11.0));
}

TEST(PrivacyLaneDragTest, CollapsingIsAnUndoableEdit) {
    PrivacyLaneHarness h({}, {});
    EXPECT_FALSE(h.lane->isCollapsed());
    // An empty lane still has the height of one row.
    EXPECT_EQ(h.lane->height(), 20);
    // Collapsing goes through the undo stack like an edit, so one undo opens the lane again.
    h.lane->toggleCollapsed();
    EXPECT_TRUE(h.lane->isCollapsed());
    h.store->undo();
    EXPECT_FALSE(h.lane->isCollapsed());
}

}  // namespace privacy_lane_gestures_tests
}  // namespace vexelo
