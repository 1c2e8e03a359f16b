/*
 * Runs the editor with a watermark logo and a placed picture and checks the two canvas layers over
 * the preview: where they lie, which of them takes the pointer, and that they draw no item a
 * second time. The composed picture alone holds the items' pixels; the layers add borders and
 * handles. During a drag the picture follows while the store waits, and the release commits one
 * edit and one save. Each test starts from a picture at 0.3 s, sends its canvas drags through the
 * window and waits on pictureShown where it needs a new picture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <functional>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/OffscreenApplication.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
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
namespace previewcanvaslayers {

using Op = TimelineEditOperation;

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
}

// Keeps the window up for a screenshot when the run asks for one.
void holdForLook() {
    // qWait keeps handling events, so the held window stays live; with the variable unset the
    // value is 0 and nothing waits.
    if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0)
        QTest::qWait(hold * 1000);
}

// The placed asset and its library entry have separate ids: the asset's assetID field carries
// libraryID, not this one.
const Uuid assetID = Uuid::random();
const Uuid libraryID = Uuid::random();

// A recorded package with a half-opaque red logo as its watermark and a half-transparent blue
// picture placed from 0 to 0.6 s, open in the editor at 0.3 s.
class PreviewCanvasLayers : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        // QImage::save doesn't create folders, so this one has to be there first.
        std::filesystem::create_directories(package / "assets");
        QImage logo(200, 100, QImage::Format_ARGB32);
        logo.fill(QColor(255, 0, 0));
        ASSERT_TRUE(logo.save(QString::fromStdString((package / "assets/logo.png").string())));
        QImage square(100, 100, QImage::Format_ARGB32);
        // Alpha 128 of 255 makes the blue about half transparent in the file, whereas the logo
        // file is opaque and gets its half from the watermark's opacity.
        square.fill(QColor(0, 0, 255, 128));
        ASSERT_TRUE(square.save(QString::fromStdString((package / "assets/square.png").string())));

        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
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
        project.watermarkSettings.isEnabled = true;
        project.watermarkSettings.imageAssetPath = "assets/logo.png";
        // Left, top, width and height as fractions of the canvas: on one 1000 pixels wide, the
        // logo's frame would run from 600 to 900.
        project.watermarkSettings.frame = {0.6, 0.05, 0.3, 0.2};
        project.watermarkSettings.opacity = 0.5;
        TimelineVisualAssetLibraryItem item;
        item.id = libraryID;
        item.relativePath = "assets/square.png";
        item.contentTypeIdentifier = "public.png";
        project.visualAssetLibrary = CowVector<TimelineVisualAssetLibraryItem>(std::vector{item});
        TimelineVisualAsset asset;
        asset.id = assetID;
        // This link leads to the image: the asset names the library item, and that item names the
        // file relative to the package.
        asset.assetID = libraryID;
        asset.startTime = 0;
        asset.endTime = 0.6;
        asset.frame = {0.1, 0.3, 0.2, 0.3};
        project.visualAssets = TimelineVisualAssetLane(std::vector{asset});
        project.selectedVisualAssetID.reset();
        project.selectedTimelineItems.clear();
        project.playhead = 0.3;
        store = std::make_unique<TimelineEditorStore>(project);
        // Counts calls to onPersist, by which the drag test tells one save from several.
        view = std::make_unique<TimelineEditorView>(
            *store, TimelineEditorViewOptions{.onPersist = [this] { ++saves; }});
        view->resize(1400, 900);
        view->show();
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        assets = preview->findChild<CanvasVisualAssetLayerView*>();
        watermark = preview->findChild<WatermarkPreviewOverlayView*>();
        // The wait and the tests dereference these pointers, so a missing layer must stop here.
        ASSERT_TRUE(assets && watermark);
        ASSERT_TRUE(waitForPicture([&] { return pictureIsAt(0.3); }));
    }

    // Waits on the preview's pictures until `done` holds.
    bool waitForPicture(const std::function<bool()>& done) const {
        QSignalSpy shown(preview, &PreviewCanvasView::pictureShown);
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            // The rounds share one limit of 20000 ms: with 12000 gone, the next wait gets 8000.
            // wait() returns on a signal or when its time is up, and the condition is tested again
            // in both cases, so a late success still counts.
            const qint64 left = 20000 - timer.elapsed();
            if (left <= 0) return false;
            shown.wait(int(left));
        }
        return true;
    }
    bool pictureIsAt(double time) const {
        return !preview->picture().isNull() && std::abs(preview->pictureTime() - time) < 1e-9 &&
               assets->geometry() == canvasPlace();
    }
    // Where the picture lies in the preview.
    QRect canvasPlace() const {
        return QRect(preview->canvasRect().topLeft().toPoint(), preview->picture().size());
    }
    // Centres of the logo and the picture in the canvas's own coordinates.
    QPoint logoCentre() const {
        const CanvasRect r = watermark->shownOverlay()->geometry.rect;
        return QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
    }
    QPoint assetCentre() const {
        // front() needs a shown item, so this may be called only while the playhead is within the
        // asset's 0 to 0.6 s.
        const CanvasRect r = assets->shownItems()->front().geometry.rect;
        return QPointF(r.x + r.width / 2, r.y + r.height / 2).toPoint();
    }
    // The pointer through the window, so that the widgets' masks decide who takes it.
    QPoint inWindow(QPoint canvasPoint) const {
        return preview->mapTo(view.get(), canvasPoint + canvasPlace().topLeft());
    }
    void press(QPoint canvasPoint) const {
        QTest::mousePress(view->windowHandle(), Qt::LeftButton, {}, inWindow(canvasPoint));
    }
    void move(QPoint canvasPoint) const {
        QTest::mouseMove(view->windowHandle(), inWindow(canvasPoint));
    }
    void release(QPoint canvasPoint) const {
        QTest::mouseRelease(view->windowHandle(), Qt::LeftButton, {}, inWindow(canvasPoint));
    }
    // Renders the preview together with its layers, while preview->picture() has the composed
    // frame alone; the tests compare the two to see what the layers add.
    QColor shownPixel(QPoint canvasPoint) const {
        return preview->grab().toImage().pixelColor(canvasPoint + canvasPlace().topLeft());
    }

    // The view's callback increments this through the fixture, so it is declared ahead of the view
    // and destroyed after it. The same order lets the store outlive the view.
    int saves = 0;
    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    PreviewCanvasView* preview = nullptr;
    CanvasVisualAssetLayerView* assets = nullptr;
    WatermarkPreviewOverlayView* watermark = nullptr;
};

// The widest gap in a single colour channel, without alpha: (255, 0, 0) against (200, 30, 10)
// gives 55.
int channelDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

TEST_F(PreviewCanvasLayers, TheLayersLieOverThePictureAndFollowItsResizes) {
    holdForLook();
    EXPECT_EQ(watermark->geometry(), canvasPlace());
    // The canvas rectangle can have fractional sides but the picture has whole pixels, so they may
    // differ by one.
    EXPECT_LE(std::abs(canvasPlace().width() - preview->canvasRect().width()), 1);
    EXPECT_LE(std::abs(canvasPlace().height() - preview->canvasRect().height()), 1);
    // Bottom to top: the preview's picture, the assets, the watermark.
    const QObjectList& children = preview->children();
    EXPECT_LT(children.indexOf(assets), children.indexOf(watermark));
    // Only the items take the pointer; elsewhere the preview itself does.
    const QPoint at = canvasPlace().topLeft();
    EXPECT_EQ(preview->childAt(at + logoCentre()), watermark);
    EXPECT_EQ(preview->childAt(at + assetCentre()), assets);
    // A null child means the point belongs to the preview itself. It lies at mid width, 5 pixels
    // above the bottom, away from both items.
    EXPECT_EQ(preview->childAt(at + QPoint(canvasPlace().width() / 2, canvasPlace().height() - 5)),
              nullptr);

    const QRect before = canvasPlace();
    view->resize(1100, 760);
    // The place must differ from the old one, or the condition would hold at once for the picture
    // from before the resize.
    ASSERT_TRUE(waitForPicture([&] {
        return canvasPlace() != before && assets->geometry() == canvasPlace() &&
               watermark->geometry() == canvasPlace();
    }));
    EXPECT_EQ(preview->childAt(canvasPlace().topLeft() + logoCentre()), watermark);
}

TEST_F(PreviewCanvasLayers, TheLogoAndThePictureAreDrawnOnceAsTheExportDrawsThem) {
    // This copy stays as it is when the preview shows newer pictures, and later serves as the view
    // without borders and handles.
    const QImage picture = preview->picture();
    TimelineFrameComposer composer(store->project(), picture.width(), picture.height(), 30);
    const PixelBuffer exported = composer.compose(0.3);
    const auto exportedPixel = [&](QPoint p) {
        const std::uint8_t* px = exported.row(p.y()) + 4 * p.x();
        return QColor(px[2], px[1], px[0]);
    };
    for (const QPoint p : {logoCentre(), assetCentre()}) {
        // Nothing but the composed picture shows there, and it is the export's frame.
        EXPECT_EQ(shownPixel(p).rgb(), picture.pixelColor(p).rgb());
        // The picture must match exactly, as the layers add nothing at these points; the export
        // may differ by 2 levels a channel.
        EXPECT_LE(channelDistance(shownPixel(p), exportedPixel(p)), 2);
    }
    // The half-opaque red logo once over what lies below it; twice would be three quarters red.
    TimelineProject bare = store->project();
    bare.watermarkSettings.isEnabled = false;
    const PixelBuffer below =
        TimelineFrameComposer(bare, picture.width(), picture.height(), 30).compose(0.3);
    const std::uint8_t* under = below.row(logoCentre().y()) + 4 * logoCentre().x();
    // Integer averages of the logo's red and the frame below: over (100, 80, 60) one layer gives
    // (177, 40, 30), while a second would raise red to 216.
    const QColor once((255 + under[2]) / 2, under[1] / 2, under[0] / 2);
    EXPECT_LE(channelDistance(shownPixel(logoCentre()), once), 3);
    // Makes the match above mean something: the logo has to change this pixel clearly.
    EXPECT_GT(channelDistance(QColor(under[2], under[1], under[0]), once), 20);

    // Selected from its bar on the overlays lane, the watermark shows its chrome here too.
    OverlayLaneBarView* bar = nullptr;
    for (QWidget* w : view->timelineCanvas()->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<OverlayLaneBarView*>(w); b && b->item().isWatermark()) bar = b;
    ASSERT_TRUE(bar);
    EXPECT_FALSE(watermark->shownOverlay()->showsChrome);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    EXPECT_TRUE(watermark->shownOverlay()->showsChrome);

    // Selected, the views add their border and handles and still leave the pictures alone.
    press(logoCentre());
    release(logoCentre());
    press(assetCentre());
    release(assetCentre());
    EXPECT_EQ(store->project().selectedVisualAssetID, assetID);
    EXPECT_EQ(view->state().selectedInspectorTab, InspectorTab::annotations);
    holdForLook();
    const QColor ring = kelvarTheme(nullptr).focusRing;
    const CanvasRect logo = watermark->shownOverlay()->geometry.rect;
    const QPoint logoCorner = QPointF(logo.x, logo.y).toPoint();
    // The pointer shows what a press there would do.
    move(logoCentre());
    EXPECT_EQ(watermark->cursor().shape(), Qt::OpenHandCursor);
    move(QPointF(logo.x + logo.width, logo.y).toPoint());
    EXPECT_EQ(watermark->cursor().shape(), Qt::SizeBDiagCursor);
    move(logoCorner);
    EXPECT_EQ(watermark->cursor().shape(), Qt::SizeFDiagCursor);
    // The logo still has its chrome after the picture was clicked too. Nearer to the ring colour
    // than the plain picture is enough, as the handle's pixel may be blended.
    EXPECT_LT(channelDistance(shownPixel(logoCorner), ring),
              channelDistance(picture.pixelColor(logoCorner), ring));
    const CanvasRect square = assets->shownItems()->front().geometry.rect;
    const QPoint squareCorner =
        QPointF(square.x + square.width, square.y + square.height).toPoint();
    EXPECT_LT(channelDistance(shownPixel(squareCorner), ring),
              channelDistance(picture.pixelColor(squareCorner), ring));
    for (const QPoint p : {logoCentre(), assetCentre()})
        EXPECT_LE(channelDistance(shownPixel(p), exportedPixel(p)), 2);
}

TEST_F(PreviewCanvasLayers, DragsMoveTheItemsLiveAndCommitOneUndoableEditOnRelease) {
    const auto undoDepth = store->undoStack().size();
    // A copy by value, so the edits below leave it alone and it can be compared after each undo.
    const TimelineProject before = store->project();
    const double W = canvasPlace().width();
    const double H = canvasPlace().height();

    // The watermark, dragged down and to the left.
    const QPoint from = logoCentre();
    const QPoint to = from + QPoint(-300, 150);
    // Colours at both ends before the drag. A change of more than 40 in a channel at both shows
    // the logo gone from one and drawn at the other.
    const QColor underTo = preview->picture().pixelColor(to);
    const QColor atFrom = preview->picture().pixelColor(from);
    const int savesBefore = saves;
    press(from);
    move(from + QPoint(-20, 10));
    move(to);
    // The picture shows the logo where the pointer is, before anything is committed.
    ASSERT_TRUE(waitForPicture([&] {
        return channelDistance(preview->picture().pixelColor(to), underTo) > 40 &&
               channelDistance(preview->picture().pixelColor(from), atFrom) > 40;
    }));
    // The annotation layer writes a card's moves to the store as they come; here the store, the
    // undo stack and the save count stay put until the release.
    EXPECT_EQ(store->project().watermarkSettings.frame, before.watermarkSettings.frame);
    EXPECT_EQ(store->undoStack().size(), undoDepth);
    EXPECT_EQ(saves, savesBefore);
    release(to);
    // One edit and one save for the whole drag.
    EXPECT_EQ(saves, savesBefore + 1);
    const TimelineNormalizedRect moved = store->project().watermarkSettings.frame;
    // Counts from the press to the release, whatever the small first move: on a canvas 1000 wide,
    // x goes from 0.6 to 0.3.
    EXPECT_NEAR(moved.x, 0.6 - 300 / W, 1e-9);
    EXPECT_NEAR(moved.y, 0.05 + 150 / H, 1e-9);
    EXPECT_EQ(moved.width, 0.3);
    EXPECT_EQ(store->undoStack().size(), undoDepth + 1);
    // The picture keeps the logo where it was dropped.
    ASSERT_TRUE(waitForPicture(
        [&] { return channelDistance(preview->picture().pixelColor(to), underTo) > 40; }));
    store->undo();
    EXPECT_EQ(store->project().watermarkSettings.frame, before.watermarkSettings.frame);

    // The picture, by its bottom-right handle once selected: the left edge stays put.
    press(assetCentre());
    release(assetCentre());
    const CanvasRect square = assets->shownItems()->front().geometry.rect;
    const QPoint corner = QPointF(square.x + square.width, square.y + square.height).toPoint();
    // Taken after the selecting click, so that only the resize is counted.
    const auto selectedDepth = store->undoStack().size();
    const int savedBeforeResize = saves;
    press(corner);
    move(corner + QPoint(20, 5));
    move(corner + QPoint(40, 10));
    EXPECT_EQ(store->project().visualAssets[0].frame, before.visualAssets[0].frame);
    release(corner + QPoint(40, 10));
    const TimelineNormalizedRect resized = store->project().visualAssets[0].frame;
    // Expected values come from the rectangle on show, not from the stored frame, for the handle
    // belongs to that rectangle. With it 200 wide on a canvas of 1000, 40 more pixels give 0.24.
    EXPECT_NEAR(resized.x, square.x / W, 1e-9);
    EXPECT_NEAR(resized.y, square.y / H, 1e-9);
    EXPECT_NEAR(resized.width, (square.width + 40) / W, 1e-9);
    EXPECT_EQ(store->undoStack().size(), selectedDepth + 1);
    EXPECT_EQ(saves, savedBeforeResize + 1);
    store->undo();
    EXPECT_EQ(store->project().visualAssets[0].frame, before.visualAssets[0].frame);
}

TEST_F(PreviewCanvasLayers, PressesBesideTheItemsReachThePreviewAndOtherToolsMoveNothing) {
    view->updateState(
        [](TimelineEditorState& s) { s.interactionMode = TimelineInteractionMode::drawRedaction; });
    // With a drawing tool a drag on the logo moves nothing.
    const auto undoDepth = store->undoStack().size();
    press(logoCentre());
    move(logoCentre() + QPoint(-80, 40));
    release(logoCentre() + QPoint(-80, 40));
    EXPECT_EQ(store->undoStack().size(), undoDepth);

    // A rectangle drawn from just beside the picture, within the room its handles would take.
    const CanvasRect square = assets->shownItems()->front().geometry.rect;
    const QPoint start = QPointF(square.x - 6, square.y + square.height / 2).toPoint();
    const auto redactions = store->project().redactionDetections.size();
    press(start);
    move(start + QPoint(-30, 20));
    move(start + QPoint(-90, 60));
    release(start + QPoint(-90, 60));
    EXPECT_EQ(store->project().redactionDetections.size(), redactions + 1);
    EXPECT_EQ(view->state().interactionMode, TimelineInteractionMode::select);

    // Past its end the picture is gone from the layer, and so is its hold on the pointer.
    const QPoint where = assetCentre();
    store->apply(Op::SetPlayhead{0.8});
    ASSERT_TRUE(waitForPicture([&] { return pictureIsAt(0.8); }));
    EXPECT_EQ(assets->time(), 0.8);
    EXPECT_TRUE(assets->shownItems()->empty());
    EXPECT_NE(preview->childAt(canvasPlace().topLeft() + where), assets);
}

}  // namespace previewcanvaslayers
}  // namespace vexelo
