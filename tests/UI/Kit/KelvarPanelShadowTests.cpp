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

}  // namespace
}  // namespace vexelo
