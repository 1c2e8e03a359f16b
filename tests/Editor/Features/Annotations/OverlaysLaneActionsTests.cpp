/*
 * Drives the overlays lane through its menu, click and bar-appearance calls and checks what
 * reaches the project, the undo stack and the harness's counters. A test builds an
 * `OverlaysLaneHarness`, fetches a bar with `item()`, hands it to the lane, then reads the result
 * back through `project()`, `lane->state()` or a freshly fetched bar. Bars are copies, so a row is
 * read from a new `item()` call after an edit. Menu actions take the bar's shown range as an
 * argument, and the project-end action depends on it.
 */
#include <gtest/gtest.h>

#include "OverlaysLaneTestStore.h"

namespace vexelo {
namespace overlays_lane_actions_tests {

using fixtures::fixtureID;
using overlays_lane_testing::laneAnnotation;
using overlays_lane_testing::OverlaysLaneHarness;
using overlays_lane_testing::placedAsset;
using Op = TimelineEditOperation;
using Action = OverlayLaneMenuAction;

// With the 6 points kept free at the lane's end, 400 points are usable, which is 20 points a
// second for the harness's default 20 s.
constexpr double laneWidth = 406;

// Flattens a menu into strings so that titles, order, separators and the destructive flag are
// compared in one step. A row without an action is a separator and becomes "--", whatever its
// title.
std::vector<std::string> titles(const std::vector<SegmentLaneMenuRow>& entries) {
    std::vector<std::string> out;
    for (const SegmentLaneMenuRow& e : entries)
        out.push_back(e.action ? e.title + (e.isDestructive ? " (destructive)" : "") : "--");
    return out;
}

// Covers both watermark actions and their effect on the other bars. The menu title follows the
// project's current setting, so it is read again after the toggle although `watermark` is the same
// captured copy.
TEST(OverlaysLaneMenuTest, WatermarkEntriesSwitchAndRemoveTheWatermark) {
    OverlaysLaneHarness h({placedAsset(1, 0, 4)}, {}, "assets/watermark-a.png");
    const OverlayLaneItem watermark = h.item(OverlayLaneItem::watermarkID());
    EXPECT_EQ(titles(h.lane->menuEntries(watermark)),
              (std::vector<std::string>{"Disable Watermark", "Remove Watermark (destructive)"}));
    // The watermark has no times of its own: its range is the whole project, 0 to the default 20
    // s.
    const TimelineSampleTimeRange shown = h.lane->displayedRange(watermark);
    EXPECT_EQ(shown, (TimelineSampleTimeRange{0, 20}));

    h.lane->performMenuAction(Action::toggleWatermarkEnabled, watermark, shown);
    EXPECT_FALSE(h.project().watermarkSettings.isEnabled);
    EXPECT_EQ(titles(h.lane->menuEntries(watermark)).front(), "Enable Watermark");
    h.lane->performMenuAction(Action::toggleWatermarkEnabled, watermark, shown);
    EXPECT_TRUE(h.project().watermarkSettings.isEnabled);

    // The watermark holds row 0, which pushes the asset to row 1 even though the asset is the only
    // other bar.
    EXPECT_EQ(h.item(1).row, 1);
    h.lane->performMenuAction(Action::removeWatermark, watermark, shown);
    // Removal clears the optional path, and with it the bar: one item is left, and the asset moves
    // up to row 0.
    EXPECT_FALSE(h.project().watermarkSettings.imageAssetPath);
    EXPECT_EQ(h.lane->overlayLaneItems().size(), 1u);
    EXPECT_EQ(h.item(1).row, 0);
    // Two toggles and one removal make three undo steps, so a menu action is one step and a toggle
    // back is not merged with the first.
    EXPECT_EQ(h.store->undoStack().size(), 3u);
}

// Runs the asset and annotation menus against one store, so the counts build on the steps before
// them. The order of the calls matters: asset 1 is gone by the time asset 2 is duplicated.
TEST(OverlaysLaneMenuTest, AssetEntriesActOnThatAssetAlone) {
    OverlaysLaneHarness h({placedAsset(1, 0, 4), placedAsset(2, 5, 8)}, {laneAnnotation(3, 2, 6)});
    const OverlayLaneItem asset = h.item(1);
    EXPECT_EQ(titles(h.lane->menuEntries(asset)),
              (std::vector<std::string>{"Duplicate", "Set Project End to Segment End", "--",
                                        "Delete (destructive)"}));
    // An annotation offers the same rows as an asset, so one expected list covers both kinds.
    EXPECT_EQ(titles(h.lane->menuEntries(h.item(3))), titles(h.lane->menuEntries(asset)));

    // Delete on one member of a multi-selection deletes that member only.
    h.store->apply(Op::SelectTimelineItems{{TimelineSelectionItem::visualAsset(fixtureID(1)),
                                            TimelineSelectionItem::visualAsset(fixtureID(2))}});
    // Both assets are selected at this point, yet the action works on the bar passed in. If it
    // went by the selection, no asset would be left.
    h.lane->performMenuAction(Action::remove, asset, {0, 4});
    ASSERT_EQ(h.project().visualAssets.size(), 1u);
    EXPECT_EQ(h.project().visualAssets[0].id, fixtureID(2));

    // One asset is left after the delete, so a count of 2 shows that the copy was added beside its
    // source.
    h.lane->performMenuAction(Action::duplicate, h.item(2), {5, 8});
    EXPECT_EQ(h.project().visualAssets.size(), 2u);
    h.lane->performMenuAction(Action::duplicate, h.item(3), {2, 6});
    EXPECT_EQ(h.project().annotations.size(), 2u);
    // The bar is looked up by id again. The count falls from 2 to 1, so the copy has an id of its
    // own and outlives its source.
    h.lane->performMenuAction(Action::remove, h.item(3), {2, 6});
    EXPECT_EQ(h.project().annotations.size(), 1u);

    // The project ends where the bar was shown to end, and the project is saved.
    h.lane->performMenuAction(Action::setProjectEndToSegmentEnd, h.item(2), {5, 8});
    // The new duration is the upper bound of the range passed in, 8, in place of the default 20.
    EXPECT_EQ(h.project().duration, 8);
    // The counter runs from the start of the test, so 1 also shows that the deletes and duplicates
    // before this did not call the save port.
    EXPECT_EQ(h.persists, 1);
}

// Follows the selection through a plain, a shift and a command click, then a click on the
// watermark. Timeline items are selected in the project, whereas the watermark's selection is a
// flag in the lane's own state.
TEST(OverlaysLaneClickTest, ClicksSelectBarsAndTheWatermarkLeavesTheSelection) {
    OverlaysLaneHarness h({placedAsset(1, 0, 4), placedAsset(2, 5, 8)}, {laneAnnotation(3, 2, 6)},
                          "assets/watermark-a.png");
    const auto asset1 = TimelineSelectionItem::visualAsset(fixtureID(1));
    const auto asset2 = TimelineSelectionItem::visualAsset(fixtureID(2));
    // A plain click replaces the selection, shift adds to it, and command takes out an item that
    // is already in it: {1}, then {1, 2}, then {2}.
    h.lane->handleItemClick(h.item(1), {});
    EXPECT_EQ(h.project().selectedTimelineItems, (TimelineSelectionSet{asset1}));
    EXPECT_TRUE(h.lane->isTimelineItemSelected(asset1));
    EXPECT_TRUE(h.lane->barState(h.item(1), laneWidth).selected);
    h.lane->handleItemClick(h.item(2), {.shift = true});
    EXPECT_EQ(h.project().selectedTimelineItems, (TimelineSelectionSet{asset1, asset2}));
    h.lane->handleItemClick(h.item(1), {.command = true});
    EXPECT_EQ(h.project().selectedTimelineItems, (TimelineSelectionSet{asset2}));
    // Every one of the three clicks asks for the inspector, including the command click that
    // deselects.
    EXPECT_EQ(h.focuses, 3);

    const TimelineSelectionSet before = h.project().selectedTimelineItems;
    h.lane->handleItemClick(h.item(OverlayLaneItem::watermarkID()), {});
    EXPECT_TRUE(h.lane->state().isWatermarkSelected);
    // Asset 2 stays selected in the project, so clicking the watermark does not clear the timeline
    // selection.
    EXPECT_EQ(h.project().selectedTimelineItems, before);
    EXPECT_EQ(h.focuses, 4);
    // Selecting is not an edit: four clicks leave nothing to undo.
    EXPECT_TRUE(h.store->undoStack().empty());
}

// Checks the appearance values at the edges where they change. Bar lengths are multiples of 1/32
// s, which a double holds exactly, so a bar meant to be 52 points wide is not nudged over the
// label limit by rounding.
TEST(OverlaysLaneBarTest, EachKindHasItsLook) {
    // 16 s over 518 points: 32 points a second, so 1.625 s is exactly 52 points.
    const double width = 518;
    OverlaysLaneHarness h(
        {placedAsset(1, 0, 1.625), placedAsset(2, 3, 3 + 53.0 / 32)},
        {laneAnnotation(3, 6, 6 + 50.0 / 32, "Note"), laneAnnotation(4, 9, 9 + 51.0 / 32)},
        "assets/watermark-a.png", 16);
    // Asset 2 is selected before any state is read, so asset 1 gives the plain values and asset 2
    // the selected ones.
    h.store->apply(Op::SelectVisualAsset{fixtureID(2)});

    const OverlayLaneBarState plain = h.lane->barState(h.item(1), width);
    // Asset 1 is 52 points wide and has no label, while asset 2 at 53 points has one: an asset
    // must be wider than 52.
    EXPECT_FALSE(plain.showsLabel);
    // Only the last extension is dropped from "logo.final.svg", so a dot inside the name survives.
    EXPECT_EQ(plain.title, "logo.final");
    EXPECT_DOUBLE_EQ(plain.bodyOpacity, 0.44);
    EXPECT_DOUBLE_EQ(plain.shadowOpacity, 0.26);
    EXPECT_EQ(plain.cursor, OverlayLanePointerCursor::openHand);
    EXPECT_TRUE(plain.draggable);
    EXPECT_EQ(plain.strip, OverlayLaneStripMetrics::compact());

    const OverlayLaneBarState selected = h.lane->barState(h.item(2), width);
    EXPECT_TRUE(selected.showsLabel);
    EXPECT_TRUE(selected.selected && selected.stripSelected);
    EXPECT_DOUBLE_EQ(selected.bodyOpacity, 1);
    EXPECT_DOUBLE_EQ(selected.shadowOpacity, 0.5);
    EXPECT_DOUBLE_EQ(selected.shadowRadius, 3);

    const OverlayLaneBarState annotation = h.lane->barState(h.item(3), width);
    EXPECT_FALSE(annotation.showsLabel);  // exactly 50 points
    EXPECT_EQ(annotation.title, "Note");
    EXPECT_DOUBLE_EQ(annotation.shadowOpacity, 0.28);
    EXPECT_TRUE(annotation.labelHasShadow);
    EXPECT_DOUBLE_EQ(annotation.labelSpacing, 3);
    // The annotation limit is lower than the asset limit: 50 points is still too narrow and 51 is
    // enough.
    EXPECT_TRUE(h.lane->barState(h.item(4), width).showsLabel);  // 51 points

    const OverlayLaneBarState on = h.lane->barState(h.item(OverlayLaneItem::watermarkID()), width);
    // The bar spans the usable width, 518 less the 6 points at the end, which gives 512.
    EXPECT_EQ(on.frame, (OverlayLaneBarFrame{0, 3, 512, 14}));
    EXPECT_EQ(on.title, "Watermark");
    EXPECT_TRUE(on.showsLabel);
    EXPECT_FALSE(on.draggable);
    EXPECT_EQ(on.cursor, OverlayLanePointerCursor::pointingHand);
    EXPECT_EQ(on.tooltip, "Project-wide watermark spans the full video duration.");
    EXPECT_DOUBLE_EQ(on.fillOpacity, 1);

    h.store->apply(Op::SetWatermarkEnabled{false});
    // The bar is fetched and its state computed again, because `on` is a copy that keeps the
    // enabled values.
    const OverlayLaneBarState off = h.lane->barState(h.item(OverlayLaneItem::watermarkID()), width);
    EXPECT_EQ(off.title, "Watermark Off");
    EXPECT_DOUBLE_EQ(off.fillOpacity, 0.55);
    EXPECT_DOUBLE_EQ(off.stripOpacity, 0.4);
    EXPECT_DOUBLE_EQ(off.shadowOpacity, 0.12);
    EXPECT_DOUBLE_EQ(off.labelOpacity, 0.64);
    // A narrow lane: 68 points or less hides the watermark's label.
    EXPECT_FALSE(h.lane->barState(h.item(OverlayLaneItem::watermarkID()), 74).showsLabel);
    // The 6 points at the lane's end count here too: 75 leaves a bar of 69 points, just over the
    // limit, while 74 leaves exactly 68.
    EXPECT_TRUE(h.lane->barState(h.item(OverlayLaneItem::watermarkID()), 75).showsLabel);
}

}  // namespace overlays_lane_actions_tests
}  // namespace vexelo
