#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Vexelo/Editor/Preview/Views/PreviewCanvasBorder.h"

namespace vexelo {
namespace {

// A picture of noise, as the composed frame under the border is.
QImage noise(QSize size, qreal ratio, QImage::Format format, unsigned seed) {
    QImage image((QSizeF(size) * ratio).toSize(), format);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb(int(random() & 255), int(random() & 255), int(random() & 255)));
    image.setDevicePixelRatio(ratio);
    return image;
}

// The line as first drawn: stroked whole into a clear picture blended over the canvas.
void strokeWhole(QPainter& painter, const QRectF& canvas, double radius, const QColor& color,
                 qreal ratio) {
    const QRect outer = canvas.toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage ring((QSizeF(outer.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    ring.setDevicePixelRatio(ratio);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(color, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawRoundedRect(canvas.translated(-outer.topLeft()), radius, radius);
    }
    painter.drawImage(outer.topLeft(), ring);
}

TEST(PreviewCanvasBorder, BlendsTheSamePixelsAsTheLineStrokedWholeWhereverAndHoweverDrawn) {
    struct Case {
        QRectF canvas;
        double radius;
        QColor color;
        qreal ratio;
        QImage::Format format;
    };
    QColor faint(200, 210, 220);
    faint.setAlphaF(0.25f);
    QColor dark(20, 30, 200);
    dark.setAlphaF(0.6f);
    // One border for all: a change of place, colour, scale or format must not show the last.
    const std::vector<Case> cases = {
        {QRectF(20, 12, 600, 340), 2, faint, 1, QImage::Format_RGB32},
        {QRectF(20.5, 12.5, 600, 340), 2, faint, 1, QImage::Format_RGB32},
        {QRectF(21.25, 11.75, 599.5, 338.3), 2, faint, 1, QImage::Format_RGB32},
        {QRectF(21.25, 11.75, 599.5, 338.3), 2, dark, 1, QImage::Format_RGB32},
        {QRectF(21.25, 11.75, 599.5, 338.3), 6, dark, 1, QImage::Format_RGB32},
        {QRectF(20.5, 12.5, 300, 200), 2, faint, 2, QImage::Format_RGB32},
        {QRectF(20.5, 12.5, 300, 200), 2, faint, 1, QImage::Format_ARGB32_Premultiplied},
        {QRectF(20.5, 12.5, 300, 200), 2, dark, 1, QImage::Format_RGB16},
    };
    PreviewCanvasBorder border;
    unsigned seed = 1;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.canvas.x()) + "," + std::to_string(c.canvas.y()) +
                                 " at " + std::to_string(c.ratio) + " format " +
                                 std::to_string(int(c.format));
        const QImage under = noise(QSize(660, 380), c.ratio, c.format, seed++);
        QImage expected = under;
        {
            QPainter p(&expected);
            strokeWhole(p, c.canvas, c.radius, c.color, c.ratio);
        }
        QImage drawn = under;
        {
            QPainter p(&drawn);
            // The view paints with antialiasing on.
            p.setRenderHint(QPainter::Antialiasing);
            border.paint(p, c.canvas, c.radius, c.color, c.ratio, c.format);
        }
        ASSERT_NE(expected, under) << name;
        EXPECT_EQ(drawn, expected) << name;
    }
}

TEST(PreviewCanvasBorder, RoundedCornersAreThePictureClippedWholeToItsRoundedRectangle) {
    struct Case {
        QSize size;  // in points
        double radius;
        qreal ratio;
    };
    const QColor surround(6, 6, 10);
    unsigned seed = 40;
    for (const Case& c : {Case{{300, 170}, 2, 1}, Case{{301, 171}, 2, 1}, Case{{120, 90}, 6, 1},
                          Case{{150, 100}, 2, 2}, Case{{97, 61}, 3.5, 1}}) {
        const std::string name = std::to_string(c.size.width()) + "x" +
                                 std::to_string(c.size.height()) + " radius " +
                                 std::to_string(c.radius) + " at " + std::to_string(c.ratio);
        const QImage picture = noise(c.size, c.ratio, QImage::Format_RGB32, seed++);
        // The whole picture drawn through its rounded rectangle over the surround, a little way
        // into a larger canvas.
        const QPoint offset(5, 3);
        QImage expected((QSizeF(c.size + QSize(10, 6)) * c.ratio).toSize(), QImage::Format_RGB32);
        expected.setDevicePixelRatio(c.ratio);
        expected.fill(surround);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(offset, QSizeF(c.size)), c.radius, c.radius);
            p.setClipPath(rounded);
            p.drawImage(offset, picture);
        }
        QImage drawn = expected;
        {
            QPainter p(&drawn);
            p.drawImage(offset, picture);
            for (const RoundedPictureCorner& corner :
                 roundedPictureCorners(picture, c.radius, surround))
                p.drawImage(offset + corner.at, corner.pixels);
        }
        // The corners hold blended pixels, and only the corners differ from the plain picture.
        QImage plain = expected;
        {
            QPainter p(&plain);
            p.drawImage(offset, picture);
        }
        ASSERT_NE(plain, expected) << name;
        EXPECT_EQ(drawn, expected) << name;
    }
    // Too small to round: nothing.
    EXPECT_TRUE(
        roundedPictureCorners(noise({6, 40}, 1, QImage::Format_RGB32, 1), 2, surround).empty());
}

