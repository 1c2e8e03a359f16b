/*
 * Checks how canvas pictures and the watermark are loaded, drawn, hit-tested and dragged, using
 * real image files in a temporary package folder. The fixture puts one asset and a watermark into
 * a project, builds the store, the loader and the two models on top of it, and stacks their views
 * on an 800 × 400 preview widget. Tests change the project through store operations or synthetic
 * mouse events, then read the result from the store, from childAt or from pixels of a grabbed
 * view. The pixel checks use widget coordinates as image coordinates, which holds at a device
 * pixel ratio of 1.
 */
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace canvas_views_tests {

using fixtures::fixtureID;
using Op = TimelineEditOperation;

// A package folder with a 4:1 red logo, a square blue picture and a 3:1 SVG drawing.
struct PictureFolder {
    // The random part of the name gives each fixture its own folder, so tests running at the same
    // time do not overwrite each other's files.
    PictureFolder() {
        root = std::filesystem::temp_directory_path() /
               ("vexelo-canvas-views-" + Uuid::random().uuidString());
        std::filesystem::create_directories(root / "assets");
        QImage logo(400, 100, QImage::Format_ARGB32);
        logo.fill(QColor(255, 0, 0));
        logo.save(QString::fromStdString((root / "assets/watermark-1.png").string()));
        QImage square(50, 50, QImage::Format_ARGB32);
        square.fill(QColor(0, 0, 255));
        square.save(QString::fromStdString((root / "assets/visual-asset-1.png").string()));
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before anything reads the file.
        std::ofstream(root / "assets/visual-asset-2.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100">)"
            << R"(<rect width="300" height="100" fill="#00ff00"/></svg>)";
        std::ofstream(root / "assets/broken.png") << "not a picture";
    }
    ~PictureFolder() {
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, which matters because an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// Follows Qt's convention for mouse events: a move has no causing button, and buttons holds the
// state after the event, so it is empty on release. sendEvent delivers synchronously and straight
// to the given widget, so the handler has finished on return and no hit test takes place.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void press(QWidget* widget, QPointF position) {
    sendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton);
}
void drag(QWidget* widget, QPointF position) {
    sendMouse(widget, QEvent::MouseMove, position, Qt::LeftButton);
}
void release(QWidget* widget, QPointF position) {
    sendMouse(widget, QEvent::MouseButtonRelease, position, Qt::NoButton);
}

// The size fields keep their defaults; a test that needs the stored size as a fallback sets them
// itself.
TimelineVisualAssetLibraryItem pictureItem(std::uint8_t n, std::string path,
                                           std::string type = "public.png") {
    TimelineVisualAssetLibraryItem item;
    item.id = fixtureID(n);
    item.relativePath = std::move(path);
    item.contentTypeIdentifier = std::move(type);
    return item;
}

class CanvasViewsTest : public ViewsTest {
protected:
    void SetUp() override {
        TimelineProject project = fixtures::makeEditorFixture().project;
        // Asset paths in the project are relative, and this folder is what the loader resolves
        // them against.
        project.packageURL = folder.root;
        project.visualAssetLibrary = CowVector<TimelineVisualAssetLibraryItem>(
            std::vector{pictureItem(1, "assets/visual-asset-1.png")});
        TimelineVisualAsset asset;
        asset.id = fixtureID(10);
        asset.assetID = fixtureID(1);
        asset.startTime = 0;
        // The asset is on screen from 0 to 10, so the view time of 5 set below falls in the middle
        // of it.
        asset.endTime = 10;
        // 0.1 × 0.2 of 800 × 400: an 80 × 80 box, so the square picture fills it.
        asset.frame = {0.25, 0.25, 0.1, 0.2};
        project.visualAssets = TimelineVisualAssetLane(std::vector{asset});
        project.watermarkSettings.isEnabled = true;
        project.watermarkSettings.imageAssetPath = "assets/watermark-1.png";
        project.watermarkSettings.opacity = 1;
        // Starting with nothing selected keeps selection borders and handles out of the drawings
        // until a test selects something.
        project.selectedVisualAssetID.reset();
        project.selectedTimelineItems.clear();
        store = std::make_unique<TimelineEditorStore>(project);
        loader = std::make_unique<CanvasPictureLoader>(*store);
        // Both models count into the same persists counter, so a test sees the total number of
        // save requests, whichever model made them.
        layer = std::make_unique<CanvasVisualAssetLayer>(*store, *loader, [this] { ++persists; });
        watermark =
            std::make_unique<WatermarkPreviewOverlay>(*store, *loader, [this] { ++persists; });
        preview.resize(800, 400);
        layerView = new CanvasVisualAssetLayerView(*layer, *loader, &preview);
        layerView->setGeometry(0, 0, 800, 400);
        layerView->setTime(5);
        watermarkView = new WatermarkPreviewOverlayView(*watermark, *loader, &preview);
        watermarkView->setGeometry(0, 0, 800, 400);
        // The watermark view is created last and would otherwise sit on top. The assets have to be
        // above it, because childAt finds the topmost match first.
        watermarkView->lower();
        layerView->raise();
    }

    // Declaration order sets the lifetimes. Members are destroyed in reverse, so preview goes
    // first and deletes its two child views, then the models, the loader and the store they refer
    // to, and finally the folder.
    PictureFolder folder;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<CanvasPictureLoader> loader;
    std::unique_ptr<CanvasVisualAssetLayer> layer;
    std::unique_ptr<WatermarkPreviewOverlay> watermark;
    QWidget preview;
    // Plain pointers, because preview owns both views as their Qt parent.
    CanvasVisualAssetLayerView* layerView = nullptr;
    WatermarkPreviewOverlayView* watermarkView = nullptr;
    int persists = 0;
};

TEST_F(CanvasViewsTest, TheLoaderMeasuresDecodesAndRefusesPathsOutOfThePackage) {
    EXPECT_DOUBLE_EQ(loader->visualAssetAspectRatio(pictureItem(1, "assets/visual-asset-1.png")),
                     1);
    const auto svg = pictureItem(2, "assets/visual-asset-2.svg", "public.svg-image");
    EXPECT_DOUBLE_EQ(loader->visualAssetAspectRatio(svg), 3);
    EXPECT_TRUE(loader->hasVisualAssetPicture(svg));
    // An undecodable file falls back to the stored size, and has nothing to draw or grab.
    auto broken = pictureItem(3, "assets/broken.png");
    // With no picture to measure, the ratio comes from these numbers: 200 / 1 = 200.
    broken.pixelWidth = 200;
    broken.pixelHeight = 1;
    EXPECT_DOUBLE_EQ(loader->visualAssetAspectRatio(broken), 200);
    EXPECT_FALSE(loader->hasVisualAssetPicture(broken));
    // A path leading out of the package is never read.
    const auto escaping =
        pictureItem(4, "../" + folder.root.filename().string() + "/assets/visual-asset-1.png");
    EXPECT_EQ(loader->visualAssetURL(escaping), std::nullopt);
    EXPECT_FALSE(loader->hasVisualAssetPicture(escaping));

    TimelineWatermarkSettings logo;
    logo.imageAssetPath = "assets/watermark-1.png";
    EXPECT_DOUBLE_EQ(loader->watermarkImageAspectRatio(logo), 4);
    EXPECT_TRUE(loader->hasWatermarkImage(logo));
    logo.imageAssetPath = "assets/missing.SVG";
    EXPECT_FALSE(loader->hasWatermarkImage(logo));
    // With neither a picture nor a stored size, the ratio falls back to 1.
    EXPECT_DOUBLE_EQ(loader->watermarkImageAspectRatio(logo), 1);
    logo.imageAssetPath = "/etc/passwd";
    EXPECT_FALSE(loader->hasWatermarkImage(logo));
}

TEST_F(CanvasViewsTest, AnSVGNamedLikeAPictureDrawsNothingFromOutsideThePackage) {
    // This picture lies next to the package folder, not in it, so the folder's destructor does not
    // remove it and the test deletes it at the end.
    const std::filesystem::path secret =
        folder.root.parent_path() / (folder.root.filename().string() + "-secret.png");
    QImage outside(10, 10, QImage::Format_ARGB32);
    outside.fill(QColor(255, 0, 255));
    ASSERT_TRUE(outside.save(QString::fromStdString(secret.string())));
    std::ofstream(folder.root / "assets/disguised.png")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
        << R"(<image href=")" << secret.string() << R"(" width="10" height="10"/></svg>)";
    // The name and the content type both say PNG while the bytes are SVG. The loader is expected
    // to return no picture at all, whether asked for the full image, a sized one or the watermark.
    const auto item = pictureItem(5, "assets/disguised.png");
    EXPECT_EQ(loader->visualAssetImage(item), std::nullopt);
    EXPECT_EQ(loader->visualAssetPicture(item, 100, 100), std::nullopt);
    TimelineWatermarkSettings logo;
    logo.imageAssetPath = "assets/disguised.png";
    EXPECT_EQ(loader->watermarkImage(logo), std::nullopt);
    EXPECT_FALSE(loader->hasWatermarkImage(logo));
    std::filesystem::remove(secret);
}

TEST_F(CanvasViewsTest, TheWatermarkIsDrawnInItsBoxAndHalfOpaqueAtHalfOpacity) {
    // Box (576, 24, 176, 48) on 800 × 400: the 4:1 logo is 176 × 44, 2 pt below the box's top.
    const QImage drawn = watermarkView->grab().toImage();
    // (664, 48) is the centre of the box: 576 + 88 and 24 + 24. The next two points miss the logo,
    // one by lying in the gap above its top at y = 26, the other by lying left of the box.
    EXPECT_EQ(drawn.pixelColor(664, 48), QColor(255, 0, 0));
    EXPECT_EQ(drawn.pixelColor(664, 25).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(560, 48).alpha(), 0);

    store->apply(Op::SetWatermarkOpacity{0.5});
    const QImage faded = watermarkView->grab().toImage();
    // Half of 255 is 127.5, and the tolerance leaves room for rounding in either direction.
    EXPECT_NEAR(faded.pixelColor(664, 48).alpha(), 128, 2);
}

TEST_F(CanvasViewsTest, AnSVGLogoIsRasterisedIntoItsRectangle) {
    store->apply(Op::SetWatermarkImageAssetPath{"assets/visual-asset-2.svg"});
    // The 3:1 drawing in the 176 × 48 box: 144 × 48, centred across from x = 592.
    const auto item = watermarkView->shownOverlay();
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->isSVG);
    // The box height is the limit: 48 × 3 = 144 wide leaves 32 of the 176 spare, 16 on each side,
    // and 576 + 16 = 592. The point at x = 585 checked below is inside the box but left of the
    // drawing.
    EXPECT_NEAR(item->geometry.rect.x, 592, 1e-9);
    const QImage drawn = watermarkView->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(664, 48), QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(585, 48).alpha(), 0);
}

