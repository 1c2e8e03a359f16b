/*
 * Checks the blur and the layer painting on small in-memory images by reading single pixels back.
 * One case blurs a lone opaque point and a uniform fill directly; the other paints a red square
 * through the layer function with different offsets, blurs and bounds. Canvases begin fully
 * transparent, so any alpha found on them was put there by the drawing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Vexelo/Rendering/Views/WallpaperLayerEffects.h"

namespace vexelo {
namespace wallpaper_layer_effects_tests {

QImage clearCanvas(QSize size = QSize(80, 60)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(WallpaperLayerEffects, BlurSpreadsAPointEvenlyAndKeepsFlatAreasFlat) {
    QImage dot = clearCanvas(QSize(41, 41));
    dot.setPixel(20, 20, qRgba(255, 255, 255, 255));
    QImage flat(QSize(41, 41), QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(200, 100, 50, 255));
    blurPremultipliedImage(dot, 3);
    blurPremultipliedImage(flat, 3);
    const int centre = qAlpha(dot.pixel(20, 20));
    EXPECT_GT(centre, 0);
    EXPECT_LT(centre, 255);
    for (int d : {2, 5, 8}) {
        const int right = qAlpha(dot.pixel(20 + d, 20));
        EXPECT_EQ(right, qAlpha(dot.pixel(20 - d, 20)));
        // Each pass rounds, so the two axes may differ by one.
        EXPECT_NEAR(right, qAlpha(dot.pixel(20, 20 + d)), 1);
        EXPECT_EQ(qAlpha(dot.pixel(20, 20 + d)), qAlpha(dot.pixel(20, 20 - d)));
        EXPECT_LE(right, centre);
    }
    // The corner lies 20 pixels from the dot on both axes, too far for a radius of 3 to reach.
    EXPECT_EQ(qAlpha(dot.pixel(0, 0)), 0);
    EXPECT_EQ(flat.pixel(20, 20), QColor(200, 100, 50, 255).rgba());
    // Outside counts as clear, so the border darkens.
    EXPECT_LT(qAlpha(flat.pixel(0, 20)), 255);
}

TEST(WallpaperLayerEffects, ShadowIsTheOffsetSilhouetteAndBoundsChangeNothing) {
    auto square = [](QPainter& p) { p.fillRect(QRectF(20, 10, 20, 20), QColor(255, 0, 0)); };
    QImage canvas = clearCanvas();
    {
        QPainter painter(&canvas);
        // The square covers x 20 to 40 and y 10 to 30, so its shadow covers x 30 to 50 and y 25 to
        // 45. Pixel (25, 15) is in the square alone and (35, 30) in the shadow alone.
        paintWallpaperLayer(painter, QSizeF(80, 60),
                            {.offset = QPointF(10, 15), .shadowOpacity = 0.5}, square);
    }
    EXPECT_EQ(qAlpha(canvas.pixel(25, 15)), 0);  // the square itself is not drawn
    EXPECT_EQ(QColor::fromRgba(canvas.pixel(35, 30)), QColor(0, 0, 0, 128));

    for (double blur : {0.0, 2.0, 9.0}) {
        QImage whole = clearCanvas();
        QImage bounded = clearCanvas();
        {
            QPainter a(&whole);
            paintWallpaperLayer(a, QSizeF(80, 60), {.blurRadius = blur}, square);
            QPainter b(&bounded);
            paintWallpaperLayer(b, QSizeF(80, 60),
                                {.blurRadius = blur, .bounds = QRectF(20, 10, 20, 20)}, square);
        }
        EXPECT_EQ(whole, bounded) << blur;
        // Two blank canvases would also compare equal, so this proves that the square was painted.
        EXPECT_GT(qRed(whole.pixel(30, 20)), 100) << blur;
    }
}

}  // namespace wallpaper_layer_effects_tests
}  // namespace vexelo
