#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"

namespace vexelo {
namespace previewpicture {

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

// Mean absolute difference of the colour channels of two frames of one size, over 4 × 4 blocks:
// the encoder's halved chroma smears sharp colour edges, which block means average out.
double meanDifference(const PixelBuffer& a, const PixelBuffer& b) {
    double sum = 0;
    int blocks = 0;
    for (int by = 0; by + 4 <= a.height(); by += 4)
        for (int bx = 0; bx + 4 <= a.width(); bx += 4, ++blocks)
            for (int c = 0; c < 3; ++c) {
                int da = 0, db = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        da += a.row(y)[4 * x + c];
                        db += b.row(y)[4 * x + c];
                    }
                sum += std::abs(da - db) / 16.0;
            }
    return blocks ? sum / (blocks * 3.0) : 0;
}

TEST(PreviewPicture, TheComposedPictureIsTheExportedFrame) {
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    // A short range of the 1 s recording keeps the export cheap; the frame compared lies in it.
    project.inPoint = 0.2;
    project.outPoint = 0.7;
    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::high;
    const std::filesystem::path movie = package / "probe.mp4";
    TimelineExporter::exportMovie(project, settings, movie);
    const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
    ASSERT_TRUE(size);
    const int W = int(size->width);
    const int H = int(size->height);

    TimelineFrameComposer composer(project, W, H, 30);
    const PixelBuffer shown = composer.compose(0.4);
    AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true, {W, H});
    const AssetFrame frame = exported.frame(MovieTime::make(6, 30));
    ASSERT_TRUE(frame.buffer);
    // What one lossy encode moves a frame by; a different picture differs by far more.
    // Levels one lossy encode of a tiny recording and two conversions move a frame by (the
    // export's colour tests allow as much); the frame of another time differs by more.
    EXPECT_LT(meanDifference(shown, *frame.buffer), 6.0);
    const PixelBuffer elsewhere = composer.compose(0.9);
    EXPECT_GT(meanDifference(elsewhere, *frame.buffer), meanDifference(shown, *frame.buffer));
}

TEST(PreviewPicture, ADrawnRedactionIsBurntIntoThePreviewPictureWhereItWasDrawn) {
    ensureApplication();
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    project.redactionSettings.isEnabled = true;
    project.backgroundSettings.isEnabled = false;
    project.zoomSegments = {};
    project.playhead = 1.0;
    TimelineEditorStore store(project);
    TimelineEditorState state;
    state.interactionMode = TimelineInteractionMode::drawRedaction;
    PreviewCanvasOptions options;
    options.state = [&]() -> const TimelineEditorState& { return state; };
    options.setInteractionMode = [&](TimelineInteractionMode mode) {
        state.interactionMode = mode;
    };
    PreviewCanvasView view(store, std::move(options));
    view.resize(640, 400);
    view.show();
    view.refresh();
    QSignalSpy shown(&view, &PreviewCanvasView::pictureShown);
    ASSERT_TRUE(shown.wait(20000));
    const QImage before = view.picture();

    const QRectF screen = view.screenFrameRect();
    const QPoint from = (screen.topLeft() + QPointF(40, 40)).toPoint();
    const QPoint to = (screen.topLeft() + QPointF(200, 120)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, from + QPoint(30, 20));
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    ASSERT_EQ(store.project().redactionDetections.size(), project.redactionDetections.size() + 1);
    EXPECT_EQ(state.interactionMode, TimelineInteractionMode::select);
    // Its controls offer the deletion of a drawn redaction.
    const auto deleteButton = [&]() -> QWidget* {
        for (QWidget* w : view.findChildren<QWidget*>())
            if (w->accessibleName() == QStringLiteral("Delete redaction")) return w;
        return nullptr;
    };
    QWidget* const button = deleteButton();
    EXPECT_NE(button, nullptr);
    // Playback refreshes at every tick: the same region keeps its button, so a click that
    // lands between two ticks still reaches it.
    view.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleteButton(), button);

    ASSERT_TRUE(shown.wait(20000));
    const QImage after = view.picture();
    ASSERT_EQ(before.size(), after.size());
    // Inside the drawn rectangle the picture changed; far outside it did not.
    const QPointF origin = screen.topLeft() - view.canvasRect().topLeft();
    const QPoint inside = (origin + QPointF(120, 80)).toPoint();
    int changedInside = 0;
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -30; dx <= 30; ++dx)
            changedInside +=
                before.pixel(inside + QPoint(dx, dy)) != after.pixel(inside + QPoint(dx, dy));
    EXPECT_GT(changedInside, 100);
    const QPoint outside = (origin + QPointF(screen.width() - 20, screen.height() - 20)).toPoint();
    EXPECT_EQ(before.pixel(outside), after.pixel(outside));
}

TEST(PreviewPicture, ThePerformanceBadgeShowsTheLineItIsGivenOverThePicture) {
    ensureApplication();
    setKelvarAnimationsEnabled(false);
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineEditorStore store(SidecarResolver::resolve(package.package(), nullptr));
    TimelineEditorState state;
    std::string line = "Mode: Balanced \u2022 Seeks 0";
    PreviewCanvasOptions options;
    options.state = [&]() -> const TimelineEditorState& { return state; };
    options.performanceText = [&] { return line; };
    PreviewCanvasView view(store, std::move(options));
    view.resize(640, 400);
    view.show();
    view.refresh();
    QSignalSpy shown(&view, &PreviewCanvasView::pictureShown);
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_FALSE(view.performanceBadge());
    const QImage without = view.grab().toImage();

    view.setShowsPerformanceOverlay(true);
    const auto badge = view.performanceBadge();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->second, QString::fromStdString(line));
    const QRectF canvas = view.canvasRect();
    EXPECT_EQ(badge->first.topLeft(), canvas.topLeft() + QPointF(10, 10));
    EXPECT_TRUE(canvas.contains(badge->first));
    const QImage with = view.grab().toImage();
    int changed = 0;
    const QRect inside = badge->first.toAlignedRect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(changed, inside.width() * inside.height() / 2);
    // The line is read again at each paint: a new count shows at the next one.
    line = "Mode: Balanced \u2022 Seeks 12";
    EXPECT_EQ(view.performanceBadge()->second, QString::fromStdString(line));

    view.setShowsPerformanceOverlay(false);
    EXPECT_FALSE(view.performanceBadge());
    setKelvarAnimationsEnabled(true);
}

}  // namespace previewpicture
}  // namespace vexelo