TEST_F(CanvasViewsTest, SelectedChromeIsDrawnAtTheLogosCorners) {
    const QColor ring = kelvarTheme(nullptr).focusRing;
    watermark->selectWatermarkLaneItem();
    const QImage drawn = watermarkView->grab().toImage();
    // The mark of the top-left handle straddles the logo's corner at (576, 26).
    const QColor mark = drawn.pixelColor(574, 24);
    // The sampled point is 2 pixels up and left of the logo's corner, so the logo cannot colour
    // it. rgb() leaves out the alpha, so a translucent ring still compares equal, and the alpha is
    // checked separately.
    EXPECT_EQ(mark.rgb(), ring.rgb());
    EXPECT_GT(mark.alpha(), 0);
}

TEST_F(CanvasViewsTest, PressesOutsideTheAssetsFallThroughToTheWidgetsBelow) {
    // childAt skips hidden widgets, and the child views become visible only together with their
    // parent.
    preview.show();
    // The asset's picture spans (200, 100) to (280, 180).
    EXPECT_EQ(preview.childAt(240, 140), layerView);
    // Outside it the layer takes nothing; below lies the watermark, which takes its logo.
    EXPECT_EQ(preview.childAt(400, 300), nullptr);
    EXPECT_EQ(preview.childAt(664, 48), watermarkView);

    store->apply(Op::ToggleTrackVisibility{"overlays"});
    EXPECT_NE(preview.childAt(240, 140), layerView);
    store->apply(Op::SetWatermarkEnabled{false});
    EXPECT_EQ(preview.childAt(664, 48), nullptr);
}

