#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"

namespace vexelo {
namespace {

using KelvarSlicedCard = UITest;

// An opaque window background, as the cards are painted over in a window.
QImage cardWindowCanvas(const QSize& size, double scale) {
    QImage image(size * int(scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(8, 9, 14));
    return image;
}

// The largest difference of any channel of any pixel.
int largestCardDifference(const QImage& a, const QImage& b) {
    int largest = 0;

    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(ra[x]) - qRed(rb[x])),
                                std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])),
                                std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
    }
    return largest;
}

int changedCardPixels(const QImage& image, const QImage& background) {
    int changed = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* under = reinterpret_cast<const QRgb*>(background.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) changed += row[x] != under[x];
    }
    return changed;
}

using CardPaint = std::function<void(QPainter&, const QRectF&)>;

// A panel: two soft shadows below a rounded surface of two translucent fills and a hairline.
void paintPanelCard(QPainter& p, const QRectF& bounds) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = bounds.adjusted(6, 2, -6, -10);
    const QPainterPath shape = kelvarContinuousRoundedRect(panel, 10);
    kelvarDrawRoundedRectShadow(p, panel, 10, {QColor::fromRgbF(0, 0, 0, 0.18f), 1, {0, 1}});
    kelvarDrawRoundedRectShadow(p, panel, 10, {QColor::fromRgbF(0, 0, 0, 0.34f), 18, {0, 8}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.07f, 0.06f, 0.1f, 0.9f));
    p.drawPath(shape);
    p.setBrush(QColor::fromRgbF(0.3f, 0.3f, 0.4f, 0.2f));
    p.drawPath(shape);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// A card on half-pixel edges with a close shadow, as the timeline's.
void paintHalfPixelCard(QPainter& p, const QRectF& bounds) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    kelvarDrawShadow(p, shape, {QColor::fromRgbF(0, 0, 0, 0.2f), 1, {0, 1}});
    p.fillPath(shape, QColor::fromRgbF(0.1f, 0.1f, 0.12f, 0.94f));
    p.setPen(QPen(QColor::fromRgbF(0.5f, 0.6f, 0.7f, 0.16f), 0.5));
    p.drawPath(shape);
}

