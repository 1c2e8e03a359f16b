/*
 * Drives the watermark overlay through a canvas harness, checking where the logo is drawn, what a
 * press hits, and how drags reach the project. A press picks the logo or one of its handles, moves
 * change a preview frame in the view state, and the release writes that frame to the store as one
 * undo step. Frames are stored as fractions of the canvas while pointer positions and drawn
 * rectangles are in points, so expectations convert between the two with W and H.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CanvasTestStore.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {
namespace watermark_preview_overlay_tests {

using canvas_testing::CanvasHarness;
using Handle = CanvasResizeHandle;

constexpr double W = 1600;
constexpr double H = 900;

// Frame and opacity keep the defaults of the settings type, and the geometry expected below rests
// on those defaults.
TimelineWatermarkSettings logoSettings(std::string path = "assets/watermark-1.png") {
    TimelineWatermarkSettings s;
    s.isEnabled = true;
    s.imageAssetPath = std::move(path);
    return s;
}

// A 4:1 logo in the default box (0.72, 0.06, 0.22, 0.12).
struct WideLogoHarness : CanvasHarness {
    explicit WideLogoHarness(TimelineWatermarkSettings settings = logoSettings())
        : CanvasHarness({}, {}, std::move(settings)) {
        // Aspect ratios are found by asset path. A path not listed here, such as assets/gone.svg,
        // stands for a logo that cannot be shown.
        pictures.logoAspects = {{"assets/watermark-1.png", 4.0}, {"assets/logo.SVG", 4.0}};
    }
};

// Fractions times the canvas size are not exact in floating point, so rectangles are compared side
// by side with a tolerance.
void expectNear(const CanvasRect& actual, const CanvasRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(WatermarkPreviewOverlayTest, AWideLogoFillsTheBoxWidthCentredDown) {
    WideLogoHarness h;
    const WatermarkOverlayItem item = *h.watermark->overlay(W, H);
    // Box 1152, 54, 352 × 108; the logo is 352 × 88, 10 pt below the box's top.
    expectNear(item.geometry.rect, {1152, 64, 352, 88});
    EXPECT_FALSE(item.showsChrome);
    EXPECT_FALSE(item.isSVG);
    // The opacity of logo and chrome alike is the settings' own.
    EXPECT_EQ(item.geometry.animation.opacity, 0.8);
    // Unselected it has no handles: the corner is the logo itself.
    EXPECT_EQ(WatermarkPreviewOverlay::hitTest(item, {1152, 64}), WatermarkOverlayHit{});
    // Inside the box but beside the logo takes no click.
    EXPECT_EQ(WatermarkPreviewOverlay::hitTest(item, {1200, 58}), std::nullopt);
}

TEST(WatermarkPreviewOverlayTest, IsAbsentWhenOffWithoutPathOrWithoutAShowableLogo) {
    TimelineWatermarkSettings off = logoSettings();
    off.isEnabled = false;
    TimelineWatermarkSettings noPath = logoSettings();
    noPath.imageAssetPath.reset();
    // This path has no entry in the harness's aspect list, so there is no picture to lay out.
    TimelineWatermarkSettings missing = logoSettings("assets/gone.svg");
    TimelineWatermarkSettings broken = logoSettings();
    // One infinite coordinate is enough to drop the overlay, although the logo itself could be
    // shown.
    broken.frame.x = std::numeric_limits<double>::infinity();
    for (const auto& settings : {off, noPath, missing, broken}) {
        WideLogoHarness h(settings);
        EXPECT_EQ(h.watermark->overlay(W, H), std::nullopt);
        EXPECT_FALSE(h.watermark->pointerPressed({1300, 100}, W, H));
    }
    // The extension is matched whatever its case.
    WideLogoHarness svg(logoSettings("assets/logo.SVG"));
    EXPECT_TRUE(svg.watermark->overlay(W, H)->isSVG);
}

TEST(WatermarkPreviewOverlayTest, AClickSelectsAndShowsHandlesAtTheLogosCorners) {
    WideLogoHarness h;
    ASSERT_TRUE(h.watermark->pointerPressed({1300, 100}, W, H));
    h.watermark->pointer().released({1300, 100});
    EXPECT_TRUE(h.watermark->state().isWatermarkSelected);
    EXPECT_EQ(h.focuses, 1);
    const WatermarkOverlayItem item = *h.watermark->overlay(W, H);
    EXPECT_TRUE(item.showsChrome);
    // The handles follow the drawn logo, not the box.
    EXPECT_EQ(WatermarkPreviewOverlay::hitTest(item, {1152, 64})->handle, Handle::topLeft);
    // The corner is 1152 + 352 across and 64 + 88 down. The box itself would end at y 162.
    EXPECT_EQ(WatermarkPreviewOverlay::hitTest(item, {1504, 152})->handle, Handle::bottomRight);
    // A click without movement changes the selection but leaves the project as it was, so nothing
    // is saved.
    EXPECT_EQ(h.persists, 0);
}

TEST(WatermarkPreviewOverlayTest, AMoveSelectsPreviewsCommitsOnceAndKeepsTheSelection) {
    WideLogoHarness h;
    const auto undoDepth = h.store->undoStack().size();
    ASSERT_TRUE(h.watermark->pointerPressed({1300, 100}, W, H));
    // 300 points left on a 1600 point canvas is 0.1875, so the preview's x goes from 0.72 to
    // 0.5325.
    h.watermark->pointer().moved({1000, 100});
    EXPECT_TRUE(h.watermark->state().isWatermarkSelected);
    EXPECT_TRUE(h.watermark->state().isWatermarkCanvasDragging);
    EXPECT_TRUE(h.watermark->state().isTimelineItemDragging);
    EXPECT_NEAR(h.watermark->overlay(W, H)->displayedFrame.x, 0.72 - 300.0 / W, 1e-12);
    // During the drag only the preview moves. The stored frame stays put until the release, which
    // is why one undo takes back the whole drag.
    EXPECT_EQ(h.project().watermarkSettings.frame,
              (TimelineNormalizedRect{0.72, 0.06, 0.22, 0.12}));
    // Far past the left edge: stops at 0, the size unchanged.
    h.watermark->pointer().moved({-5000, 100});
    h.watermark->pointer().released({-5000, 100});
    EXPECT_EQ(h.project().watermarkSettings.frame, (TimelineNormalizedRect{0, 0.06, 0.22, 0.12}));
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);
    EXPECT_EQ(h.persists, 1);
    EXPECT_TRUE(h.watermark->state().isWatermarkSelected);
    EXPECT_FALSE(h.watermark->state().isWatermarkCanvasDragging);
    EXPECT_EQ(h.watermark->state().watermarkCanvasPreviewFrame, std::nullopt);
    EXPECT_TRUE(h.watermark->overlay(W, H)->showsChrome);
    h.store->undo();
    EXPECT_EQ(h.project().watermarkSettings.frame.x, 0.72);
}

TEST(WatermarkPreviewOverlayTest, ResizesFromTheLogosRectangleWithTheOppositeCornerFixed) {
    WideLogoHarness h;
    // Handles are hit only on a selected logo. Without this the press at the corner would start a
    // move instead of a resize.
    h.watermark->selectWatermarkLaneItem();
    // Press and release on a handle: the box becomes the logo's own rectangle.
    ASSERT_TRUE(h.watermark->pointerPressed({1504, 152}, W, H));
    h.watermark->pointer().released({1504, 152});
    const TimelineNormalizedRect fitted = h.project().watermarkSettings.frame;
    EXPECT_NEAR(fitted.y, 64.0 / H, 1e-12);
    EXPECT_NEAR(fitted.height, 88.0 / H, 1e-12);
    EXPECT_NEAR(fitted.width, 0.22, 1e-12);

    // topLeft dragged far inwards: 0.04 of W wide, the bottom-right corner where it was.
    ASSERT_TRUE(h.watermark->pointerPressed({1152, 64}, W, H));
    // The pointer goes 348 points inwards, which would leave 4 of the 352 points. The width stops
    // at 0.04 × 1600 = 64 points, and the 4:1 shape then gives a height of 16.
    h.watermark->pointer().moved({1500, 70});
    const TimelineNormalizedRect shrunk = *h.watermark->state().watermarkCanvasPreviewFrame;
    EXPECT_NEAR(shrunk.width, 0.04, 1e-12);
    EXPECT_NEAR(shrunk.x + shrunk.width, fitted.x + fitted.width, 1e-12);
    EXPECT_NEAR(shrunk.y + shrunk.height, fitted.y + fitted.height, 1e-12);
    // Width and height are fractions of different lengths, so the aspect holds only after both are
    // turned back into points.
    EXPECT_NEAR(shrunk.width * W / (shrunk.height * H), 4, 1e-9);
    h.watermark->pointer().released({1500, 70});
    // The store keeps the box at least 0.04 high; the logo drawn in it stays 0.04 of W wide.
    EXPECT_NEAR(h.watermark->overlay(W, H)->geometry.rect.width, 0.04 * W, 1e-9);
    // One save for the press and release that fitted the box, one for the drag.
    EXPECT_EQ(h.persists, 2);
}

TEST(WatermarkPreviewOverlayTest, ResizeSeedsFromTheStoredFrameNotTheDisplayedOne) {
    WideLogoHarness h;
    // Leaves a move preview 160 points to the left, at x 0.62, without ending it. A resize seeded
    // from what is displayed would start there instead of at the stored 0.72.
    h.watermark->updateWatermarkMove(-160, 0, h.project().watermarkSettings, W, H);
    h.watermark->updateWatermarkResize(0, 0, Handle::bottomRight, 4, W, H);
    EXPECT_NEAR(h.watermark->state().watermarkCanvasSeedFrame->x, 0.72, 1e-12);
    // The seed is already fitted to the logo: its top is at 64 points, not at the box's 54.
    EXPECT_NEAR(h.watermark->state().watermarkCanvasSeedFrame->y, 64.0 / H, 1e-12);
}

TEST(WatermarkPreviewOverlayTest, AnEndWithoutPreviewCommitsNothing) {
    WideLogoHarness h;
    const auto undoDepth = h.store->undoStack().size();
    // Ending a gesture that never produced a preview must be harmless: no undo step, no save and
    // no selection.
    h.watermark->endWatermarkMove();
    h.watermark->endWatermarkResize();
    EXPECT_EQ(h.store->undoStack().size(), undoDepth);
    EXPECT_EQ(h.persists, 0);
    EXPECT_FALSE(h.watermark->state().isWatermarkSelected);
}

}  // namespace watermark_preview_overlay_tests
}  // namespace vexelo