TEST_F(CanvasViewsTest, DraggingAnAssetMovesItOnReleaseAsOneUndoStep) {
    const auto undoDepth = store->undoStack().size();
    press(layerView, {240, 140});
    drag(layerView, {320, 180});
    // During the drag the store keeps the old frame; the moving position lives only in the layer's
    // preview frame until the release commits it.
    EXPECT_EQ(store->project().visualAssets[0].frame.x, 0.25);
    EXPECT_TRUE(layer->state().visualAssetCanvasPreviewFrame.has_value());
    release(layerView, {320, 180});
    const TimelineNormalizedRect moved = store->project().visualAssets[0].frame;
    // The pointer moved by (80, 40) on 800 × 400, which is 0.1 of each side, so both coordinates
    // go from 0.25 to 0.35.
    EXPECT_NEAR(moved.x, 0.35, 1e-12);
    EXPECT_NEAR(moved.y, 0.35, 1e-12);
    EXPECT_EQ(store->undoStack().size(), undoDepth + 1);
    EXPECT_EQ(persists, 1);

    // A click selects; the selected asset is drawn with its border in the theme's focus ring.
    const QColor under = layerView->grab().toImage().pixelColor(280, 140);
    press(layerView, {320, 180});
    release(layerView, {320, 180});
    EXPECT_EQ(store->project().selectedVisualAssetID, fixtureID(10));
    const QImage drawn = layerView->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(320, 180), QColor(0, 0, 255));
    const QColor ring = kelvarTheme(nullptr).focusRing;
    const QColor border = drawn.pixelColor(280, 140);
    // The ring is translucent and the pixel lies on the picture's edge: it moves from what was
    // under it most of the way to the ring's colour.
    const auto distance = [](const QColor& x, const QColor& y) {
        return std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) +
               std::abs(x.blue() - y.blue());
    };
    EXPECT_LT(distance(border, ring), distance(under, ring) / 2);
}

