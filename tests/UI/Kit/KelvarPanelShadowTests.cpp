#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"

namespace vexelo {
namespace {

using KelvarPanelShadow = UITest;

struct ShadowCase {
    const char* name;
    QRectF rect;
    double cornerRadius;
    KelvarShadow shadow;
    double scale;
    // Where the painter starts, as a child widget's painter does inside its window.
    QPointF origin;
};

QImage canvas(double scale) {
    QImage image(int(420 * scale), int(900 * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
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

int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) covered += qAlpha(row[x]) > 0;
    }
    return covered;
}

// The sliced shadow against the whole rectangle blurred: the panels' wide and close shadows, a
// rectangle only just large enough to slice, one too small (blurred whole), one off the pixel
// grid, a tinted shadow and a doubled pixel ratio.
TEST_F(KelvarPanelShadow, SlicedShadowHasThePixelsOfTheWholeBlur) {
    const QColor grey = QColor::fromRgbF(0, 0, 0, 0.34f);
    const QColor close = QColor::fromRgbF(0, 0, 0, 0.18f);
    const QColor tint = QColor::fromRgbF(0.2f, 0.4f, 0.9f, 0.5f);
    const ShadowCase cases[] = {
        {"inspector panel, wide shadow", {6, 2, 300, 800}, 10, {grey, 18, {0, 8}}, 1, {0, 0}},
        {"inspector panel, close shadow", {6, 2, 300, 800}, 10, {close, 1, {0, 1}}, 1, {0, 0}},
        {"inside a window", {6, 2, 260, 400}, 12, {grey, 18, {0, 8}}, 1, {37, 91}},
        {"just large enough", {40, 40, 83, 83}, 10, {grey, 18, {0, 8}}, 1, {0, 0}},
        {"too small to slice", {40, 40, 60, 30}, 10, {grey, 18, {0, 8}}, 1, {0, 0}},
        {"off the pixel grid", {6.5, 2.25, 300, 500}, 10, {grey, 18, {0, 8}}, 1, {0, 0}},
        {"tinted", {20, 20, 200, 300}, 6, {tint, 8, {2, 3}}, 1, {0, 0}},
        {"doubled pixels", {6, 2, 300, 600}, 10, {grey, 18, {0, 8}}, 2, {0, 0}},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage whole = canvas(c.scale);
        QImage sliced = canvas(c.scale);
        {
            QPainter painter(&whole);
            painter.translate(c.origin);
            kelvarDrawShadow(painter, kelvarContinuousRoundedRect(c.rect, c.cornerRadius),
                             c.shadow);
        }
        {
            QPainter painter(&sliced);
            painter.translate(c.origin);
            kelvarDrawRoundedRectShadow(painter, c.rect, c.cornerRadius, c.shadow);
        }
        ASSERT_GT(coveredPixels(whole), 0);
        EXPECT_LE(largestDifference(whole, sliced), 1);
        // Drawn from the tile kept by the first draw, the same again.
        QImage again = canvas(c.scale);
        {
            QPainter painter(&again);
            painter.translate(c.origin);
            kelvarDrawRoundedRectShadow(painter, c.rect, c.cornerRadius, c.shadow);
        }
        EXPECT_EQ(largestDifference(sliced, again), 0);
    }
}

// A shape's shadow drawn again, elsewhere or with another colour or blur, against the same shadow
// blurred afresh: a kept layer is reused only for the shadow it was made for.
TEST_F(KelvarPanelShadow, ShadowDrawnAgainHasThePixelsOfAFreshBlur) {
    const QColor grey = QColor::fromRgbF(0, 0, 0, 0.42f);
    const QColor tint = QColor::fromRgbF(0.2f, 0.4f, 0.9f, 0.5f);
    struct Case {
        const char* name;
        QRectF rect;
        KelvarShadow shadow;
        double scale;
    };
    // The first case is the shadow the others are drawn after.
    const Case cases[] = {
        {"first", {30, 30, 53, 26}, {grey, 3.2, {0, 2.4}}, 1},
        {"moved by whole pixels", {130, 230, 53, 26}, {grey, 3.2, {0, 2.4}}, 1},
        {"moved off the pixel grid", {130.5, 230.25, 53, 26}, {grey, 3.2, {0, 2.4}}, 1},
        {"another colour", {130, 230, 53, 26}, {tint, 3.2, {0, 2.4}}, 1},
        {"another blur", {130, 230, 53, 26}, {grey, 8.5, {0, 2.4}}, 1},
        {"another size", {130, 230, 54, 26}, {grey, 3.2, {0, 2.4}}, 1},
        {"doubled pixels", {130, 230, 53, 26}, {grey, 3.2, {0, 2.4}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath shape = kelvarContinuousRoundedRect(c.rect, 1.5);
        QImage drawn = canvas(c.scale);
        QImage fresh = canvas(c.scale);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            kelvarDrawShadow(painter, shape, c.shadow);
        }
        {
            QPainter painter(&fresh);
            painter.setRenderHint(QPainter::Antialiasing);
            kelvarDrawShadowOf(painter, shape.boundingRect(), c.shadow, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawPath(shape);
            });
        }
        ASSERT_GT(coveredPixels(fresh), 0);
        EXPECT_EQ(largestDifference(drawn, fresh), 0);
    }
}

}  // namespace
}  // namespace vexelo