TEST(PreviewCanvasBorder, DrawnIntoThePictureTheCornersAndLineAreThePixelsPaintedOverIt) {
    struct Case {
        QRectF canvas;  // the picture lies at its top-left corner, its size rounded
        double radius;
        qreal ratio;
    };
    QColor line(200, 210, 220);
    line.setAlphaF(0.25f);
    const QColor surround(6, 6, 10);
    PreviewCanvasBorder border;
    unsigned seed = 70;
    for (const Case& c : {Case{{20, 12, 600, 338}, 2, 1}, Case{{20, 12, 600.4, 337.6}, 2, 1},
                          Case{{7, 30, 301, 171}, 6, 1}, Case{{10, 8, 150, 100}, 2, 2}}) {
        const std::string name = std::to_string(c.canvas.width()) + " radius " +
                                 std::to_string(c.radius) + " at " + std::to_string(c.ratio);
        const QPoint at = c.canvas.topLeft().toPoint();
        const QSize size(int(std::lround(c.canvas.width())), int(std::lround(c.canvas.height())));
        const QImage picture = noise(size, c.ratio, QImage::Format_RGB32, seed++);
        // As the view paints it: the picture, its corners, then the line over all.
        QImage painted = noise(size + QSize(40, 50), c.ratio, QImage::Format_RGB32, seed++);
        {
            QPainter p(&painted);
            p.drawImage(at, picture);
            for (const RoundedPictureCorner& corner :
                 roundedPictureCorners(picture, c.radius, surround))
                p.drawImage(at + corner.at, corner.pixels);
            p.setRenderHint(QPainter::Antialiasing);
            border.paint(p, c.canvas, c.radius, line, c.ratio, QImage::Format_RGB32);
        }
        QImage expected = painted.copy(QRect(at * c.ratio, picture.size()));
        expected.setDevicePixelRatio(c.ratio);
        // Drawn in by a border made for it, as the composer's worker draws with one nobody
        // changes; what it drew over, put back, leaves the picture as it was, where the corners
        // and the line meet too.
        PreviewCanvasBorder prepared;
        ASSERT_TRUE(prepared.prepare(c.canvas, c.radius, line, surround, c.ratio)) << name;
        QImage drawn = picture.copy();
        std::vector<QRgb> replaced;
        ASSERT_TRUE(prepared.draw(drawn, at, &replaced)) << name;
        ASSERT_NE(drawn, picture) << name;
        EXPECT_EQ(drawn, expected) << name;
        prepared.undraw(drawn, at, replaced);
        EXPECT_EQ(drawn, picture) << name;
    }
    // Pixels it has no tables for are left to the paint engine: translucent ones, another scale,
    // a scale that is not whole.
    PreviewCanvasBorder prepared;
    ASSERT_TRUE(prepared.prepare(QRectF(0, 0, 100, 80), 2, line, surround, 1));
    QImage translucent = noise({100, 80}, 1, QImage::Format_ARGB32_Premultiplied, 3);
    const QImage before = translucent;
    EXPECT_FALSE(prepared.draw(translucent, {0, 0}));
    EXPECT_EQ(translucent, before);
    QImage doubled = noise({200, 160}, 2, QImage::Format_RGB32, 4);
    EXPECT_FALSE(prepared.draw(doubled, {0, 0}));
    EXPECT_FALSE(prepared.prepare(QRectF(0, 0, 100, 80), 2, line, surround, 1.5));
}

}  // namespace
}  // namespace vexelo
