/*
 * Checks how pointer translations in points turn into time ranges, first in the pure
 * `segmentLaneDragRange` and then through the lane. A drag is a run of `dragChanged` calls that
 * write previews, closed by one `dragEnded` that commits the last preview as a single edit. The
 * translation is the total since the drag began, so a range is worked out from where the bar
 * started and not from the previous preview. Until the release the project keeps its old times,
 * which is why tests read `displayedRange` or `drag.previews` during a drag and `rangeOf` after
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OverlaysLaneTestStore.h"

namespace vexelo {
namespace overlays_lane_drag_tests {

using fixtures::fixtureID;
using overlays_lane_testing::laneAnnotation;
using overlays_lane_testing::OverlaysLaneHarness;
using overlays_lane_testing::placedAsset;
using Mode = TimelineClipEditMode;
using Op = TimelineEditOperation;

// 20 s over 406 points with no leading inset: 20 points a second.
constexpr double laneWidth = 406;

// Pairs both ends so that one comparison checks them together. The comparison is exact, which
// works because the committed values in these tests are whole seconds.
std::pair<double, double> rangeOf(const TimelineVisualAsset& a) {
    return {a.startTime, a.endTime};
}

// Feeds deltas in seconds straight to the clamping function, without a lane or a width. For
// example, trimming the start of 5…8 by 10 would give 15, but it stops at 8 - 0.1 = 7.9; moving
// 5…8 by 20 stops at 20 - 3 = 17, which keeps the 3 s length.
TEST(OverlaysLaneDragRangeTest, KeepsTheMinimumLengthAndTheProject) {
    OverlaysLaneHarness h({}, {});
    struct Case {
        const char* name;
        Mode mode;
        double start, end, delta;
        double expectedStart, expectedEnd;
    };
    // A NaN fails every comparison, so a clamp alone would not reliably catch it; the last row
    // expects the range to come back unchanged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"trim start past the end stops 0.1 s before it", Mode::trimStart, 5, 8, 10, 7.9, 8},
        {"trim start before 0 stops at 0", Mode::trimStart, 5, 8, -10, 0, 8},
        {"trim end past the start stops 0.1 s after it", Mode::trimEnd, 5, 8, -10, 5, 5.1},
        {"trim end past the project end stops at it", Mode::trimEnd, 5, 8, 20, 5, 20},
        {"move stops at 0 with the length kept", Mode::move, 5, 8, -10, 0, 3},
        {"move stops at the project end with the length kept", Mode::move, 5, 8, 20, 17, 20},
        {"move follows the pointer without snapping", Mode::move, 5, 8, 1.2345, 6.2345, 9.2345},
        {"a shorter asset lands with 0.1 s", Mode::move, 5, 5.04, 1, 6, 6.1},
        {"a delta that is not finite moves nothing", Mode::move, 5, 8, nan, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineSampleTimeRange r = segmentLaneDragRange(
            c.mode, c.start, c.end, c.delta, overlayLaneDragMinimumLength, h.project().duration);
        // Values such as 8 - 0.1 have no exact binary form, hence a tolerance in place of
        // equality.
        EXPECT_NEAR(r.lowerBound, c.expectedStart, 1e-9);
        EXPECT_NEAR(r.upperBound, c.expectedEnd, 1e-9);
        // Holds for every row: whatever the mode or delta, the result is never empty or reversed.
        EXPECT_GT(r.upperBound, r.lowerBound);
    }
    // In a project shorter than the asset it starts at 0 and still ends after its start.
    OverlaysLaneHarness tiny({}, {}, std::nullopt, 0.05);
    const TimelineSampleTimeRange r = segmentLaneDragRange(
        Mode::move, 0, 0.05, 3, overlayLaneDragMinimumLength, tiny.project().duration);
    EXPECT_EQ(r.lowerBound, 0);
    // The minimum length wins over the project's end: the project lasts 0.05 s, yet the range runs
    // to 0.1.
    EXPECT_NEAR(r.upperBound, 0.1, 1e-12);
}

// Walks one trim from its first movement to the release and checks at both stages what changed and
// what did not.
TEST(OverlaysLaneDragTest, ATrimPreviewsWhileMovingAndCommitsOnceOnRelease) {
    OverlaysLaneHarness h({placedAsset(1, 2, 6), placedAsset(2, 7, 9)}, {});
    // The same copy is passed to every call of the drag. It still carries the bar as it was before
    // the drag.
    const OverlayLaneItem captured = h.item(1);
    ASSERT_TRUE(h.lane->dragChanged(captured, Mode::trimEnd, 20, laneWidth));
    EXPECT_TRUE(h.lane->state().isTimelineItemDragging);
    // 40 points is 2 s from the start of the drag, so the end goes from 6 to 8. If translations
    // were added up, 20 and then 40 would give 9.
    ASSERT_TRUE(h.lane->dragChanged(captured, Mode::trimEnd, 40, laneWidth));
    // Only the preview moved: the project and its history are as before.
    EXPECT_EQ(h.lane->displayedRange(h.item(1)), (TimelineSampleTimeRange{2, 8}));
    EXPECT_EQ(rangeOf(h.asset(1)), std::make_pair(2.0, 6.0));
    EXPECT_TRUE(h.store->undoStack().empty());
    // The first change selected the asset (no undo step) and showed the Overlays tab once.
    EXPECT_EQ(h.project().selectedVisualAssetID, fixtureID(1));
    EXPECT_EQ(h.focuses, 1);

    ASSERT_TRUE(h.lane->dragEnded(captured, Mode::trimEnd));
    EXPECT_EQ(rangeOf(h.asset(1)), std::make_pair(2.0, 8.0));
    // The trimmed asset now ends at 8, inside asset 2's 7…9. Overlays may overlap, so the
    // neighbour is neither pushed nor cut.
    EXPECT_EQ(rangeOf(h.asset(2)), std::make_pair(7.0, 9.0));
    // Two changes and a release make one undo step and one save.
    EXPECT_EQ(h.store->undoStack().size(), 1u);
    EXPECT_EQ(h.persists, 1);
    // The active id, previews and seeds must all be empty after a release; a leftover preview
    // would hide the committed range in `displayedRange`.
    EXPECT_FALSE(h.lane->state().drag.activeID);
    EXPECT_TRUE(h.lane->state().drag.previews.empty());
    EXPECT_TRUE(h.lane->state().drag.seeds.empty());
    EXPECT_FALSE(h.lane->state().isTimelineItemDragging);
    // The editor heard of the drag once as it began and once as it ended.
    EXPECT_EQ(h.draggingReports, (std::vector<bool>{true, false}));
    EXPECT_TRUE(h.project().selectedTimelineItems.contains(
        TimelineSelectionItem::visualAsset(fixtureID(1))));
}

// The delta is clamped once for the whole group, so the gaps between the assets stay the same.
// Clamping each asset by itself would let the outer ones stop while the others kept moving.
TEST(OverlaysLaneDragTest, MovingOneOfAMultiSelectionMovesEveryAssetByOneClampedDelta) {
    OverlaysLaneHarness h({placedAsset(1, 2, 4), placedAsset(2, 5, 6), placedAsset(3, 10, 12),
                           placedAsset(4, 14, 15)},
                          {laneAnnotation(5, 1, 3)});
    const TimelineSelectionSet selection = {TimelineSelectionItem::visualAsset(fixtureID(1)),
                                            TimelineSelectionItem::visualAsset(fixtureID(2)),
                                            TimelineSelectionItem::visualAsset(fixtureID(3)),
                                            TimelineSelectionItem::annotation(fixtureID(5))};
    h.store->apply(Op::SelectTimelineItems{selection});
    const OverlayLaneItem captured = h.item(2);

    // 3 s to the left, but the earliest can only go 2 s.
    h.lane->dragChanged(captured, Mode::move, -60, laneWidth);
    // This reference is read again after the next `dragChanged`, so it has to see the lane's live
    // map and not a snapshot.
    const auto& previews = h.lane->state().drag.previews;
    ASSERT_EQ(previews.size(), 3u);  // the annotation and the unselected asset stay
    // -60 points is -3 s, but asset 1 starts at 2, so all three move by -2: 2…4 to 0…2, 5…6 to 3…4
    // and 10…12 to 8…10.
    EXPECT_EQ(previews.at(fixtureID(1)), (TimelineSampleTimeRange{0, 2}));
    EXPECT_EQ(previews.at(fixtureID(2)), (TimelineSampleTimeRange{3, 4}));
    EXPECT_EQ(previews.at(fixtureID(3)), (TimelineSampleTimeRange{8, 10}));
    EXPECT_EQ(h.lane->displayedRange(h.item(4)), (TimelineSampleTimeRange{14, 15}));
    // Far right: the latest stops at the project end.
    h.lane->dragChanged(captured, Mode::move, 400, laneWidth);
    // 400 points is 20 s, but asset 3 ends at 12 of 20, so the group moves by 8. The shift counts
    // from the original times, not from the earlier left-hand preview.
    EXPECT_EQ(previews.at(fixtureID(1)), (TimelineSampleTimeRange{10, 12}));
    EXPECT_EQ(previews.at(fixtureID(3)), (TimelineSampleTimeRange{18, 20}));
    // A multi-selection is left as it is, and nothing was selected on the way.
    EXPECT_EQ(h.project().selectedTimelineItems, selection);
    EXPECT_EQ(h.focuses, 0);

    // Back to one second from the start of the drag. `dragEnded` takes no translation, so this
    // last change decides what is committed, and the clamped previews before it leave no trace.
    h.lane->dragChanged(captured, Mode::move, 20, laneWidth);
    h.lane->dragEnded(captured, Mode::move);
    EXPECT_EQ(rangeOf(h.asset(1)), std::make_pair(3.0, 5.0));
    EXPECT_EQ(rangeOf(h.asset(2)), std::make_pair(6.0, 7.0));
    EXPECT_EQ(rangeOf(h.asset(3)), std::make_pair(11.0, 13.0));
    EXPECT_EQ(rangeOf(h.asset(4)), std::make_pair(14.0, 15.0));
    // The annotation is selected too but does not move: dragging an asset takes only the selected
    // assets along.
    EXPECT_EQ(h.annotation(5).startTime, 1);
    EXPECT_EQ(h.store->undoStack().size(), 1u);  // the whole move is one step
    EXPECT_EQ(h.project().selectedTimelineItems, selection);
}

// Unlike a move, a trim does not spread to the rest of the selection. -20 points is one second, so
// asset 1 starts at 1 instead of 2 and asset 2 keeps 5…6.
TEST(OverlaysLaneDragTest, TrimmingOneOfAMultiSelectionChangesOnlyIt) {
    OverlaysLaneHarness h({placedAsset(1, 2, 4), placedAsset(2, 5, 6)}, {});
    const TimelineSelectionSet selection = {TimelineSelectionItem::visualAsset(fixtureID(1)),
                                            TimelineSelectionItem::visualAsset(fixtureID(2))};
    h.store->apply(Op::SelectTimelineItems{selection});
    const OverlayLaneItem captured = h.item(1);
    h.lane->dragChanged(captured, Mode::trimStart, -20, laneWidth);
    h.lane->dragEnded(captured, Mode::trimStart);
    EXPECT_EQ(rangeOf(h.asset(1)), std::make_pair(1.0, 4.0));
    EXPECT_EQ(rangeOf(h.asset(2)), std::make_pair(5.0, 6.0));
    EXPECT_EQ(h.store->undoStack().size(), 1u);
    EXPECT_EQ(h.project().selectedTimelineItems, selection);
}

// A drag selects its bar only if the bar is not selected yet. The inspector counter shows this,
// since the selection itself would look the same either way.
TEST(OverlaysLaneDragTest, ASelectedAssetIsNotSelectedAgain) {
    OverlaysLaneHarness h({placedAsset(1, 2, 4)}, {});
    h.store->apply(Op::SelectVisualAsset{fixtureID(1)});
    h.lane->dragChanged(h.item(1), Mode::move, 5, laneWidth);
    h.lane->dragChanged(h.item(1), Mode::move, 9, laneWidth);
    // Selecting again would have shown the Overlays tab again.
    EXPECT_EQ(h.focuses, 0);
    EXPECT_EQ(h.project().selectedVisualAssetID, fixtureID(1));
}

// The lane takes part in a drag only while the select tool is active. Both calls report a refusal
// with false, and a refused drag must not leave seeds or an active id behind.
TEST(OverlaysLaneDragTest, OutsideTheSelectToolNothingHappens) {
    OverlaysLaneHarness h({placedAsset(1, 2, 4)}, {});
    h.lane->setInteractionMode(TimelineInteractionMode::blade);
    // A full copy of the project, so the comparison below covers the selection as well as the
    // asset's times.
    const TimelineProject before = h.project();
    EXPECT_FALSE(h.lane->dragChanged(h.item(1), Mode::move, 40, laneWidth));
    EXPECT_FALSE(h.lane->dragEnded(h.item(1), Mode::move));
    EXPECT_FALSE(h.lane->state().drag.activeID);
    EXPECT_TRUE(h.lane->state().drag.seeds.empty());
    EXPECT_EQ(h.project(), before);
    EXPECT_EQ(h.persists, 0);
    EXPECT_TRUE(h.draggingReports.empty());

    // The tool changing during a drag ends it without an edit and without a stale preview.
    h.lane->setInteractionMode(TimelineInteractionMode::select);
    h.lane->dragChanged(h.item(1), Mode::move, 40, laneWidth);
    // Switches the tool between the last change and the release, when a preview already exists.
    h.lane->setInteractionMode(TimelineInteractionMode::drawRedaction);
    // The release is refused, so the previewed move by 2 s is dropped and the asset stays at 2…4.
    EXPECT_FALSE(h.lane->dragEnded(h.item(1), Mode::move));
    EXPECT_TRUE(h.lane->state().drag.previews.empty());
    EXPECT_EQ(rangeOf(h.asset(1)), std::make_pair(2.0, 4.0));
    // The abandoned drag ended for the editor too: its preview follows the pointer again.
    EXPECT_EQ(h.draggingReports, (std::vector<bool>{true, false}));
}

TEST(OverlaysLaneDragTest, TheUsableLaneWidthStandsForTheWholeProject) {
    OverlaysLaneHarness h({placedAsset(1, 0, 1)}, {});
    h.lane->setLaneContentLeadingInset(56);
    // 456 points wide: 56 inset, 394 usable, 6 at the end.
    const double width = 456;
    // Half the usable width is half the project: 197 of 394 points is 10 s, so 0…1 goes to 10…11.
    h.lane->dragChanged(h.item(1), Mode::move, 394.0 / 2, width);
    EXPECT_EQ(h.lane->state().drag.previews.at(fixtureID(1)), (TimelineSampleTimeRange{10, 11}));
    // The trim starts from 0…1 again, although the preview stood at 10…11. The full width adds 20
    // s, and the end at 21 is cut to the project's 20.
    h.lane->dragChanged(h.item(1), Mode::trimEnd, 394, width);
    EXPECT_EQ(h.lane->state().drag.previews.at(fixtureID(1)), (TimelineSampleTimeRange{0, 20}));
    // A translation that is not finite leaves the range where it was.
    h.lane->dragChanged(h.item(1), Mode::trimStart, std::numeric_limits<double>::infinity(), width);
    EXPECT_EQ(h.lane->state().drag.previews.at(fixtureID(1)), (TimelineSampleTimeRange{0, 1}));
}

// Row packing goes by the project's times, not by previews, so bars do not jump between rows under
// the pointer.
TEST(OverlaysLaneDragTest, ADraggedBarKeepsItsRowUntilTheEditRepacksTheRows) {
    OverlaysLaneHarness h({placedAsset(1, 0, 2), placedAsset(2, 5, 7), placedAsset(3, 1, 3)}, {});
    // Asset 1 at 0…2 takes row 0 and asset 3 at 1…3 overlaps it. Asset 2 at 5…7 is clear of both,
    // so it shares row 0.
    EXPECT_EQ(h.item(2).row, 0);
    // -80 points is -4 s, which previews asset 2 across asset 1 in the same row.
    h.lane->dragChanged(h.item(2), Mode::move, -80, laneWidth);  // onto 1…3
    EXPECT_EQ(h.lane->displayedRange(h.item(2)), (TimelineSampleTimeRange{1, 3}));
    EXPECT_EQ(h.item(2).row, 0);
    h.lane->dragEnded(h.item(2), Mode::move);
    // Equal spans go by the id's text: asset 2 before asset 3.
    EXPECT_EQ(h.item(2).row, 1);
    EXPECT_EQ(h.item(3).row, 2);
}

// An annotation goes through the same calls as an asset, with the same scale, selection, single
// undo step and single save. 40 points is 2 s, so 4…9 becomes 6…11.
TEST(OverlaysLaneDragTest, AnnotationBarsDragTheSameWay) {
    OverlaysLaneHarness h({placedAsset(1, 2, 4)}, {laneAnnotation(5, 4, 9)});
    const OverlayLaneItem item = h.item(5);
    ASSERT_TRUE(h.lane->dragChanged(item, Mode::move, 40, laneWidth));
    EXPECT_EQ(h.lane->displayedRange(item), (TimelineSampleTimeRange{6, 11}));
    EXPECT_EQ(h.lane->displayedRange(h.item(1)), (TimelineSampleTimeRange{2, 4}));
    EXPECT_EQ(h.project().selectedAnnotationID, fixtureID(5));
    ASSERT_TRUE(h.lane->dragEnded(item, Mode::move));
    EXPECT_EQ(h.annotation(5).startTime, 6);
    EXPECT_EQ(h.annotation(5).endTime, 11);
    EXPECT_EQ(h.store->undoStack().size(), 1u);
    EXPECT_EQ(h.persists, 1);
    // The watermark bar is not dragged.
    OverlaysLaneHarness w({}, {}, "assets/watermark-a.png");
    // Refused although the select tool is active, because the watermark always spans the whole
    // project.
    EXPECT_FALSE(
        w.lane->dragChanged(w.item(OverlayLaneItem::watermarkID()), Mode::move, 40, laneWidth));
}

}  // namespace overlays_lane_drag_tests
}  // namespace vexelo
