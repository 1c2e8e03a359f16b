/*
 * Draws the cursor overlay into a transparent image and checks single pixels of the pointer, the
 * click pulse and the ring. OverlayScene holds a cursor state and a placement with working
 * defaults; a test changes a few fields and calls render, which builds a new view each time. The
 * three parts have pure, distinct colours, so a pixel's colour tells which part drew it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/Views/TimelineCursorOverlayView.h"

namespace vexelo {
namespace cursor_overlay_view_tests {

void ensureCursorOverlayTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to these after the lambda has returned.
        static int argc = 1;
        static char name[] = "RenderingViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

const QColor pointerRed(255, 0, 0);
// This and the ring's green must match the colours that OverlayScene puts into the state, or the
// pixel checks lose their meaning.
const QColor pulseBlue(0, 0, 255);
const QColor ringGreen(0, 255, 0);

// A 24 × 24 pointer image, red with a white top-left quarter, hot spot (4, 2); rasterised at
// twice its point size like the catalogue's pictures.
std::shared_ptr<const SyntheticCursorAsset> squarePointer() {
    // At a ratio of 2, the 48 pixels are 24 points, and the 24 white pixels on each axis cover 12
    // points.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(pointerRed);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) image.setPixelColor(x, y, Qt::white);
    image.setDevicePixelRatio(2);
    return std::make_shared<const SyntheticCursorAsset>(SyntheticCursorAsset{image, {4, 2}});
}

struct OverlayScene {
    CursorCompositeState state;
    TimelineCursorPlacement placement;

    OverlayScene() {
        state.isVisible = true;
        state.clickPulseEnabled = true;
        state.clickPulseColor = {0, 0, 1, 1};
        state.ringColor = {0, 1, 0, 1};
        placement.asset = squarePointer();
        placement.outputPosition = {100, 100};
        placement.imageSize = {24, 24};
        placement.hotSpot = {4, 2};
        placement.ringRadius = 30;
        placement.ringWidth = 4;
        placement.clickMaxRadius = 80;
    }

    QImage render() const {
        // Must come before the view, since Qt needs an application object before any widget is
        // made.
        ensureCursorOverlayTestApplication();
        TimelineCursorOverlayView view;
        view.resize(200, 200);
        view.setCursorState(state);
        view.setPlacement(placement);
        QImage out(200, 200, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the tests read an alpha of 0 as nothing drawn.
        out.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, which would otherwise cover
        // the transparent image.
        view.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    }
};

// The wanted alpha is a separate argument, so one colour constant serves for solid and faded
// strokes. Each channel may differ by 3.
bool near(const QColor& got, const QColor& expected, int alpha) {
    const QColor e(expected.red(), expected.green(), expected.blue(), alpha);
    return std::abs(got.red() - e.red()) <= 3 && std::abs(got.green() - e.green()) <= 3 &&
           std::abs(got.blue() - e.blue()) <= 3 && std::abs(got.alpha() - e.alpha()) <= 3;
}

// The colour must match exactly but any alpha above 0 counts, so a half-faded pulse is still
// found.
int countColour(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && c.red() == colour.red() && c.green() == colour.green() &&
                c.blue() == colour.blue())
                ++n;
        }
    return n;
}

TEST(TimelineCursorOverlayView, HotSpotFallsOnThePosition) {
    OverlayScene scene;
    scene.state.clickPulseEnabled = false;
    const QImage out = scene.render();
    // The image spans 96…120 × 98…122: white quarter at its top-left, red elsewhere.
    EXPECT_TRUE(near(out.pixelColor(97, 99), Qt::white, 255));
    EXPECT_TRUE(near(out.pixelColor(107, 109), Qt::white, 255));
    EXPECT_TRUE(near(out.pixelColor(108, 110), pointerRed, 255));
    EXPECT_TRUE(near(out.pixelColor(119, 121), pointerRed, 255));
    // These four probes lie just outside the left, top, right and bottom edges, so a shift by one
    // pixel is noticed.
    EXPECT_EQ(out.pixelColor(95, 99).alpha(), 0);
    EXPECT_EQ(out.pixelColor(97, 97).alpha(), 0);
    EXPECT_EQ(out.pixelColor(120, 110).alpha(), 0);
    EXPECT_EQ(out.pixelColor(108, 122).alpha(), 0);
}

TEST(TimelineCursorOverlayView, PulseGrowsAndFades) {
    struct Row {
        const char* name;
        double progress;
        double radius;
        int alpha;
    };
    // Progress runs down from 1 at the click. At 1 the radius is 0.12 * 80 = 9.6 at full alpha; at
    // 0.5 it is 40 at half alpha.
    const Row rows[] = {
        {"at the click", 1.0, 0.12 * 80, 255},
        {"half way", 0.5, 40, 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlayScene scene;
        scene.placement.clickProgress = row.progress;
        const QImage out = scene.render();
        // Left of and above the centre, away from the pointer image.
        // The pixel whose centre lies nearest the stroke's middle line.
        const int r = 100 - static_cast<int>(std::lround(100 - row.radius - 0.5));
        // For a radius of 9.6, 89.9 rounds to 90 and r is 10; for 40, 59.5 rounds to 60 and r is
        // 40.
        EXPECT_TRUE(near(out.pixelColor(100 - r, 100), pulseBlue, row.alpha))
            << out.pixelColor(100 - r, 100).name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(near(out.pixelColor(100, 100 - r), pulseBlue, row.alpha));
        // Four pixels to either side of the stroke must be empty, so the pulse is an outline and
        // not a filled disc.
        EXPECT_EQ(out.pixelColor(100 - r + 4, 100).alpha(), 0);
        EXPECT_EQ(out.pixelColor(100 - r - 4, 100).alpha(), 0);
        // No ring: only the pulse and the pointer are drawn.
        EXPECT_EQ(countColour(out, ringGreen), 0);
    }
    OverlayScene faded;
    // So close to the end of the fade that no blue pixel may remain.
    faded.placement.clickProgress = 0.001;
    EXPECT_EQ(countColour(faded.render(), pulseBlue), 0);
    OverlayScene off;
    off.placement.clickProgress = 1;
    off.state.clickPulseEnabled = false;
    EXPECT_EQ(countColour(off.render(), pulseBlue), 0);
}

TEST(TimelineCursorOverlayView, RingUnderThePointer) {
    OverlayScene scene;
    scene.state.ringEnabled = true;
    // Smaller than the default of 30, so that the ring crosses the pointer image, which reaches
    // down to y = 122.
    scene.placement.ringRadius = 20;
    const QImage out = scene.render();
    EXPECT_TRUE(near(out.pixelColor(80, 100), ringGreen, 255));
    EXPECT_TRUE(near(out.pixelColor(100, 80), ringGreen, 255));
    // With a width of 4 the ring covers about 78 to 82 on this row, so 85 is inside it but still
    // left of the pointer.
    EXPECT_EQ(out.pixelColor(85, 100).alpha(), 0);
    // The ring passes under the image at (100, 120): the image is on top.
    EXPECT_TRUE(near(out.pixelColor(100, 120), pointerRed, 255));
    // The pulse is enabled in the scene, but no click progress was set, so none is drawn.
    EXPECT_EQ(countColour(out, pulseBlue), 0);
}

TEST(TimelineCursorOverlayView, HiddenPointerDrawsNothing) {
    OverlayScene scene;
    // Ring and pulse are both switched on, so an empty picture can only come from the visibility
    // flag.
    scene.state.ringEnabled = true;
    scene.placement.clickProgress = 1;
    scene.state.isVisible = false;
    const QImage out = scene.render();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) ASSERT_EQ(out.pixelColor(x, y).alpha(), 0);
}

}  // namespace cursor_overlay_view_tests
}  // namespace vexelo
