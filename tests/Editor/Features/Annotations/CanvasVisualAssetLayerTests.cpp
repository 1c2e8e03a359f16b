/*
 * Checks the canvas layer from both sides: what items() yields for a canvas size and time, and
 * what a pointer gesture does to the store. Tests place assets in a harness, work out by hand
 * where the fitted picture lies in points, then hit or drag that place. Gestures run press, move,
 * release: the press picks the target, moves touch just the layer's state, and the release either
 * selects or commits. The undo stack and persist counter tell a selection from an edit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CanvasTestStore.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace canvas_visual_asset_layer_tests {

using canvas_testing::CanvasHarness;
using canvas_testing::libraryItem;
using canvas_testing::placedAsset;
using fixtures::fixtureID;
using Handle = CanvasResizeHandle;
using Op = TimelineEditOperation;

// Normalized frames are fractions of this canvas: 0.1 is 160 points across but 90 down, so a
// square picture has unequal normalized sides.
constexpr double W = 1600;
constexpr double H = 900;

std::vector<Uuid> idsOf(const std::vector<CanvasVisualAssetItem>& items) {
    std::vector<Uuid> ids;
    for (const CanvasVisualAssetItem& item : items) ids.push_back(item.asset.id);
    return ids;
}

void expectCanvasRectNear(const CanvasRect& actual, const CanvasRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// Two pictures of library items 1 (square) and 2 (2:1), both decodable.
struct TwoPictureHarness : CanvasHarness {
    explicit TwoPictureHarness(std::vector<TimelineVisualAsset> assets)
        : CanvasHarness(std::move(assets), {libraryItem(1), libraryItem(2, "b.png")}) {
        // Filled after the base constructor has built the layer, which works because the layer
        // asks the table when items are needed.
        pictures.aspects = {{fixtureID(1), 1.0}, {fixtureID(2), 2.0}};
        pictures.decodable = {{fixtureID(1), true}, {fixtureID(2), true}};
    }
};

// ---- What is drawn -----------------------------------------------------------------------------

TEST(CanvasVisualAssetLayerTest, ShowsAssetsAtBothEndsOfTheirRangeOnly) {
    TwoPictureHarness h({placedAsset(10, 1, 2, 5, {0.1, 0.1, 0.2, 0.2})});
    // Both ends count: the asset is there at exactly 2.0 and 5.0 and gone a thousandth of a second
    // outside. An empty list, unlike nullopt, means the layer is present with nothing to show.
    for (double t : {2.0, 3.5, 5.0}) EXPECT_EQ(h.layer->items(W, H, t)->size(), 1u) << t;
    for (double t : {1.999, 5.001}) EXPECT_TRUE(h.layer->items(W, H, t)->empty()) << t;
}

TEST(CanvasVisualAssetLayerTest, IsAbsentWithoutAVisibleOverlaysTrack) {
    TwoPictureHarness hidden({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2})});
    // The point pressed below, (320, 180), is the centre of the fitted picture, so a refusal can
    // come only from the hidden track.
    hidden.store->apply(Op::ToggleTrackVisibility{"overlays"});
    EXPECT_EQ(hidden.layer->items(W, H, 1), std::nullopt);
    // Nothing of the layer takes the press: it falls through to what lies below.
    EXPECT_FALSE(hidden.layer->pointerPressed({320, 180}, W, H, 1));

    TwoPictureHarness none({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2})});
    TimelineProject project = none.project();
    std::erase_if(project.tracks.mutableElements(),
                  [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::overlays; });
    none.store->setProject(project);
    EXPECT_EQ(CanvasVisualAssetLayer::overlaysTrack(none.project()), std::nullopt);
    EXPECT_EQ(none.layer->items(W, H, 1), std::nullopt);
    EXPECT_FALSE(none.layer->pointerPressed({320, 180}, W, H, 1));
}

TEST(CanvasVisualAssetLayerTest, DrawsByZOrderThenStartThenProjectOrder) {
    const TimelineNormalizedRect f{0.1, 0.1, 0.2, 0.2};
    struct Case {
        std::string name;
        std::vector<TimelineVisualAsset> assets;
        std::vector<Uuid> bottomToTop;
    };
    const std::vector<Case> cases = {
        {"z-order 1 above 0 whatever the project order",
         {placedAsset(10, 1, 0, 10, f, 1), placedAsset(11, 1, 1, 10, f, 0)},
         {fixtureID(11), fixtureID(10)}},
        {"equal z-order: the earlier start below",
         {placedAsset(10, 1, 0, 10, f, 3), placedAsset(11, 1, 1, 10, f, 3)},
         {fixtureID(10), fixtureID(11)}},
        {"equal z-order and start: project order",
         {placedAsset(12, 1, 1, 10, f, 3), placedAsset(11, 1, 1, 10, f, 3)},
         {fixtureID(12), fixtureID(11)}},
    };
    for (const Case& c : cases) {
        TwoPictureHarness h(c.assets);
        EXPECT_EQ(idsOf(*h.layer->items(W, H, 5)), c.bottomToTop) << c.name;
    }
}

TEST(CanvasVisualAssetLayerTest, FitsThePictureIntoItsFrameWithoutStretching) {
    // A square picture in a frame wider than it on the canvas: full height, centred across.
    // A 2:1 picture in a frame narrower than it: full width, centred down.
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.4, 0.2}, 0),
                         placedAsset(11, 2, 0, 10, {0.5, 0.5, 0.1, 0.4}, 1)});
    // In points the first box is 640 × 180, so the square becomes 180 × 180 at x 160 + 230 = 390.
    // The second is 160 × 360, so the 2:1 picture becomes 160 × 80 at y 450 + 140 = 590.
    const auto items = *h.layer->items(W, H, 5);
    ASSERT_EQ(items.size(), 2u);
    expectCanvasRectNear(items[0].geometry.rect, {160 + (640 - 180) / 2.0, 90, 180, 180});
    expectCanvasRectNear(items[1].geometry.rect, {800, 450 + (360 - 80) / 2.0, 160, 80});
}

TEST(CanvasVisualAssetLayerTest, LeavesOutAssetsWithoutLibraryItemOrDrawableGeometry) {
    const double inf = std::numeric_limits<double>::infinity();
    // Asset 10 names library item 9, which is not in the library; 12 has an infinite x; 13 is
    // finite but 1e9 canvases wide and high. Asset 11 among them shows that a bad one is skipped
    // without losing the rest.
    TwoPictureHarness h({placedAsset(10, 9, 0, 10, {0.1, 0.1, 0.2, 0.2}),
                         placedAsset(11, 1, 0, 10, {0.1, 0.1, 0.2, 0.2}),
                         placedAsset(12, 1, 0, 10, {inf, 0.1, 0.2, 0.2}),
                         placedAsset(13, 1, 0, 10, {0.1, 0.1, 1e9, 1e9})});
    EXPECT_EQ(idsOf(*h.layer->items(W, H, 5)), std::vector<Uuid>{fixtureID(11)});
    // The missing library entry cannot be selected on the canvas either: only 11 is there.
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest(*h.layer->items(W, H, 5), {300, 150}),
              (CanvasVisualAssetHit{fixtureID(11), std::nullopt}));
}

TEST(CanvasVisualAssetLayerTest, SelectionShowsHandlesThatMoveWithTheAnimation) {
    TimelineVisualAsset asset = placedAsset(10, 1, 0, 10, {0.25, 0.25, 0.25, 0.25});
    asset.entranceAnimation.kind = TimelineAnnotationAnimationKind::scale;
    asset.entranceAnimation.duration = 2;
    TwoPictureHarness h({asset});
    h.store->apply(Op::SelectTimelineItem{TimelineSelectionItem::visualAsset(fixtureID(10))});

    const CanvasVisualAssetItem still = h.layer->items(W, H, 5)->front();
    EXPECT_TRUE(still.selected);
    EXPECT_EQ(still.geometry.animation, OverlayAnimationState{});
    // Rect (487.5, 225, 225, 225): its bottom-right corner is the handle.
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest({still}, {712.5, 450}),
              (CanvasVisualAssetHit{fixtureID(10), Handle::bottomRight}));

    const CanvasVisualAssetItem entering = h.layer->items(W, H, 0.5)->front();
    // Without a scale below 1 the two corners would coincide, and the two hit tests that follow
    // would contradict each other.
    ASSERT_LT(entering.geometry.animation.scale, 1);
    // The handle travels towards the centre with the scaled box.
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest({entering}, {712.5, 450}), std::nullopt);
    const double s = entering.geometry.animation.scale;
    // The box scales about its centre, (600, 337.5), from which each corner lies 112.5 points away
    // on both axes. At a scale of 0.5, say, the handle would be at (656.25, 393.75).
    const CanvasPoint scaledCorner{600 + 112.5 * s, 337.5 + 112.5 * s};
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest({entering}, scaledCorner),
              (CanvasVisualAssetHit{fixtureID(10), Handle::bottomRight}));
}

TEST(CanvasVisualAssetLayerTest, TheUpperItemTakesTheClickAndUndecodedPicturesTakeNone) {
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.3, 0.3}, 0),
                         placedAsset(11, 1, 0, 10, {0.2, 0.2, 0.3, 0.3}, 1)});
    // Fitted, 10 covers x 265 to 535 and y 90 to 360, and 11 covers x 425 to 695 and y 180 to 450,
    // so the point lies in both pictures.
    const CanvasPoint overlap{450, 250};
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest(*h.layer->items(W, H, 5), overlap)->assetID,
              fixtureID(11));
    // Both assets use library item 1, so this one flag turns both off; otherwise the click would
    // fall to the lower picture.
    h.pictures.decodable[fixtureID(1)] = false;
    EXPECT_EQ(CanvasVisualAssetLayer::hitTest(*h.layer->items(W, H, 5), overlap), std::nullopt);
}

// ---- Clicks ------------------------------------------------------------------------------------

TEST(CanvasVisualAssetLayerTest, AClickSelectsByModifiersAndShowsTheInspector) {
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2}),
                         placedAsset(11, 1, 0, 10, {0.6, 0.6, 0.2, 0.2})});
    const CanvasPoint on10{300, 150};
    const CanvasPoint on11{1100, 650};
    // Selecting is no edit: the depth must be the same after all four clicks.
    const auto undoDepth = h.store->undoStack().size();

    ASSERT_TRUE(h.layer->pointerPressed(on10, W, H, 5));
    // Half a point of travel still counts as a click, not a drag.
    h.layer->pointer().moved({on10.x + 0.5, on10.y});
    h.layer->pointer().released({on10.x + 0.5, on10.y});
    EXPECT_EQ(h.project().selectedVisualAssetID, fixtureID(10));
    EXPECT_EQ(h.focuses, 1);

    // Shift adds to the selection, so 10 stays selected beside 11. Command on an asset already
    // selected then takes it out, and a plain click replaces whatever was selected.
    ASSERT_TRUE(h.layer->pointerPressed(on11, W, H, 5, {.shift = true}));
    h.layer->pointer().released(on11);
    EXPECT_EQ(h.project().selectedTimelineItems,
              (TimelineSelectionSet{TimelineSelectionItem::visualAsset(fixtureID(10)),
                                    TimelineSelectionItem::visualAsset(fixtureID(11))}));

    ASSERT_TRUE(h.layer->pointerPressed(on10, W, H, 5, {.command = true}));
    h.layer->pointer().released(on10);
    EXPECT_EQ(h.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::visualAsset(fixtureID(11))});

    ASSERT_TRUE(h.layer->pointerPressed(on10, W, H, 5));
    h.layer->pointer().released(on10);
    EXPECT_EQ(h.project().selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::visualAsset(fixtureID(10))});
    EXPECT_EQ(h.persists, 0);
    EXPECT_EQ(h.store->undoStack().size(), undoDepth);
}

// ---- Moves -------------------------------------------------------------------------------------

TEST(CanvasVisualAssetLayerTest, AMoveChangesOnlyThePreviewUntilReleaseThenCommitsOnce) {
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2})});
    const auto undoDepth = h.store->undoStack().size();
    const auto revision = h.project().revision;

    ASSERT_TRUE(h.layer->pointerPressed({300, 150}, W, H, 5));
    // 160 and 45 points are 0.1 and 0.05 of the canvas. This is enough to start the drag, which
    // keeps the frame it began with as the seed.
    h.layer->pointer().moved({460, 195});
    EXPECT_TRUE(h.layer->state().isTimelineItemDragging);
    EXPECT_EQ(h.layer->state().activeCanvasVisualAssetID, fixtureID(10));
    EXPECT_EQ(h.layer->state().visualAssetCanvasSeedFrame,
              (TimelineNormalizedRect{0.1, 0.1, 0.2, 0.2}));
    // The offset is measured from the press, not from the last move: 320 / 1600 = 0.2 and 90 / 900
    // = 0.1, added to the seed, give (0.3, 0.2). Adding up the offsets of both moves would give
    // (0.4, 0.25) instead.
    h.layer->pointer().moved({620, 240});
    const TimelineNormalizedRect live = *h.layer->state().visualAssetCanvasPreviewFrame;
    EXPECT_NEAR(live.x, 0.3, 1e-12);
    EXPECT_NEAR(live.y, 0.2, 1e-12);
    // The canvas draws the live frame; the project is untouched.
    EXPECT_EQ(h.layer->items(W, H, 5)->front().displayedFrame, live);
    EXPECT_EQ(h.asset(10).frame, (TimelineNormalizedRect{0.1, 0.1, 0.2, 0.2}));
    EXPECT_EQ(h.project().revision, revision);
    EXPECT_EQ(h.persists, 0);

    // The release writes the frame last previewed, as one undo step for both moves, and then
    // clears the gesture state.
    h.layer->pointer().released({620, 240});
    EXPECT_EQ(h.asset(10).frame, live);
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);
    EXPECT_EQ(h.persists, 1);
    EXPECT_EQ(h.layer->state(), CanvasVisualAssetGestureState{});
    // A move is no click: the selection stays as it was.
    EXPECT_EQ(h.project().selectedVisualAssetID, std::nullopt);
    h.store->undo();
    EXPECT_EQ(h.asset(10).frame, (TimelineNormalizedRect{0.1, 0.1, 0.2, 0.2}));
}

TEST(CanvasVisualAssetLayerTest, AnEndWithoutPreviewFrameCommitsNothing) {
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2})});
    const auto undoDepth = h.store->undoStack().size();
    // Called without a press or move, so no preview frame exists; the ends must not write the
    // asset's own frame back as an edit.
    h.layer->endCanvasVisualAssetMove(h.asset(10));
    h.layer->endCanvasVisualAssetResize(h.asset(10));
    EXPECT_EQ(h.store->undoStack().size(), undoDepth);
    EXPECT_EQ(h.persists, 0);
}

TEST(CanvasVisualAssetLayerTest, DragsDoNothingOutsideTheSelectTool) {
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.2, 0.2})});
    h.layer->setInteractionMode(TimelineInteractionMode::blade);
    // The layer still takes the press, so it does not fall through to what lies below, yet the
    // drag leaves no state and no edit.
    ASSERT_TRUE(h.layer->pointerPressed({300, 150}, W, H, 5));
    h.layer->pointer().moved({600, 300});
    h.layer->pointer().released({600, 300});
    EXPECT_EQ(h.asset(10).frame, (TimelineNormalizedRect{0.1, 0.1, 0.2, 0.2}));
    EXPECT_EQ(h.layer->state(), CanvasVisualAssetGestureState{});
    // The drag was no click either.
    EXPECT_EQ(h.project().selectedVisualAssetID, std::nullopt);
}

// ---- Resizes -----------------------------------------------------------------------------------

TEST(CanvasVisualAssetLayerTest, PressAndReleaseOnAHandleCommitsThePicturesRectangle) {
    // A square picture in a 0.4 × 0.2 box on 1600 × 900: the picture is 0.1125 × 0.2.
    TwoPictureHarness h({placedAsset(10, 1, 0, 10, {0.1, 0.1, 0.4, 0.2})});
    // Selected first so that the press at the corner meets a handle.
    h.store->apply(Op::SelectTimelineItem{TimelineSelectionItem::visualAsset(fixtureID(10))});
    const CanvasRect rect = h.layer->items(W, H, 5)->front().geometry.rect;
    const CanvasPoint corner{rect.x + rect.width, rect.y + rect.height};

    ASSERT_TRUE(h.layer->pointerPressed(corner, W, H, 5));
    EXPECT_EQ(h.layer->state().activeCanvasVisualAssetResizeID, fixtureID(10));
    h.layer->pointer().released(corner);
    // The stored frame is now the picture's, not the wider box: 180 / 1600 = 0.1125 wide, with x
    // moved from 0.1 to 390 / 1600 = 0.24375.
    const TimelineNormalizedRect stored = h.asset(10).frame;
    EXPECT_NEAR(stored.x, rect.x / W, 1e-12);
    EXPECT_NEAR(stored.width, 0.1125, 1e-12);
    EXPECT_NEAR(stored.height, 0.2, 1e-12);
    EXPECT_EQ(h.persists, 1);
    EXPECT_EQ(h.layer->state(), CanvasVisualAssetGestureState{});
}

TEST(CanvasVisualAssetLayerTest, DraggingBottomRightKeepsTheTopLeftCorner) {
    TwoPictureHarness h({placedAsset(10, 2, 0, 10, {0.2, 0.2, 0.2, 0.1})});
    h.store->apply(Op::SelectVisualAsset{fixtureID(10)});
    // The box is 320 × 90 points, so the 2:1 picture is 180 × 90 at (390, 180) and its corner is
    // (570, 270).
    const CanvasRect rect = h.layer->items(W, H, 5)->front().geometry.rect;
    const CanvasPoint corner{rect.x + rect.width, rect.y + rect.height};
    ASSERT_TRUE(h.layer->pointerPressed(corner, W, H, 5));
    // The two pulls disagree: 160 more points of width ask for a height of 170, while 10 more of
    // height ask for a width of just 200. The larger result wins, so the frame ends at 340 × 170
    // points.
    h.layer->pointer().moved({corner.x + 160, corner.y + 10});
    h.layer->pointer().released({corner.x + 160, corner.y + 10});
    const TimelineNormalizedRect stored = h.asset(10).frame;
    EXPECT_NEAR(stored.x * W, rect.x, 1e-9);
    EXPECT_NEAR(stored.y * H, rect.y, 1e-9);
    EXPECT_NEAR(stored.width * W, rect.width + 160, 1e-9);
    // The picture keeps its 2:1 shape in points.
    EXPECT_NEAR(stored.width * W / (stored.height * H), 2, 1e-9);
}

}  // namespace canvas_visual_asset_layer_tests
}  // namespace vexelo