// A sliced card against the card painted whole over the same window: a panel, a half-pixel
// card, one only just large enough, one too small to slice, one inside a window, one whose
// painter is off the pixel grid, and a doubled pixel ratio.
TEST_F(KelvarSlicedCard, SlicedCardHasThePixelsOfTheWholeCard) {
    struct Case {
        const char* name;
        QRect target;
        KelvarTileSlices slices;
        CardPaint paint;
        double scale;
        QPointF origin;
    };
    const KelvarTileSlices panelSlices{86, 82, 86, 90};
    const KelvarTileSlices cardSlices{20, 20, 20, 20};
    const Case cases[] = {
        {"inspector panel", {0, 0, 324, 610}, panelSlices, paintPanelCard, 1, {0, 0}},
        {"timeline card", {0, 0, 700, 301}, cardSlices, paintHalfPixelCard, 1, {0, 0}},
        {"just large enough", {0, 0, 41, 41}, cardSlices, paintHalfPixelCard, 1, {0, 0}},
        {"too small to slice", {0, 0, 40, 90}, cardSlices, paintHalfPixelCard, 1, {0, 0}},
        {"inside a window", {3, 5, 200, 120}, cardSlices, paintHalfPixelCard, 1, {37, 91}},
        {"off the pixel grid", {0, 0, 200, 120}, cardSlices, paintHalfPixelCard, 1, {0.5, 0}},
        {"doubled pixels", {0, 0, 324, 610}, panelSlices, paintPanelCard, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size(c.target.right() + 60, c.target.bottom() + 60);
        const QImage background = cardWindowCanvas(size, c.scale);
        QImage whole = background;
        QImage sliced = background;
        {
            QPainter painter(&whole);
            painter.translate(c.origin);
            // A widget's painting ends at its edges (a painter off the grid is drawn whole).
            if (QPointF(c.origin.toPoint()) == c.origin) painter.setClipRect(c.target);
            c.paint(painter, QRectF(c.target));
        }
        const QString key = QStringLiteral("test %1").arg(c.name);
        {
            QPainter painter(&sliced);
            painter.translate(c.origin);
            kelvarDrawSlicedCard(painter, c.target, key, c.slices, c.paint);
        }
        ASSERT_GT(changedCardPixels(whole, background), 0);
        // Composed in the tile and then laid over the window, rather than layer by layer over
        // it, a pixel may round the other way, by a step or two of 255.
        EXPECT_LE(largestCardDifference(whole, sliced), 2);
        // From the tile kept by the first draw, the same again.
        QImage again = background;
        {
            QPainter painter(&again);
            painter.translate(c.origin);
            kelvarDrawSlicedCard(painter, c.target, key, c.slices, c.paint);
        }
        EXPECT_EQ(largestCardDifference(sliced, again), 0);
    }
}

// A lane's outlined strip against the fill and hairline drawn whole, at a lane's heights and
// widths, and at a doubled pixel ratio.
TEST_F(KelvarSlicedCard, OutlinedStripHasThePixelsOfItsWholeOutline) {
    const QColor fill = QColor::fromRgbF(0.4f, 0.6f, 1, 0.08f);
    const QColor stroke = QColor::fromRgbF(1, 1, 1, 0.45f);
    struct Case {
        QRect rect;
        double scale;
    };
    const Case cases[] = {{{0, 0, 1430, 20}, 1},
                          {{0, 4, 900, 36}, 1},
                          {{2, 0, 7, 20}, 1},
                          {{0, 0, 600, 1}, 1},
                          {{0, 0, 800, 20}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.width());
        const QImage background =
            cardWindowCanvas(QSize(c.rect.right() + 4, c.rect.bottom() + 4), c.scale);
        QImage whole = background;
        QImage strip = background;
        {
            QPainter painter(&whole);
            painter.setClipRect(c.rect);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRectF(c.rect), fill);
            painter.setPen(QPen(stroke, 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(c.rect).adjusted(0.25, 0.25, -0.25, -0.25));
        }
        {
            QPainter painter(&strip);
            kelvarPaintOutlinedRect(painter, c.rect, fill, stroke);
        }
        ASSERT_GT(changedCardPixels(whole, background), 0);
        EXPECT_LE(largestCardDifference(whole, strip), 1);
    }
}

// Lanes of different looks paint one after another: each shows its own fill and outline,
// whichever looks were painted before it.
TEST_F(KelvarSlicedCard, OutlinedRectsOfTurnsOfLooksEachShowTheirOwn) {
    const QColor looks[][2] = {
        {QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.18f), QColor::fromRgbF(1, 1, 1, 0.45f)},
        {QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.18f), QColor::fromRgbF(1, 1, 1, 0.5f)},
        {QColor::fromRgbF(0.9f, 0.3f, 0.2f, 0.12f), QColor::fromRgbF(1, 1, 1, 0.45f)},
    };
    const QRect rect(0, 0, 600, 20);
    for (const int look : {0, 1, 0, 2, 1, 2, 0}) {
        SCOPED_TRACE(look);
        const QColor& fill = looks[look][0];
        const QColor& stroke = looks[look][1];
        const QImage background = cardWindowCanvas(QSize(604, 24), 1);
        QImage whole = background;
        QImage strip = background;
        {
            QPainter painter(&whole);
            painter.setClipRect(rect);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRectF(rect), fill);
            painter.setPen(QPen(stroke, 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect).adjusted(0.25, 0.25, -0.25, -0.25));
        }
        {
            QPainter painter(&strip);
            kelvarPaintOutlinedRect(painter, rect, fill, stroke);
        }
        EXPECT_LE(largestCardDifference(whole, strip), 1);
    }
}

// Tall translucent fills in bands against one fill: whole, off the pixel grid, scaled.
TEST_F(KelvarSlicedCard, FillInRowBandsHasThePixelsOfOneFill) {
    const QColor translucent = QColor::fromRgbF(0.9f, 0.5f, 0.2f, 0.42f);
    const QRectF rects[] = {{10, 0, 1, 400}, {0, 3, 300, 257}, {4.5, 2.25, 120.5, 300.5}};
    for (const double scale : {1.0, 2.0})
        for (const QRectF& rect : rects) {
            SCOPED_TRACE(rect.height() * scale);
            const QImage background = cardWindowCanvas(QSize(320, 420), scale);
            QImage once = background;
            QImage banded = background;
            {
                QPainter painter(&once);
                painter.fillRect(rect, translucent);
            }
            {
                QPainter painter(&banded);
                kelvarFillInRowBands(painter, rect, translucent);
            }
            ASSERT_GT(changedCardPixels(once, background), 0);
            EXPECT_EQ(largestCardDifference(once, banded), 0);
        }
}

}  // namespace
}  // namespace vexelo
