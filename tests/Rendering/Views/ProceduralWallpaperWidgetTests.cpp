/*
 * Checks that the widget shows the same pixels as its layer drawn directly, and that changing the
 * phase changes the picture and a whole phase restores it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "Vexelo/Rendering/Views/ProceduralWallpaperWidget.h"

namespace vexelo {
namespace procedural_wallpaper_widget_tests {

void ensureWallpaperTestApplication() {
    // Qt allows one application object per process, so an existing one is reused.
    if (QApplication::instance()) return;
    // Never destroyed: tearing Qt down during static destruction is not safe.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "RenderingViewsTests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

TEST(ProceduralWallpaperWidget, ShowsTheLayerAtItsPhase) {
    ensureWallpaperTestApplication();
    ProceduralWallpaperWidget widget;
    widget.resize(80, 50);
    const ProceduralWallpaperLayer waves(TimelineProceduralWallpaperStyle::wavyBands,
                                         {{0.05, 0.05, 0.22, 1}, {0.18, 0.18, 0.64, 1}}, 109, 0);
    widget.setLayer(waves);
    // Converts each grab to one fixed format, so that whole images can be compared with each
    // other.
    auto shown = [&] {
        return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage rest = shown();
    const QImage expected = waves.image(QSize(80, 50));
    for (QPoint probe : {QPoint(0, 0), QPoint(40, 25), QPoint(79, 49), QPoint(10, 40)})
        EXPECT_EQ(rest.pixel(probe), expected.pixel(probe));

    widget.setPhase(0.3);
    EXPECT_EQ(widget.layer().phase, 0.3);
    EXPECT_NE(shown(), rest);
    // The match must be exact, without the one-level tolerance used for layers.
    widget.setPhase(1);
    EXPECT_EQ(shown(), rest);
}

}  // namespace procedural_wallpaper_widget_tests
}  // namespace vexelo
