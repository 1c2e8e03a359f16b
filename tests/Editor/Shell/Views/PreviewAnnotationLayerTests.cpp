/*
 * Runs the whole editor on a recorded package and checks that the annotation layer, the composed
 * preview picture and the exporter's frame agree on where a title card and a spotlight lie. The
 * fixture builds a store and a shown view, then waits for a picture at 0.3 s before a test begins.
 * Tests send pointer events through the top-level window, read the outcome from the store, and
 * wait for a fresh picture before they judge the pixels of an edit. Points are in canvas
 * coordinates, which canvasPlace ties to the preview's.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <functional>
#include <tuple>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/OffscreenApplication.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationCanvasLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace previewannotationlayer {

using Op = TimelineEditOperation;

const Uuid cardID = Uuid::random();
const Uuid spotlightID = Uuid::random();
const QColor cardGreen(0, 255, 0);

// Keeps the window up for a screenshot when the run asks for one.
void holdForLook() {
    // An unset or non-numeric variable reads as 0, so an ordinary run doesn't wait; qWait keeps
    // events running while the window is held.
    if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0)
        QTest::qWait(hold * 1000);
}

// The largest difference of the red, green and blue channels, alpha left out: (0, 255, 0) against
// (10, 240, 5) gives 15.
int colourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// A recorded package open in the editor at 0.3 s with an opaque green title card on its
// overlays lane.
class PreviewAnnotationLayer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        // Leaves the project with a visible overlays lane: existing ones are switched on, and one
        // is added only when the package brought none.
        bool hasOverlays = false;
        for (TimelineTrack& track : project.tracks)
            if (track.kind == TimelineTrackKind::overlays) hasOverlays = track.isVisible = true;
        if (!hasOverlays) {
            TimelineTrack overlays;
            overlays.id = "overlays";
            overlays.kind = TimelineTrackKind::overlays;
            overlays.isVisible = true;
            project.tracks.push_back(overlays);
        }
        TimelineAnnotation card;
        card.id = cardID;
        card.kind.value = TitleCardStyle{.text = "Moved",
                                         .fontSize = 64,
                                         .textColor = {0, 0, 0, 1},
                                         .backgroundColor = {0, 1, 0, 1},
                                         .backgroundOpacity = 1,
                                         .cornerRadius = 4,
                                         .paddingH = 40,
                                         .paddingV = 20};
        card.startTime = 0;
        card.endTime = 0.6;
        card.position = {0.1, 0.3, TimelineAnnotationAnchor::topLeft};
        project.annotations = std::vector{card};
        project.selectedAnnotationID.reset();
        project.selectedVisualAssetID.reset();
        project.selectedTimelineItems.clear();
        project.playhead = 0.3;
        store = std::make_unique<TimelineEditorStore>(project);
        view = std::make_unique<TimelineEditorView>(*store);
        view->resize(1400, 900);
        view->show();
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        annotations = preview->findChild<AnnotationCanvasLayerView*>();
        ASSERT_TRUE(annotations);
        // The picture must be of 0.3 s and the layer must already cover it, since the tests turn
        // layer frames into picture pixels. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(waitForPicture([&] {
            return !preview->picture().isNull() && std::abs(preview->pictureTime() - 0.3) < 1e-9 &&
                   annotations->geometry() == canvasPlace();
        }));
    }

    // Checks the condition first, then again after each pictureShown signal, with 20 s for the
    // whole wait: after 15 s the next signal gets the 5000 ms left. The spy's wait runs the event
    // loop, which lets the preview deliver its pictures. False means time ran out.
    bool waitForPicture(const std::function<bool()>& done) const {
        QSignalSpy shown(preview, &PreviewCanvasView::pictureShown);
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            const qint64 left = 20000 - timer.elapsed();
            if (left <= 0) return false;
            shown.wait(int(left));
        }
        return true;
    }
    // The origin is rounded to whole pixels and the size is the picture's own, so one canvas point
    // serves both as a picture pixel and, with this top left added, as a point of the preview.
    QRect canvasPlace() const {
        return QRect(preview->canvasRect().topLeft().toPoint(), preview->picture().size());
    }
    // What the layer shows now, in canvas pixels, where stored() gives what the store holds. A
    // missing item records a failure and yields a default one, as ADD_FAILURE doesn't stop the
    // test.
    AnnotationCanvasItem shownItem(const Uuid& id) const {
        const auto items = annotations->shownItems();
        if (items)
            for (const AnnotationCanvasItem& item : *items)
                if (item.annotation.id == id) return item;
        ADD_FAILURE() << "not shown";
        return {};
    }
    // A point of the card's padding, clear of its text.
    QPoint cardPadding() const {
        const CanvasRect r = shownItem(cardID).frame;
        return QPointF(r.x + 6, r.y + 5).toPoint();
    }
    QPoint cardCentre() const {
        const CanvasRect r = shownItem(cardID).frame;
        return QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
    }
    TimelineAnnotation stored(const Uuid& id) const {
        for (const TimelineAnnotation& a : store->project().annotations)
            if (a.id == id) return a;
        ADD_FAILURE() << "not stored";
        return {};
    }
    // The pointer through the window, so that the widgets' masks decide who takes it.
    QPoint inWindow(QPoint canvasPoint) const {
        return preview->mapTo(view.get(), canvasPoint + canvasPlace().topLeft());
    }
    void press(QPoint p) const {
        QTest::mousePress(view->windowHandle(), Qt::LeftButton, {}, inWindow(p));
    }
    void move(QPoint p) const { QTest::mouseMove(view->windowHandle(), inWindow(p)); }
    void release(QPoint p) const {
        QTest::mouseRelease(view->windowHandle(), Qt::LeftButton, {}, inWindow(p));
    }
    // Reads the composed picture alone; what the layers paint above it appears only in
    // preview->grab().
    QColor pictured(QPoint p) const { return preview->picture().pixelColor(p); }
    bool greenAt(QPoint p) const { return colourDistance(pictured(p), cardGreen) < 30; }

    // Destroyed in reverse order: the view goes before the store it was built on, and the package
    // last. The raw pointers below point into the view's widget tree and own nothing.
    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    PreviewCanvasView* preview = nullptr;
    AnnotationCanvasLayerView* annotations = nullptr;
};

TEST_F(PreviewAnnotationLayer, TheLayerTakesThePointerWhereThePictureDrawsTheCard) {
    // Bottom to top: the picture, the assets, the annotations, the watermark.
    const QObjectList& children = preview->children();
    const int assets = int(children.indexOf(preview->findChild<CanvasVisualAssetLayerView*>()));
    const int watermark = int(children.indexOf(preview->findChild<WatermarkPreviewOverlayView*>()));
    EXPECT_LT(assets, int(children.indexOf(annotations)));
    EXPECT_LT(int(children.indexOf(annotations)), watermark);

    // The box the layer grabs is the one the export draws: green just inside, not just outside.
    const QImage picture = preview->picture();
    const PixelBuffer exported =
        TimelineFrameComposer(store->project(), picture.width(), picture.height(), 30).compose(0.3);
    // Rows hold four bytes a pixel in the order blue, green, red, so the indices run backwards for
    // QColor.
    const auto exportedGreen = [&](double x, double y) {
        const std::uint8_t* px = exported.row(int(y)) + 4 * int(x);
        return colourDistance(QColor(px[2], px[1], px[0]), cardGreen) < 30;
    };
    const CanvasRect r = shownItem(cardID).frame;
    EXPECT_GT(r.width, 100);
    // Each probe sits a few pixels to one side of an edge. With x = 100 and width = 300 the inner
    // ones lie at 106 and 394, the outer ones at 97 and 403. The corner probes keep 6 pixels in,
    // to leave room for the rounded corners.
    const std::tuple<double, double, bool> probes[] = {
        {r.x + 6, r.y + 6, true},
        {r.x + r.width - 6, r.y + r.height - 6, true},
        {r.x + r.width / 2, r.y + 3, true},
        {r.x - 3, r.y + r.height / 2, false},
        {r.x + r.width + 3, r.y + r.height / 2, false},
        {r.x + r.width / 2, r.y + r.height + 3, false},
    };
    for (const auto& [x, y, inside] : probes) {
        EXPECT_EQ(exportedGreen(x, y), inside) << x << "," << y;
        EXPECT_EQ(greenAt(QPointF(x, y).toPoint()), inside) << x << "," << y;
    }
    const QPoint at = canvasPlace().topLeft();
    EXPECT_EQ(preview->childAt(at + cardCentre()), annotations);
    EXPECT_NE(preview->childAt(at + QPointF(r.x + r.width + 20, r.y).toPoint()), annotations);
}

TEST_F(PreviewAnnotationLayer, AClickSelectsTheCardAndADragMovesItInThePictureUndoably) {
    press(cardCentre());
    release(cardCentre());
    EXPECT_EQ(store->project().selectedAnnotationID, cardID);
    EXPECT_EQ(view->state().selectedInspectorTab, InspectorTab::annotations);
    // The inspector's tab may give the preview another size: the picture follows it.
    ASSERT_TRUE(waitForPicture(
        [&] { return annotations->geometry() == canvasPlace() && greenAt(cardPadding()); }));
    holdForLook();
    const QPoint from = cardCentre();
    const QPoint padding = cardPadding();
    // The outline 3 points outside the card, over the picture.
    const CanvasRect r = shownItem(cardID).frame;
    const QPoint onOutline = QPointF(r.x + r.width / 2, r.y - 3).toPoint();
    const QColor ring = kelvarTheme(nullptr).focusRing;
    // grab() paints the preview with its layers, so the outline is there but not in the composed
    // picture. The test only asks that the pixel be nearer the ring colour, since blending may
    // keep it from matching exactly.
    const QColor shown = preview->grab().toImage().pixelColor(onOutline + canvasPlace().topLeft());
    EXPECT_LT(colourDistance(shown, ring), colourDistance(pictured(onOutline), ring));

    const TimelineAnnotationPosition before = stored(cardID).position;
    const auto undoDepth = store->undoStack().size();
    // Positions are fractions of the canvas, so a move in pixels is divided by its size: 150
    // pixels on a canvas 1000 wide add 0.15.
    const double W = canvasPlace().width();
    const double H = canvasPlace().height();
    const QPoint to = from + QPoint(300, 120);
    const QPoint paddingThere = padding + QPoint(300, 120);
    // Without this start the wait after the drag could succeed on an unmoved card.
    ASSERT_TRUE(greenAt(padding));
    ASSERT_FALSE(greenAt(paddingThere));
    press(from);
    move(from + QPoint(150, 60));
    // The store follows the pointer before the release.
    EXPECT_NEAR(stored(cardID).position.x, before.x + 150 / W, 1e-9);
    move(to);
    // The offset counts from the press, not from the move before: the second move goes 120 down in
    // all, the first having gone 60.
    EXPECT_NEAR(stored(cardID).position.y, before.y + 120 / H, 1e-9);
    ASSERT_TRUE(waitForPicture([&] { return greenAt(paddingThere) && !greenAt(padding); }));
    release(to);
    holdForLook();
    EXPECT_EQ(stored(cardID).position.anchor, TimelineAnnotationAnchor::topLeft);
    EXPECT_EQ(store->undoStack().size(), undoDepth + 1);
    EXPECT_EQ(annotations->cursor().shape(), Qt::ArrowCursor);

    store->undo();
    EXPECT_EQ(stored(cardID).position, before);
    ASSERT_TRUE(waitForPicture([&] { return greenAt(padding) && !greenAt(paddingThere); }));
}

TEST_F(PreviewAnnotationLayer, ASpotlightDimsTheCanvasAndItsHandleResizesTheOpening) {
    TimelineAnnotation light;
    light.id = spotlightID;
    SpotlightStyle style = SpotlightStyle::defaultValue();
    style.width = 0.2;
    style.height = 0.3;
    // A hard edge without a stroke leaves only two kinds of pixel, dimmed and untouched, so both
    // can be compared with the bare frame.
    style.feather = 0;
    style.strokeEnabled = false;
    light.kind.value = style;
    light.startTime = 0;
    light.endTime = 0.6;
    // For a spotlight the point is the centre of the opening, whatever the anchor says: with width
    // 0.2 and height 0.3 the left edge is at 0.6 and the top at 0.35, the values checked after the
    // resize.
    light.position = {0.7, 0.5, TimelineAnnotationAnchor::topLeft};
    // Added, it becomes the selection.
    store->apply(Op::AddAnnotation{light});
    ASSERT_EQ(store->project().selectedAnnotationID, spotlightID);
    const CanvasRect opening = shownItem(spotlightID).frame;
    const QPoint inside =
        QPointF(opening.x + opening.width / 2, opening.y + opening.height / 2).toPoint();
    const QPoint corner = QPointF(opening.x + opening.width, opening.y + opening.height).toPoint();
    // Outside the opening the picture is dimmed to 42% of the frame beneath.
    TimelineProject bare = store->project();
    bare.annotations = std::vector<TimelineAnnotation>{};
    const QImage picture = preview->picture();
    ASSERT_TRUE(waitForPicture([&] {
        return preview->picture().cacheKey() != picture.cacheKey() &&
               shownItem(spotlightID).selected;
    }));
    const PixelBuffer under =
        TimelineFrameComposer(bare, preview->picture().width(), preview->picture().height(), 30)
            .compose(0.3);
    const QPoint outside(20, 20);
    const std::uint8_t* px = under.row(outside.y()) + 4 * outside.x();
    // A green of 200 beneath must come out near 84; the 3 levels allow for rounding.
    EXPECT_LE(std::abs(pictured(outside).green() - int(px[1] * 0.42)), 3);
    const std::uint8_t* lit = under.row(inside.y()) + 4 * inside.x();
    EXPECT_LE(colourDistance(pictured(inside), QColor(lit[2], lit[1], lit[0])), 2);

    // The whole canvas is the spotlight's now, even over the card.
    const QPoint at = canvasPlace().topLeft();
    EXPECT_EQ(preview->childAt(at + outside), annotations);
    // Its bottom-right handle grows the opening against the fixed top-left corner.
    const double W = canvasPlace().width();
    const double H = canvasPlace().height();
    const auto undoDepth = store->undoStack().size();
    // The left edge stays at 0.6 while the centre moves by half the growth. On a canvas 800 wide,
    // 40 pixels make the width 0.25 and x 0.725, and 0.725 - 0.125 is 0.6 again.
    press(corner);
    move(corner + QPoint(20, 10));
    move(corner + QPoint(40, 30));
    release(corner + QPoint(40, 30));
    // A named copy, because the style below is a reference into it; bound to the temporary from
    // stored() it would dangle.
    const TimelineAnnotation resized = stored(spotlightID);
    const SpotlightStyle& grown = std::get<SpotlightStyle>(resized.kind.value);
    EXPECT_NEAR(grown.width, 0.2 + 40 / W, 1e-9);
    EXPECT_NEAR(grown.height, 0.3 + 30 / H, 1e-9);
    EXPECT_NEAR(resized.position.x - grown.width / 2, 0.6, 1e-9);
    EXPECT_NEAR(resized.position.y - grown.height / 2, 0.35, 1e-9);
    EXPECT_EQ(store->undoStack().size(), undoDepth + 1);

    // A drag away from the handles puts the opening's centre under the pointer.
    press(outside);
    move(outside + QPoint(5, 5));
    // Unlike the card, which keeps its distance to the pointer, the opening jumps to it. int()
    // gives the whole pixel the pointer lands on: a canvas 1001 wide expects 250 / 1001.
    move(QPoint(int(W / 4), int(H / 4)));
    release(QPoint(int(W / 4), int(H / 4)));
    EXPECT_NEAR(stored(spotlightID).position.x, int(W / 4) / W, 1e-9);
    EXPECT_NEAR(stored(spotlightID).position.y, int(H / 4) / H, 1e-9);

    // With a drawing tool the spotlight leaves the whole canvas to the preview beneath.
    view->updateState(
        [](TimelineEditorState& s) { s.interactionMode = TimelineInteractionMode::drawRedaction; });
    EXPECT_NE(preview->childAt(at + outside), annotations);
    holdForLook();
}

}  // namespace previewannotationlayer
}  // namespace vexelo