TEST_F(CanvasViewsTest, AnUnblurringEntranceSoftensThePicturesEdges) {
    TimelineVisualAsset asset = store->project().visualAssets[0];
    asset.entranceAnimation.kind = TimelineAnnotationAnimationKind::blur;
    asset.entranceAnimation.duration = 2;
    store->apply(Op::UpdateVisualAsset{asset});
    // The entrance starts at 0 and lasts 2, so at 0.5 the blur is still running; at 5 it is long
    // over and the edge must be sharp again.
    layerView->setTime(0.5);
    ASSERT_GT(layerView->shownItems()->front().geometry.animation.blurRadius, 0);
    const QImage blurred = layerView->grab().toImage();
    // The blur spreads the picture past its edge at x = 200 and softens the edge itself.
    EXPECT_GT(blurred.pixelColor(197, 140).alpha(), 0);
    // x = 200 is the picture's left edge and x = 240 its middle, so the blur must leave the edge
    // more transparent than the centre.
    EXPECT_LT(blurred.pixelColor(200, 140).alpha(), blurred.pixelColor(240, 140).alpha());
    layerView->setTime(5);
    const QImage sharp = layerView->grab().toImage();
    EXPECT_EQ(sharp.pixelColor(197, 140).alpha(), 0);
    EXPECT_EQ(sharp.pixelColor(240, 140), QColor(0, 0, 255));
}

TEST_F(CanvasViewsTest, HugeFramesAndSlidesAreNotDrawnAndTakeNoPointer) {
    preview.show();
    TimelineVisualAsset huge = store->project().visualAssets[0];
    huge.frame = {0.25, 0.25, 1e12, 1e12};
    store->apply(Op::UpdateVisualAsset{huge});
    // A frame of this size is dropped from the shown items altogether, not clipped to the view, so
    // it takes no pointer either, even though it would cover the point tested next.
    EXPECT_TRUE(layerView->shownItems()->empty());
    EXPECT_EQ(preview.childAt(240, 140), nullptr);

    TimelineVisualAsset sliding = huge;
    // The normal frame is restored, so the slide distance is now the only extreme value.
    sliding.frame = {0.25, 0.25, 0.1, 0.2};
    sliding.entranceAnimation.kind = TimelineAnnotationAnimationKind::slide;
    sliding.entranceAnimation.duration = 2;
    sliding.entranceAnimation.slideOffset = 1e300;
    store->apply(Op::UpdateVisualAsset{sliding});
    layerView->setTime(0.5);
    EXPECT_TRUE(layerView->shownItems()->empty());
    const QImage drawn = layerView->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(240, 140).alpha(), 0);
    // The slide offset counts only while the entrance runs. Once it has ended, the item returns at
    // its ordinary frame, so an extreme distance hides it for the entrance and not for good.
    layerView->setTime(5);
    EXPECT_EQ(layerView->shownItems()->size(), 1u);
}

}  // namespace canvas_views_tests
}  // namespace vexelo
